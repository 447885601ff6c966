#pragma once
#include <QColor>
#include <QGraphicsView>
#include <QImage>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QRectF>
#include <QTransform>

#include "ks/image/pixel.h"

#include <cstdint>
#include <functional>

class QDropEvent;
class QFocusEvent;
class QKeyEvent;
class QMouseEvent;
class QPainter;

namespace ks {

// The toolkit's zoomable image view: wheel zoom about the cursor (scale kept in 0.01 ... 10),
// panning while Space is held, a background pass under the scene, a colour sample and an
// optional loupe at the cursor. Owners steer it through the hooks below; an empty hook is
// skipped.
class graphics_view : public QGraphicsView {
    Q_OBJECT
public:
    graphics_view(QGraphicsScene* scene, bool zoom_enabled);
    ~graphics_view() override;

    // Hides QGraphicsView's function: emits zoom_level_changed when m11 changes.
    void setTransform(const QTransform& matrix, bool combine = false);

    // The Space flag shared by every graphics view of the process.
    static bool& spacebar_pressed();

    pixel_argb color_under_cursor = pixel_argb(0xFF000000u);
    bool zoom_enabled;
    bool show_loupe = false;
    QPoint mouse_pos;
    QPoint mouse_pos_old;
    QPoint mouse_pos_older;
    QPoint mouse_held_pos;
    QPoint mouse_held_pos_old;
    QPoint mouse_held_pos_older;
    std::function<QPixmap()> loupe_source;
    std::function<void(QDropEvent*)> on_drop;
    QPixmap loupe_pixmap;
    QColor loupe_color;
    std::function<void(float scale)> on_zoom;
    std::function<void(int dx, int dy)> on_space_drag;
    std::function<void(float factor)> on_space_wheel;
    std::function<void(bool pressed)> on_right_button;
    std::function<QRectF()> background_rect;
    std::function<void()> after_mouse_event;
    QPoint mouse_press_pos;
    std::function<void(QMouseEvent*)> on_mouse_press;
    std::function<void(QMouseEvent*)> on_mouse_release;
    std::function<void(QMouseEvent*)> on_click;
    std::function<void(QMouseEvent*, bool& pass_on)> on_mouse_move;
    std::function<void(QKeyEvent*)> on_key_press;
    std::function<void(QKeyEvent*)> on_key_release;
    std::function<void(QPainter&)> paint_before;
    std::function<void(QPainter&)> paint_after;
    // An overview repainted after every paint of this view; guarded, so a deleted one is skipped.
    QPointer<QWidget> navigation;
    uint8_t background_mode = 0;
    QImage background_texture;
    QImage* viewport_image = nullptr;
    QPoint last_mouse_pos;

signals:
    void zoom_level_changed(double new_zoom);
    void focus_out(QFocusEvent* event);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void sample_color(const QPoint& at);
    void shift_held_positions();
    void draw_loupe(QPainter& painter, const QPoint& cursor);
};

// The brush of a background mode: 0 the texture (tiles from the viewport's origin), 1 white,
// 2 black; other values Qt's default brush, which fills nothing.
QBrush background_brush(uint8_t mode, const QImage& texture);

// The viewport rectangle that the background fills for a scene rectangle.
QRectF background_fill_rect(const QGraphicsView& view, const QRectF& scene_rect);

} // namespace ks
