/*
 * Hosts widgets placed by rules and runs ordered callback lists for painting and mouse events.
 * Each paint event first re-runs place_widgets, so geometry follows the current size, then hands
 * one antialiased painter to the paint handlers. The mouse overrides call the base handler, then
 * their list. Every dispatch runs inside ks::guarded_call under the function's name.
 * velquin_hotspot is a separate numbered badge whose release callback decides whether the release
 * is accepted.
 */
#include "lfgui/qt_hybrid.h"

#include "ks/foundation/guarded_call.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cstdio>

namespace lfgui {

namespace {

// Entries in ascending key, equal keys in insertion order; a set stop flag ends the walk.
template <class E>
void dispatch(handler_list<E>& list, E e)
{
    // Only a stopping callback can set the flag; an entry with no callback set is passed over.
    for (auto& entry : list) {
        handler<E>& h = entry.second;
        bool stop = false;
        if (h.stopping)
            h.stopping(e, stop);
        else if (h.event)
            h.event(e);
        else if (h.plain)
            h.plain();
        if (stop)
            break;
    }
}

} // namespace

qt_hybrid::qt_hybrid(QWidget* parent) : QWidget(parent) {}

QWidget* qt_hybrid::add_widget(QWidget* widget, placement_rule rule)
{
    // The rule is stored as a copy and nothing is positioned here; a widget added twice gets two
    // entries.
    embedded_widgets.emplace_back(widget, rule);
    widget->setParent(this);
    return widget;
}

void qt_hybrid::on_paint(std::function<void(QPainter&)> paint)
{
    handler<QPainter&> entry;
    entry.event = std::move(paint);
    add_handler(paint_handlers, std::move(entry));
}

void qt_hybrid::place_widgets()
{
    const float W = width(), H = height();
    const float extent[2] = {W, H};
    std::vector<std::pair<QWidget*, const placement_rule*>> flow;
    for (auto& [widget, rule] : embedded_widgets) {
        int size[2], position[2];
        for (int i = 0; i < 2; ++i) {
            // Example for width 800: size_fraction 0.5 and size_offset -20 give 380; a minimum of
            // offset 100 leaves 380; maximum_size_fraction 0.25 cuts it to 200. With
            // position_fraction 0.5 and anchor -0.5 the position is 400 + int(200 * -0.5) = 300,
            // so the widget spans 300 to 500, centred on 400. The maximum is applied after the
            // minimum, so it wins when the two conflict.
            size[i] = static_cast<int>(rule.size_fraction[i] * extent[i] + rule.size_offset[i]);
            size[i] = std::max(size[i], static_cast<int>(rule.minimum_size_fraction[i] * extent[i]
                                                         + rule.minimum_size_offset[i]));
            if (rule.maximum_size_offset[i] > 0 || rule.maximum_size_fraction[i] > 0)
                size[i] = std::min(size[i], static_cast<int>(rule.maximum_size_fraction[i] * extent[i]
                                                             + rule.maximum_size_offset[i]));
            position[i] = static_cast<int>(rule.position_fraction[i] * extent[i] + rule.position_offset[i])
                          + static_cast<int>(size[i] * rule.anchor[i]);
        }
        widget->setGeometry(position[0], position[1], size[0], size[1]);
        // Fixing the size pins both minimum and maximum to the computed size.
        widget->setFixedSize(size[0], size[1]);
        if (rule.flow_index >= 0)
            flow.emplace_back(widget, &rule);
    }
    // Walks the flow widgets in embedded order, not by flow_index value, adding each offset,
    // printing the running x and the preferred width, then adding size_offset and that width. No
    // geometry changes here.
    int running = 0;
    for (const auto& [widget, rule] : flow) {
        running += rule->position_offset[0];
        const int preferred = widget->sizeHint().width();
        std::printf("DEB %d %d\n", running, preferred);
        std::fflush(stdout);
        running += rule->size_offset[0] + preferred;
    }
}

void qt_hybrid::mousePressEvent(QMouseEvent* event)
{
    QWidget::mousePressEvent(event);
    ks::guarded_call(__PRETTY_FUNCTION__, [&] { dispatch(press_handlers, event); });
}

void qt_hybrid::mouseReleaseEvent(QMouseEvent* event)
{
    QWidget::mouseReleaseEvent(event);
    ks::guarded_call(__PRETTY_FUNCTION__, [&] { dispatch(release_handlers, event); });
}

void qt_hybrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    QWidget::mouseDoubleClickEvent(event);
    ks::guarded_call(__PRETTY_FUNCTION__, [&] { dispatch(double_click_handlers, event); });
}

void qt_hybrid::mouseMoveEvent(QMouseEvent* event)
{
    QWidget::mouseMoveEvent(event);
    ks::guarded_call(__PRETTY_FUNCTION__, [&] { dispatch(move_handlers, event); });
}

void qt_hybrid::paintEvent(QPaintEvent* event)
{
    // Placement comes before painting so children already sit at positions computed for this size.
    place_widgets();
    QWidget::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The template argument is explicit because the list would deduce QPainter& while the argument
    // alone would deduce QPainter.
    ks::guarded_call(__PRETTY_FUNCTION__, [&] { dispatch<QPainter&>(paint_handlers, painter); });
}

velquin_hotspot::velquin_hotspot(QWidget* parent) : QWidget(parent) {}

void velquin_hotspot::mouseReleaseEvent(QMouseEvent* event)
{
    QWidget::mouseReleaseEvent(event);
    if (on_release) {
        bool accepted = false;
        // accepted starts false and is applied only when a callback exists; otherwise the event
        // keeps whatever acceptance the base handler left.
        ks::guarded_call(__PRETTY_FUNCTION__, [&] { accepted = on_release(); });
        event->setAccepted(accepted);
    }
    update();
}

void velquin_hotspot::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(36, 36, 36));
    painter.setPen(QPen(selected ? QColor(255, 255, 255) : QColor(99, 99, 99), 2));
    // The rectangle is inset by 1 so the 2-pixel pen stays inside the widget.
    painter.drawRoundedRect(QRectF(1, 1, width() - 2, height() - 2), 5, 5);
    painter.setPen(QColor(255, 255, 255));
    painter.drawText(QRect(5, 0, width() - 10, height() - 1), Qt::AlignCenter, QString::number(number));
}

} // namespace lfgui
