/*
 * Implements an overview that shows a graphics view's scene shrunk to fit, with a frame around the
 * part the main view currently shows. The constructor registers itself as the main view's
 * navigation, so every main-view paint also repaints this widget; the destructor removes that link
 * only if it is still the registered one. Each paint resizes the widget to the image's aspect,
 * then draws the background, the scene and the frame. Clicks and drags map back to scene points
 * and either centre the main view there or go to on_navigate.
 */
#include "ks/widgets/graphics_view_navigation.h"

#include "ks/widgets/graphics_view.h"
#include "ks/foundation/guarded_call.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace ks {

graphics_view_navigation::graphics_view_navigation(graphics_view* view, bool fixed_size)
    : QGraphicsView(view ? view->scene() : nullptr)
    , main_view(view)
    , background_texture(":/gui/graphics_view/background.png")
    , fixed_size(fixed_size)
    , style("border:none;")
    , background_color(0, 0, 0, 255)
{
    if (view)
        view->navigation = this;
    // A fixed-size overview is 240 × 150, and apply_size never changes it.
    if (fixed_size)
        setFixedSize(240, 150);
    // The whole image is always in view: scroll bars would only hide part of it.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

graphics_view_navigation::~graphics_view_navigation()
{
    // Another overview may have replaced this one as the view's navigation; only this overview's
    // own registration is cleared.
    if (main_view && main_view->navigation == this)
        main_view->navigation = nullptr;
}

void graphics_view_navigation::set_style_sheet(const QString& sheet)
{
    // Trims the sheet and ensures a trailing semicolon, so the appended background-color
    // declaration stays separate: "border:none" becomes "border:none;background-color: ...".
    style = sheet.trimmed();
    if (!style.endsWith(";"))
        style += ";";
    update_stylesheet();
}

void graphics_view_navigation::set_background_color(const QColor& color)
{
    background_color = color;
    update_stylesheet();
}

void graphics_view_navigation::update_stylesheet()
{
    // Rebuilt from both parts on each change, so setting one keeps the other.
    setStyleSheet(style + QString("background-color: rgba(%1, %2, %3, %4);")
                              .arg(background_color.red())
                              .arg(background_color.green())
                              .arg(background_color.blue())
                              .arg(background_color.alpha()));
}

void graphics_view_navigation::apply_size()
{
    if (fixed_size || !scene())
        return;
    // Width is 240 and height follows the image's aspect; a height over 150 shrinks both sides by
    // the same factor. 2000 × 1000 gives 240 × 120. 1000 × 1000 gives 240 × 240, shrunk by 1.6 to
    // 150 × 150. A scene of width 0 gets 240 × 150.
    const QRectF r = scene()->itemsBoundingRect();
    if (r.width() > 0) {
        float h = float(r.height()) * 240.0f / float(r.width());
        float w = 240.0f;
        if (h > 150.0f) {
            const float shrink = h / 150.0f;
            h /= shrink;
            w /= shrink;
        }
        setFixedSize(int(std::trunc(w)), int(std::trunc(h)));
    } else {
        setFixedSize(240, 150);
    }
}

void graphics_view_navigation::fit()
{
    // Sizing only: running the paint routine outside a paint event would flood the log with
    // painter warnings.
    apply_size();
    if (scene())
        fitInView(scene()->itemsBoundingRect(), Qt::IgnoreAspectRatio);
}

void graphics_view_navigation::navigate(const QPoint& at)
{
    // Without a main view, clicks do nothing.
    if (!main_view)
        return;
    const QPointF s = mapToScene(at);
    if (on_navigate)
        on_navigate(s);
    else
        main_view->centerOn(s);
}

void graphics_view_navigation::mousePressEvent(QMouseEvent* event)
{
    guarded_call(__PRETTY_FUNCTION__, [&] {
        QGraphicsView::mousePressEvent(event);
        navigate(event->localPos().toPoint());
    });
}

void graphics_view_navigation::mouseMoveEvent(QMouseEvent* event)
{
    guarded_call(__PRETTY_FUNCTION__, [&] {
        QGraphicsView::mouseMoveEvent(event);
        // A move navigates only while a button is held; plain hovering is ignored.
        if (event->buttons() == Qt::NoButton)
            return;
        navigate(event->localPos().toPoint());
    });
}

void graphics_view_navigation::paintEvent(QPaintEvent* event)
{
    guarded_call(__PRETTY_FUNCTION__, [&] {
        if (!scene())
            return;
        // Sizing runs on every paint, so the widget's size follows the scene's items without a
        // call to fit.
        apply_size();
        {
            QPainter painter(viewport());
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setBrush(background_brush(background_mode, background_texture));
            painter.setPen(Qt::NoPen);
            // Uses the main view's background_rect when it has one, so both views shade the same
            // area.
            const QRectF under = main_view && main_view->background_rect ? main_view->background_rect() : scene()->itemsBoundingRect();
            painter.drawRect(background_fill_rect(*this, under));
            if (viewport_image)
                painter.drawImage(0, 0, *viewport_image);
        }
        QGraphicsView::paintEvent(event);

        QRectF frame;
        // The frame is visible_rect() in overview pixels when that is given. Otherwise the main
        // view's area (2, 2, width − 10, height − 20) is mapped to the scene and then into this
        // overview. With neither, no frame is drawn.
        if (visible_rect) {
            frame = visible_rect();
        } else if (main_view) {
            const QRect shown(2, 2, main_view->width() - 10, main_view->height() - 20);
            const QRectF in_scene = main_view->mapToScene(shown).boundingRect();
            frame = QRectF(mapFromScene(in_scene).boundingRect());
        } else {
            return;
        }
        QPainter painter(viewport());
        // A semi-transparent dark 2 px frame, with a light one 2 px outside it.
        painter.setPen(QPen(QColor(0, 0, 0, 150), 2));
        painter.drawRect(frame);
        painter.setPen(QPen(QColor(255, 255, 255, 150), 2));
        painter.drawRect(QRectF(frame.x() - 2, frame.y() - 2, frame.width() + 4, frame.height() + 4));
    });
}

} // namespace ks
