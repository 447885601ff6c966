/*
 * Handles the crop and rotate modes on the image view and the automatic alignment; switching one
 * mode on clicks the other off. A left press in crop mode records the grabbed frame edges in the
 * crop_drag_* flags, moves drag those edges in pipeline.crop_rect, and the left release orders the
 * rectangle and clears the flags. Rotate mode takes a start point on one left release and finishes
 * on the next release. view_paint_after draws the rotate guides or the dashed crop frame over the
 * view.
 */
#include "main_window.h"
#include "auto_align.h"
#include "crop_geometry.h"

#include "ks/foundation/guarded_call.h"
#include "ks/widgets/button_dark.h"
#include "ks/widgets/graphics_view.h"
#include "ks/widgets/spinbox.h"
#include "ks/widgets/view_widget.h"
#include "ks/widgets/widget_image_area.h"

#include <QCursor>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QScrollBar>

// Crop and rotate modes on the image view, and the automatic alignment. While crop mode is on
// the view shows the whole rotated image, so scene and frame coordinates are image pixels.

namespace {

QPointF scene_point(ks::graphics_view* view, QMouseEvent* e)
{
    return view->mapToScene(e->localPos().toPoint());
}

// Where the view must be centred (view coordinates) to move it by (dx, dy) view pixels.
QPoint shifted_centre(ks::graphics_view* view, double dx, double dy)
{
    // Example: in an 800x600 view without scroll bars, dx 10 and dy 0 give (410, 300), and
    // centring on that moves the view 10 pixels right; a visible vertical bar takes 5 from x.
    const double border_v = view->verticalScrollBar()->isVisible() ? 5.0 : 0.0;
    const double border_h = view->horizontalScrollBar()->isVisible() ? 5.0 : 0.0;
    return QPoint(int(dx + view->width() / 2 - border_v), int(dy + view->height() / 2 - border_h));
}

} // namespace

void MainWindow::on_crop_clicked()
{
    ks::guarded_call(__PRETTY_FUNCTION__, [this] {
        // The other mode is turned off with click(), so its clicked handlers run as they would for
        // a user's click.
        if (button_crop->isChecked() && button_rotate->isChecked())
            button_rotate->click();
        update_image();
    });
}

void MainWindow::on_rotate_clicked()
{
    ks::guarded_call(__PRETTY_FUNCTION__, [this] {
        const bool on = button_rotate->isChecked();
        if (on && button_crop->isChecked())
            button_crop->click();
        spinbox_rotation->setVisible(on);
        button_auto_align->setVisible(on);
        widget_image_area->update();
    });
}

void MainWindow::on_auto_align_clicked()
{
    ks::guarded_call(__PRETTY_FUNCTION__, [this] {
        float angle = 0.0f;
        QString reason;
        // On failure the spinbox keeps its value and the reason is only logged.
        if (!auto_align_angle(widget_image_area->image_source, &angle, &reason)) {
            qWarning("%s: The automatic alignment failed, the rotation stays: %s", __PRETTY_FUNCTION__,
                     qUtf8Printable(reason));
            return;
        }
        spinbox_rotation->setValue(angle);
    });
}

QSize MainWindow::source_size() const
{
    return QSize(widget_image_area->image_source.width(), widget_image_area->image_source.height());
}

crop_edges MainWindow::crop_hit_at(const QPointF& scene)
{
    // The validated rectangle is written back, so hit tests and later drags start from the clamped
    // frame; the current zoom level is passed along to crop_hit.
    pipeline.crop_rect = validated_crop(pipeline.crop_rect, source_size());
    return crop_hit(pipeline.crop_rect, scene, widget_image_area->view_widget->get_zoom_level());
}

void MainWindow::view_mouse_press(QMouseEvent* e)
{
    ks::graphics_view* view = widget_image_area->view_widget->view;
    widget_image_area->setCursor(e->buttons() != Qt::NoButton ? Qt::ClosedHandCursor : Qt::OpenHandCursor);
    if (!button_crop->isChecked())
        return;
    const crop_edges hit = crop_hit_at(scene_point(view, e));
    // Only a left press sets the grabbed edges; they stay set until a left release clears them.
    if (e->button() == Qt::LeftButton) {
        crop_drag_right = hit.right;
        crop_drag_left = hit.left;
        crop_drag_top = hit.top;
        crop_drag_bottom = hit.bottom;
    }
}

void MainWindow::view_mouse_move(QMouseEvent* e, bool&)
{
    ks::graphics_view* view = widget_image_area->view_widget->view;
    const QPointF p = scene_point(view, e);
    widget_image_area->setCursor(e->buttons() != Qt::NoButton ? Qt::ClosedHandCursor : Qt::OpenHandCursor);
    const bool dragging_edge = crop_drag_left || crop_drag_right || crop_drag_top || crop_drag_bottom;
    if (button_rotate->isChecked()) {
        widget_image_area->setCursor(Qt::CrossCursor);
    } else if (button_crop->isChecked()) {
        // The crop cursor replaces the hand cursor set just above, as the cross does in rotate
        // mode.
        widget_image_area->setCursor(crop_cursor(crop_hit_at(p)));
        if (e->buttons() & Qt::LeftButton) {
            crop_edges grabbed;
            grabbed.left = crop_drag_left;
            grabbed.right = crop_drag_right;
            grabbed.top = crop_drag_top;
            grabbed.bottom = crop_drag_bottom;
            // Only the frame is repainted; the crop is developed when crop mode ends.
            pipeline.crop_rect = drag_crop(pipeline.crop_rect, grabbed, p, source_size());
        }
    }
    const QPoint n = e->localPos().toPoint();
    // Panning happens with any button held unless it is a left drag on a grabbed edge, so a left
    // drag away from the edges pans too. The delta is the previous position minus the current one:
    // moving the mouse 10 pixels right gives dx -10, and the image follows the mouse.
    if (e->buttons() != Qt::NoButton && (!(e->buttons() & Qt::LeftButton) || !dragging_edge)) {
        const QPoint centre = shifted_centre(view, last_mouse_pos.x() - n.x(), last_mouse_pos.y() - n.y());
        view->centerOn(view->mapToScene(centre));
    }
    // Stored on every move, pressed or not, so a new drag measures its first delta from the last
    // position seen.
    last_mouse_pos = n;
    widget_image_area->update();
}

void MainWindow::view_click(QMouseEvent*)
{
    update();
}

void MainWindow::view_mouse_release(QMouseEvent* e)
{
    ks::graphics_view* view = widget_image_area->view_widget->view;
    const QPointF p = scene_point(view, e);
    if (e->buttons() == Qt::NoButton)
        widget_image_area->setCursor(Qt::OpenHandCursor);
    if (button_rotate->isChecked()) {
        // The first left release sets the start point; the next release of any button finishes,
        // and only a left one applies the angle taken from the line between the two points.
        if (e->button() == Qt::LeftButton && !rotate_start_set) {
            rotate_start_point = p;
            rotate_start_set = true;
        } else {
            const bool apply = e->button() == Qt::LeftButton;
            const QPointF start = rotate_start_point;
            rotate_start_point = QPointF();
            rotate_start_set = false;
            // Another button aborts.
            if (apply)
                spinbox_rotation->setValue(rotation_from_line(start, p, spinbox_rotation->value()));
            // Rotate mode ends after each finished line, whether or not a new angle was applied.
            if (button_rotate->isChecked())
                button_rotate->click();
        }
    }
    if (e->button() == Qt::LeftButton) {
        // A frame dragged inside out is put in order, or the crop would stand for the full
        // width or height from its left or top edge.
        if (crop_drag_left || crop_drag_right || crop_drag_top || crop_drag_bottom)
            pipeline.crop_rect = ordered_crop(pipeline.crop_rect);
        crop_drag_right = crop_drag_left = crop_drag_top = crop_drag_bottom = false;
    }
    update();
}

void MainWindow::view_space_drag(int dx, int dy)
{
    ks::graphics_view* view = widget_image_area->view_widget->view;
    // Both axes are scaled by m11, the horizontal scale: at zoom 2, a 5-pixel drag moves the view
    // 10 pixels.
    const double m11 = view->transform().m11();
    view->centerOn(view->mapToScene(shifted_centre(view, dx * m11, dy * m11)));
}

void MainWindow::view_paint_after(QPainter& painter)
{
    ks::graphics_view* view = widget_image_area->view_widget->view;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // No drop hint is drawn: the resources hold no picture for it.
    const QPoint c = view->mapFromGlobal(QCursor::pos());

    // Each shape is drawn twice, a 6-pixel dark pen under a 2-pixel light one, giving a light line
    // with a dark outline; cosmetic pens keep these widths at any zoom.
    if (button_rotate->isChecked()) {
        QPen dark(QColor(0, 0, 0, 255));
        dark.setCosmetic(true);
        dark.setWidth(6);
        QPen light = dark;
        light.setColor(QColor(240, 240, 240, 255));
        light.setWidth(2);
        // Before a start point exists, only a 40-pixel circle around the cursor is drawn.
        if (!rotate_start_set) {
            for (const QPen& pen : {dark, light}) {
                painter.setPen(pen);
                painter.drawEllipse(QRect(QPoint(c.x() - 20, c.y() - 20), QPoint(c.x() + 19, c.y() + 19)));
            }
            return;
        }
        const QPoint s = view->mapFromScene(rotate_start_point);
        for (const QPen& pen : {dark, light}) {
            painter.setPen(pen);
            painter.drawEllipse(QRect(QPoint(s.x() - 20, s.y() - 20), QPoint(s.x() + 19, s.y() + 19)));
            painter.drawLine(c, s);
        }
        // The label shows line_fold of the start and cursor scene points with two decimals and a
        // degree sign, in a dark rounded box just right of and below the cursor.
        const QString text =
            QString::number(line_fold(rotate_start_point, view->mapToScene(c)), 'f', 2) + QChar(0x00B0);
        const QSize size = painter.fontMetrics().size(Qt::TextSingleLine, text);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 192));
        painter.drawRoundedRect(QRect(c.x() + 15, c.y() + 8, size.width() + 7, size.height() + 4), 5, 5);
        painter.setPen(light);
        painter.drawText(QRect(QPoint(c.x() + 20, c.y() + 10), size), text);
        return;
    }

    if (button_crop->isChecked()) {
        // Validated and written back here too, so the frame painted is the same one the hit tests
        // use.
        pipeline.crop_rect = validated_crop(pipeline.crop_rect, source_size());
        const QRect r = view->mapFromScene(crop_frame(pipeline.crop_rect)).boundingRect();
        QPen pen(QColor(0, 0, 0, 192));
        pen.setJoinStyle(Qt::RoundJoin);
        // Dash lengths count in pen widths: {2,4} at width 4 and {4,8} at width 2 both give
        // 8-pixel dashes with 16-pixel gaps, so the light dashes lie on the dark ones.
        pen.setDashPattern({2, 4});
        pen.setStyle(Qt::CustomDashLine);
        pen.setWidth(4);
        painter.setPen(pen);
        painter.drawRect(r);
        pen.setDashPattern({4, 8});
        pen.setWidth(2);
        pen.setColor(QColor(255, 255, 255, 192));
        painter.setPen(pen);
        painter.drawRect(r);
    }
}
