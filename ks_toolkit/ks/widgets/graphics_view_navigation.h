#pragma once
#include <QColor>
#include <QGraphicsView>
#include <QImage>
#include <QPointer>
#include <QRectF>
#include <QString>

#include <cstdint>
#include <functional>

namespace ks {

class graphics_view;

// A small overview of a graphics view: the same scene, the whole image, a frame around the
// part the main view shows; a click or a drag centres the main view there.
class graphics_view_navigation : public QGraphicsView {
    Q_OBJECT
public:
    graphics_view_navigation(graphics_view* view, bool fixed_size);
    ~graphics_view_navigation() override;

    void set_style_sheet(const QString& sheet);
    void set_background_color(const QColor& color);
    void update_stylesheet();
    // Sizes the overview to the image and fits the scene into it.
    void fit();

    // Guarded: once the main view is gone the overview draws no frame and ignores clicks.
    QPointer<graphics_view> main_view;
    uint8_t background_mode = 0;
    QImage background_texture;
    QImage* viewport_image = nullptr;
    std::function<QRectF()> visible_rect;
    std::function<void(QPointF)> on_navigate;
    bool fixed_size;
    QString style;
    QColor background_color;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void apply_size();
    void navigate(const QPoint& at);
};

} // namespace ks
