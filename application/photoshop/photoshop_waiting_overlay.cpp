/*
 * Draws a translucent dark layer over its parent, with a large headline followed by animated dots
 * and a smaller bottom line. While the overlay is visible the timer ticks every 450 ms: showing
 * starts it, hiding stops it, and each tick advances the dot string and repaints. auto_hider is
 * the scoped handle that shows and raises the overlay, flushes events so it paints at once, and
 * hides it when destroyed.
 */
#include "photoshop/photoshop_waiting_overlay.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QPainter>

namespace ks {

photoshop_waiting_overlay::photoshop_waiting_overlay(bool animated, QWidget* parent) : QWidget(parent), animated(animated)
{
    if (animated) {
        // 450 ms per step, so a full cycle of zero to three dots takes 1.8 s.
        animation_timer.setInterval(450);
        connect(&animation_timer, &QTimer::timeout, this, &photoshop_waiting_overlay::tick);
        animation_timer.start();
    }
}

void photoshop_waiting_overlay::set_text_top(const QString& text)
{
    text_top = text;
    dot_count = 0;
    // repaint paints at once instead of scheduling a paint, so the text appears even when the
    // event loop is about to be blocked.
    repaint();
}

void photoshop_waiting_overlay::set_text_bot(const QString& text)
{
    text_bot = text;
    repaint();
}

void photoshop_waiting_overlay::tick()
{
    // Without a headline the tick changes nothing, not even the count.
    if (text_top.isEmpty())
        return;
    // dots is set from the count before the count advances, so ticks produce "", ".", "..", "..."
    // and then start over.
    dots = QString(dot_count, QLatin1Char('.'));
    dot_count = (dot_count + 1) % 4;
    repaint();
}

void photoshop_waiting_overlay::showEvent(QShowEvent* e)
{
    // Each show starts the dots again from none.
    dot_count = 0;
    if (!animation_timer.isActive())
        animation_timer.start();
    QWidget::showEvent(e);
}

void photoshop_waiting_overlay::hideEvent(QHideEvent* e)
{
    if (animation_timer.isActive())
        animation_timer.stop();
    QWidget::hideEvent(e);
}

void photoshop_waiting_overlay::paintEvent(QPaintEvent*)
{
    const int w = width();
    const int h = height();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(0.6);
    p.setPen(Qt::black);
    p.setBrush(Qt::black);
    p.drawRect(0, 0, w, h);

    p.setOpacity(1.0);
    p.setPen(QColor(198, 213, 210));
    const QFont plain = p.font();
    QFont large = plain;
    large.setPointSize(18);
    p.setFont(large);
    const int tw = QFontMetrics(large).horizontalAdvance(text_top);
    // The headline is centred in a box exactly its own width, ending 5 px above the middle. The
    // dots go in a box of the same width starting at its right edge, so they trail the text
    // without moving it. Example: width 400 and text width 100 put the text from 150 to 250 and
    // the dots from 250.
    p.drawText(QRect(w / 2 - tw / 2, 0, tw, h / 2 - 5), Qt::AlignHCenter | Qt::AlignBottom, text_top);
    p.drawText(QRect(w / 2 + tw / 2, 0, tw, h / 2 - 5), Qt::AlignLeft | Qt::AlignBottom, dots);
    p.setFont(plain);
    // The bottom line uses the widget's default font and starts 5 px below the middle.
    p.drawText(QRect(0, h / 2 + 5, w, h / 2 - 5), Qt::AlignHCenter | Qt::AlignTop, text_bot);
}

photoshop_waiting_overlay::auto_hider::auto_hider(photoshop_waiting_overlay* overlay) : overlay(overlay)
{
    // With a null overlay the hider does nothing, here and in the destructor.
    if (!overlay)
        return;
    overlay->show();
    overlay->raise();
    // Processing the pending and posted events lets the show and the paint happen before the
    // caller's blocking work begins.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
}

photoshop_waiting_overlay::auto_hider::~auto_hider()
{
    // The QPointer is null if the overlay was destroyed in the meantime.
    if (overlay)
        overlay->hide();
}

} // namespace ks
