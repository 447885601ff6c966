#pragma once
#include <QImage>
#include <QRectF>
#include <QSlider>

#include <functional>

namespace ks {

// A slider for one number: linear (position = value) or logarithmic (position =
// 100000 log10(value)). Changes reach the owner through the function members; a right click
// resets to the default value; wheel and keys do nothing.
class fader : public QSlider {
    Q_OBJECT
public:
    fader(double minimum, double maximum, double value, bool logarithmic, const QString& image_path);
    fader(double minimum, double maximum, double value, bool logarithmic, const QString& image_path,
          const QString& image_alt_path);

    // Moves to a value: out of range is clamped (linear) or ignored (logarithmic); a value
    // that maps to the current position changes nothing and notifies nobody.
    void set_value(float value, bool notify);
    // The value of the current position.
    float current_value() const;

    QImage image;
    QImage image_alt;
    double default_value;
    int last_position;
    bool logarithmic;
    std::function<void(QPainter&, int& x, int& y)> paint_before;
    std::function<void(QPainter&, int& x, int& y)> paint_after;
    std::function<void(float value)> on_value_changed;
    std::function<void(float value)> on_release;
    std::function<void(float value)> on_press;
    std::function<void(float value)> on_release_deferred;
    std::function<void()> on_right_click;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

    // Where a position lies between minimum and maximum, 0 to 1 (0 for an empty range).
    double fraction(double position) const;
    // End of every paint: a position changed by the mouse reaches the owner once, from the
    // event loop.
    void notify_after_paint();
};

// The main window's fader: 258 pixels wide, rounded groove, round knob, caption with the
// current number and a mark at the default value.
class fader_long_round : public fader {
public:
    fader_long_round(bool logarithmic, const QString& caption, int decimals, double minimum, double maximum,
                     double value, float map_low, float map_mid, float map_high);

    // The number the caption shows for the current position.
    float shown_number() const;
    // x of the default mark and of the knob's left edge.
    int mark_x() const;
    int knob_x() const;

    QString caption;
    float map_low, map_mid, map_high;
    int decimals;
    std::function<float(float)> display_value;
    QColor color_groove = QColor(56, 56, 56);
    QColor color_mark = QColor(80, 80, 80);
    QColor color_caption = QColor(228, 228, 228);
    QColor color_value = QColor(228, 228, 228);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int caption_height() const { return caption.isEmpty() ? 0 : 20; }
};

// A 22 x 230 vertical fader painted from a strip of 121 frames (40 x 250 each, the visible
// part at (9, 10)).
class fader_normal_vertical : public fader {
public:
    fader_normal_vertical(double minimum, double maximum, double value, bool logarithmic, bool center_mark);

    // Frame of the strip that the current position shows, 0 to 120.
    int frame() const;

    QRectF frame_rect = QRectF(0, 0, 22, 230);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A vertical fader with an optional label above and below (20 pixels each), stacked in one
// column of the toolkit's grid layout.
class fader_normal_vertical_texts : public QWidget {
public:
    fader_normal_vertical_texts(double minimum, double maximum, double value, bool logarithmic, bool center_mark,
                                const QString& top_text, const QString& bottom_text);

    fader_normal_vertical* vertical_fader = nullptr;
    QRectF frame_rect;
};

} // namespace ks
