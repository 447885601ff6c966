#pragma once
#include <QImage>
#include <QRect>
#include <QWidget>

// The colour-tint control: a hue wheel whose marker chooses a hue (the angle, 0 above the
// centre, growing counter-clockwise) and a strength (the distance from the centre), and to
// its left a crescent along which a pointer chooses the global saturation. hue, factor and
// saturation are public: writing them directly emits nothing.
class tint_wheel : public QWidget {
    Q_OBJECT
public:
    explicit tint_wheel(QWidget* parent = nullptr);

    // The wheel's centre and radius at the current size.
    QPoint wheel_centre() const;
    float wheel_radius() const;
    // Where the marker of the current hue and factor is drawn.
    QPointF marker_centre() const;

    QRect rect_saturation;
    QRect rect_wheel;
    bool dragging_wheel = false;
    bool dragging_saturation = false;
    QImage image_wheel;
    QImage image_saturation;
    float hue = 0.0f;
    float factor = 0.0f;
    float saturation = 0.5f;

signals:
    void changed(float hue, float saturation, float factor);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    bool hit_wheel(const QPoint& p) const;
    bool hit_saturation(const QPoint& p) const;
    void set_wheel_position(const QPoint& p);
    void set_saturation_from(int y);
};
