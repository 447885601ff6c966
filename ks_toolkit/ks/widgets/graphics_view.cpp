/*
 * Implements a QGraphicsView that zooms with the wheel about the cursor, pans by reporting whole
 * scene units while Space is held, samples the colour under the cursor and can draw a loupe. Mouse
 * events keep two position histories, one of viewport positions and one of left-button scene
 * positions. Each history is shifted from newest to oldest before a new value is stored, and the
 * event then goes to the owner's hooks. The Space state is one static flag shared by all views: it
 * is refreshed from the platform key state where that is supported, and otherwise set by key
 * events. Each paint draws the background, the scene, the owner's overlay and the loupe in that
 * order, then repaints the linked navigation overview.
 */
#include "ks/widgets/graphics_view.h"

#include "ks/image/image_unified.h"
#include "ks/platform/key_state.h"
#include "ks/foundation/guarded_call.h"

#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <cmath>
#include <iostream>

namespace ks {

namespace {

// Bounds for the wheel zoom's scale (m11): a result below 0.01 or above 10 is pinned to the bound.
constexpr double zoom_min = 0.01;
constexpr double zoom_max = 10.0;
// Key code passed to get_key_state for the space bar.
constexpr int space_key = 32;

// Reads the live keyboard state rather than an event's modifiers, so it works from any handler.
bool shift_held()
{
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
}

// Called only for its side effect: spacebar_pressed() rereads the platform key state when that is
// supported.
void refresh_space_flag()
{
    graphics_view::spacebar_pressed();
}

// The transform with both scale elements replaced, every other element kept.
QTransform with_scale(const QTransform& t, double scale)
{
    QTransform result;
    result.setMatrix(scale, t.m12(), t.m13(), t.m21(), scale, t.m23(), t.m31(), t.m32(), t.m33());
    return result;
}

} // namespace

QBrush background_brush(uint8_t mode, const QImage& texture)
{
    switch (mode) {
    case 0:
        return QBrush(texture);
    case 1:
        return QBrush(QColor(255, 255, 255, 255));
    case 2:
        return QBrush(QColor(0, 0, 0, 255));
    default:
        return QBrush();
    }
}

// Maps the scene rectangle into viewport pixels and trims one from width and height, so the result
// ends on the box's last pixel: x 10 with width 100 gives 10 ... 109, which is QRect's right().
QRectF background_fill_rect(const QGraphicsView& view, const QRectF& scene_rect)
{
    const QRect r = view.mapFromScene(scene_rect).boundingRect();
    return QRectF(r.x(), r.y(), r.width() - 1, r.height() - 1);
}

graphics_view::graphics_view(QGraphicsScene* scene, bool zoom_enabled)
    : QGraphicsView(scene)
    , zoom_enabled(zoom_enabled)
    , background_texture(":/gui/graphics_view/background.png")
{
    // Wheel focus lets a wheel turn give the view focus, so key events such as Space reach it.
    // Mouse tracking on both the widget and the viewport makes mouseMoveEvent run without a button
    // held, which the loupe and the colour sample rely on.
    setFocusPolicy(Qt::WheelFocus);
    setAttribute(Qt::WA_MouseTracking);
    viewport()->setMouseTracking(true);
}

graphics_view::~graphics_view() = default;

// Compares m11 before and after, so the signal fires only on a real scale change; a translation
// that keeps m11 emits nothing. Being non-virtual, it is reached only through graphics_view, not
// through QGraphicsView's own scale or through base-class pointers.
void graphics_view::setTransform(const QTransform& matrix, bool combine)
{
    const double before = transform().m11();
    QGraphicsView::setTransform(matrix, combine);
    const double after = transform().m11();
    if (after != before)
        emit zoom_level_changed(after);
}

// Returns the one process-wide flag by reference so key handlers can write it. Where the platform
// key state is supported, every call first overwrites it with the live state of the space key.
bool& graphics_view::spacebar_pressed()
{
    static bool pressed = false;
    if (get_key_state_supported())
        pressed = get_key_state(space_key);
    return pressed;
}

void graphics_view::sample_color(const QPoint& at)
{
    // Outside the view the grab is empty: keep the colour seen last.
    const QPixmap grabbed = grab(QRect(at, QSize(1, 1)));
    if (grabbed.isNull())
        return;
    const QColor c = grabbed.toImage().pixelColor(0, 0);
    // Forces full alpha and packs red, green and blue as 0xAARRGGBB for pixel_argb.
    color_under_cursor = pixel_argb(0xFF000000u | uint32_t(c.red()) << 16 | uint32_t(c.green()) << 8 | uint32_t(c.blue()));
}

// Ages the left-button history by one step; the caller then stores the newest value in
// mouse_held_pos.
void graphics_view::shift_held_positions()
{
    mouse_held_pos_older = mouse_held_pos_old;
    mouse_held_pos_old = mouse_held_pos;
}

void graphics_view::wheelEvent(QWheelEvent* event)
{
    guarded_call(__PRETTY_FUNCTION__, [&] {
        refresh_space_flag();
        // One notch of 120 gives 1.2 and -120 gives 0.8. A delta above 5400 or below -540 falls
        // back to a single notch's 1.2 or 0.8.
        float factor = float(event->angleDelta().y() / 600.0 + 1.0);
        if (factor > 10.0f)
            factor = 1.2f;
        else if (double(factor) < 0.1)
            factor = 0.8f;

        // With Space held the wheel does not zoom this view; the factor goes to on_space_wheel for
        // the owner.
        if (spacebar_pressed()) {
            if (on_space_wheel)
                on_space_wheel(factor);
        } else if (zoom_enabled) {
            const double zoom_before = transform().m11();
            const QPoint p = event->position().toPoint();
            // Zoom about the cursor: keep the scene point under it, scale, measure how far that
            // point drifted in the viewport (d), then centre on the viewport centre shifted by d,
            // which brings the point back under the cursor. Each visible scroll bar moves that
            // centre by 5 px on its axis.
            const QPointF under_cursor = mapToScene(p);
            QGraphicsView::scale(factor, factor);
            const QPoint d = mapFromScene(under_cursor) - p;
            const int bar_v = verticalScrollBar()->isVisible() ? 5 : 0;
            const int bar_h = horizontalScrollBar()->isVisible() ? 5 : 0;
            centerOn(mapToScene(QPoint(width() / 2 + d.x() - bar_v, height() / 2 + d.y() - bar_h)));

            // Clamping rebuilds the transform. A negative scale resets it to identity; otherwise
            // only m11 and m22 are pinned and the translation set by centerOn is kept. The base
            // setTransform is used here, so in this path zoom_level_changed fires only after a
            // clamp, and an unclamped turn is reported through on_zoom alone.
            const float m = float(transform().m11());
            bool clamp = true;
            QTransform clamped;
            if (m < 0)
                clamped = QTransform();
            else if (m < zoom_min)
                clamped = with_scale(transform(), zoom_min);
            else if (m > zoom_max)
                clamped = with_scale(transform(), zoom_max);
            else
                clamp = false;
            if (clamp) {
                QGraphicsView::setTransform(clamped, false);
                // Compared with the scale before this turn of the wheel: a turn that stays at
                // the limit changes nothing the owner could see.
                if (transform().m11() != zoom_before)
                    emit zoom_level_changed(transform().m11());
            }
            // Called on every zooming turn, clamped or not, with the final scale.
            if (on_zoom)
                on_zoom(float(transform().m11()));
        }
        // The base wheelEvent is never called, so the wheel never scrolls the view; accepting
        // keeps the event from going on to the parent.
        event->accept();
    });
}

void graphics_view::mousePressEvent(QMouseEvent* event)
{
    guarded_call(__PRETTY_FUNCTION__, [&] {
        const QPoint p = event->localPos().toPoint();
        if (event->button() == Qt::LeftButton) {
            // On a left press, mouse_pos still holds the position from the last move, and its
            // scene point becomes the newest held position. Without Shift the two older entries
            // collapse onto it, so only a run of Shift-clicks keeps the previous two points.
            shift_held_positions();
            mouse_held_pos = mapToScene(mouse_pos).toPoint();
            if (!shift_held()) {
                mouse_held_pos_old = mouse_held_pos;
                mouse_held_pos_older = mouse_held_pos;
            }
            // Writes the four positions to standard output on one line for each left press.
            const auto put = [](const char* name, const QPoint& point) {
                std::cout << name << ": " << double(point.x()) << ":" << double(point.y()) << " ";
            };
            put("mouse_held_pos_older", mouse_held_pos_older);
            put("mouse_held_pos_old", mouse_held_pos_old);
            put("mouse_held_pos", mouse_held_pos);
            put("mouse_pos", mouse_pos);
            std::cout << std::endl;
        }
        // Restarts the viewport history at the cursor's present place: old equals current and
        // older is zeroed.
        mouse_pos_older = QPoint(0, 0);
        mouse_pos = mapFromGlobal(QCursor::pos());
        mouse_pos_old = mouse_pos;
        sample_color(p);
        last_mouse_pos = p;
        // on_right_button gets true here and false on release.
        if (event->button() == Qt::RightButton && on_right_button)
            on_right_button(true);
        // The base handler runs before on_mouse_press, so the scene has already handled the press
        // when the owner's hook sees it.
        QGraphicsView::mousePressEvent(event);
        if (on_mouse_press)
            on_mouse_press(event);
        if (after_mouse_event)
            after_mouse_event();
        // Stored after the hooks; mouseReleaseEvent measures the click distance from it.
        mouse_press_pos = p;
    });
}

void graphics_view::mouseMoveEvent(QMouseEvent* event)
{
    guarded_call(__PRETTY_FUNCTION__, [&] {
        const QPoint p = event->localPos().toPoint();
        // Each move ages the viewport history. The new position comes from the global cursor
        // mapped into this widget, not from the event.
        mouse_pos_older = mouse_pos_old;
        mouse_pos_old = mouse_pos;
        mouse_pos = mapFromGlobal(QCursor::pos());
        const bool shift = shift_held();
        // A left-drag without Shift ages the held history on every move, so mouse_held_pos_old and
        // mouse_held_pos_older trail the drag; with Shift the held points from the press stay
        // where they are.
        if (event->buttons().testFlag(Qt::LeftButton) && !shift) {
            shift_held_positions();
            mouse_held_pos = mapToScene(mouse_pos).toPoint();
        }
        // A grab wholly outside the view is empty: the loupe keeps what it showed.
        const QPixmap grabbed = grab(QRect(mouse_pos - QPoint(2, 2), mouse_pos + QPoint(2, 2)));
        if (!grabbed.isNull())
            loupe_pixmap = grabbed;
        // Repaints so the loupe follows the cursor; without the loupe no repaint is requested
        // here.
        if (show_loupe)
            update();

        refresh_space_flag();
        // Space pan: the viewport drag since last_mouse_pos becomes whole scene units by
        // truncating pixels / scale. last_mouse_pos moves only by the pixels those units cover, so
        // the remainder carries into the next move. At scale 2 a 5 px drag gives 2 units and
        // leaves 1 px.
        if (spacebar_pressed()) {
            const QPoint d = last_mouse_pos - p;
            const float s = float(transform().m11());
            int ux, uy;
            if (!shift) {
                ux = int(std::trunc(float(d.x()) / s));
                uy = int(std::trunc(float(d.y()) / s));
                last_mouse_pos = QPoint(int(std::trunc(float(last_mouse_pos.x()) - float(ux) * s)),
                                        int(std::trunc(float(last_mouse_pos.y()) - float(uy) * s)));
            } else {
                // With Shift each unit is ten times as many pixels: at scale 1 a 25 px drag gives
                // 2 units and moves last_mouse_pos by 20.
                ux = int(std::trunc(float(d.x()) / s / 10.0f));
                uy = int(std::trunc(float(d.y()) / s / 10.0f));
                last_mouse_pos = QPoint(int(std::trunc(float(last_mouse_pos.x()) - float(ux) * s * 10.0f)),
                                        int(std::trunc(float(last_mouse_pos.y()) - float(uy) * s * 10.0f)));
            }
            if (on_space_drag)
                on_space_drag(ux, uy);
            update();
            // Returning here skips the colour sample, on_mouse_move and the base handler, and
            // leaves last_mouse_pos at its value that carries the remainder.
            return;
        }

        sample_color(p);
        // on_mouse_move can clear pass_on to keep the move from QGraphicsView, which would
        // otherwise forward it to the scene.
        bool pass_on = true;
        if (on_mouse_move)
            on_mouse_move(event, pass_on);
        if (after_mouse_event)
            after_mouse_event();
        if (pass_on)
            QGraphicsView::mouseMoveEvent(event);
        last_mouse_pos = p;
    });
}

void graphics_view::mouseReleaseEvent(QMouseEvent* event)
{
    guarded_call(__PRETTY_FUNCTION__, [&] {
        const QPoint p = event->localPos().toPoint();
        sample_color(p);
        if (event->button() == Qt::RightButton && on_right_button)
            on_right_button(false);
        QGraphicsView::mouseReleaseEvent(event);
        if (on_mouse_release)
            on_mouse_release(event);
        // A release within Manhattan distance 9 of the press counts as a click: press (100,100)
        // and release (104,105) give 4+5 = 9, a click, while (105,105) gives 10 and no click.
        if (on_click && (mouse_press_pos - p).manhattanLength() <= 9)
            on_click(event);
        if (after_mouse_event)
            after_mouse_event();
    });
}

void graphics_view::keyPressEvent(QKeyEvent* event)
{
    guarded_call(__PRETTY_FUNCTION__, [&] {
        // Auto-repeat presses and releases are ignored, so holding Space gives one set and one
        // clear. Where the platform key state is supported, spacebar_pressed() refreshes the flag
        // before this write.
        if (event->key() == Qt::Key_Space && !event->isAutoRepeat())
            spacebar_pressed() = true;
        if (on_key_press)
            on_key_press(event);
        QGraphicsView::keyPressEvent(event);
    });
}

void graphics_view::keyReleaseEvent(QKeyEvent* event)
{
    guarded_call(__PRETTY_FUNCTION__, [&] {
        if (event->key() == Qt::Key_Space && !event->isAutoRepeat())
            spacebar_pressed() = false;
        if (on_key_release)
            on_key_release(event);
        QGraphicsView::keyReleaseEvent(event);
    });
}

void graphics_view::focusOutEvent(QFocusEvent* event)
{
    emit focus_out(event);
}

void graphics_view::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    // paintEvent draws the loupe only while the cursor is inside, so this repaint removes the last
    // loupe drawn.
    update();
}

void graphics_view::paintEvent(QPaintEvent* event)
{
    guarded_call(__PRETTY_FUNCTION__, [&] {
        if (!scene())
            return;
        {
            // This painter lives in its own scope so it is destroyed before the base paintEvent
            // opens its painter on the same viewport; a device can have only one active painter.
            QPainter painter(viewport());
            painter.setRenderHint(QPainter::Antialiasing);
            if (paint_before)
                paint_before(painter);
            painter.setBrush(background_brush(background_mode, background_texture));
            painter.setPen(Qt::NoPen);
            // The background covers background_rect() when the owner supplies one, and otherwise
            // the bounding box of all scene items.
            const QRectF under = background_rect ? background_rect() : scene()->itemsBoundingRect();
            painter.drawRect(background_fill_rect(*this, under));
            // viewport_image is drawn unscaled at the viewport's top-left, above the background
            // and below the scene.
            if (viewport_image)
                painter.drawImage(0, 0, *viewport_image);
        }
        QGraphicsView::paintEvent(event);
        {
            QPainter painter(viewport());
            if (paint_after)
                paint_after(painter);
            const QPoint cursor = mapFromGlobal(QCursor::pos());
            // The loupe goes on top of everything, only while the cursor lies inside the widget,
            // with inclusive bounds.
            if (show_loupe && cursor.x() >= 0 && cursor.x() <= width() && cursor.y() >= 0 && cursor.y() <= height())
                draw_loupe(painter, cursor);
        }
        // Each repaint of this view also repaints the overview, which reads this view's transform
        // to draw its frame.
        if (navigation)
            navigation->update();
    });
}

void graphics_view::draw_loupe(QPainter& painter, const QPoint& cursor)
{
    // The loupe sits 10 px right of and below the cursor unless that leaves less than 100 px to
    // the edge; then it sits 90 px left or above. With width 800 and cursor x 750, 760 > 700, so
    // ox is 660.
    const int ox = cursor.x() + 10 <= width() - 100 ? cursor.x() + 10 : cursor.x() - 90;
    const int oy = cursor.y() + 10 <= height() - 100 ? cursor.y() + 10 : cursor.y() - 90;

    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 255));
    painter.drawRoundedRect(QRectF(ox, oy, 74, 74), 10, 10);

    // loupe_source, when set, supplies the patch instead of the last grab. The patch's average
    // colour becomes the ring colour and is kept in loupe_color.
    const QPixmap patch = loupe_source ? loupe_source() : loupe_pixmap;
    const image_unified<image_crossbreed> argb(patch.toImage().convertToFormat(QImage::Format_ARGB32, Qt::ColorOnly));
    const pixel_argb average = argb.average_color();
    loupe_color = QColor(average.r(), average.g(), average.b(), 255);

    painter.setPen(QPen(loupe_color, 5));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(ox + 5, oy + 5, 64, 64), 5, 5);
    // The patch is stretched to 55 × 55 px. For mouseMoveEvent's 5 × 5 grab that is 11 px per
    // source pixel, the spacing of the grid lines below.
    painter.drawPixmap(QRectF(ox + 10, oy + 10, 55, 55), patch, QRectF(patch.rect()));

    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(QColor(0, 0, 0, 255), 1));
    for (int k : {20, 31, 42, 53, 64}) {
        painter.drawLine(QPointF(ox + k, oy + 10), QPointF(ox + k, oy + 64));
        painter.drawLine(QPointF(ox + 10, oy + k), QPointF(ox + 64, oy + k));
    }
}

void graphics_view::dragEnterEvent(QDragEnterEvent* event)
{
    guarded_call(__PRETTY_FUNCTION__, [&] {
        // A drag is accepted only when on_drop is set; otherwise the base handler decides.
        if (on_drop)
            event->acceptProposedAction();
        else
            QGraphicsView::dragEnterEvent(event);
    });
}

void graphics_view::dropEvent(QDropEvent* event)
{
    guarded_call(__PRETTY_FUNCTION__, [&] {
        if (on_drop)
            on_drop(event);
        else
            QGraphicsView::dropEvent(event);
    });
}

} // namespace ks
