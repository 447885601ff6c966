/*
 * A scroll area that scrolls along one axis, holding a box layout of widgets followed by a
 * stretch. Its own mouse and paint events run caller-supplied hooks after the base handlers. walk
 * decides each mouse event's acceptance from its table, so an empty table hands the event back to
 * the parent.
 */
#include "ks/widgets/widget_box_scrollable.h"

#include "ks/widgets/style_scrollbars.h"
#include "ks/foundation/guarded_call.h"

#include <QBoxLayout>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>

namespace ks {

namespace {

// Hooks run in order, and only a handler_ex that sets handled stops the walk early. A non-empty
// table accepts the event even when no hook claims it.
void walk(const std::vector<mouse_hook>& table, QMouseEvent* event)
{
    for (const mouse_hook& hook : table) {
        bool handled = false;
        if (hook.handler_ex)
            hook.handler_ex(event, handled);
        else if (hook.handler)
            hook.handler(event);
        else if (hook.handler_plain)
            hook.handler_plain();
        if (handled) {
            event->accept();
            return;
        }
    }
    if (table.empty())
        event->ignore();
    else
        event->accept();
}

} // namespace

widget_box_scrollable::widget_box_scrollable(bool horizontal)
{
    // static_cast gives both branches of the conditional the common type QBoxLayout*.
    content_layout = horizontal ? static_cast<QBoxLayout*>(new QHBoxLayout) : new QVBoxLayout;
    content_layout->setContentsMargins(0, 0, 0, 0);
    content_layout->setSpacing(0);
    // The stretch stays last and keeps the added widgets packed at the start.
    content_layout->addStretch(1);

    scroll_area = new QScrollArea;
    scroll_area->setStyleSheet("border-style:none;background-color:rgb(47,47,47);");
    scroll_area->setContentsMargins(0, 0, 0, 0);
    // The content widget resizes with the area, so only the scrolling axis can overflow.
    scroll_area->setWidgetResizable(true);
    // The cross-axis bar is both hidden and disabled.
    if (horizontal) {
        scroll_area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll_area->verticalScrollBar()->setEnabled(false);
    } else {
        scroll_area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll_area->horizontalScrollBar()->setEnabled(false);
    }
    style_scrollbars(scroll_area);

    QVBoxLayout* own = new QVBoxLayout(this);
    // A 1-pixel margin around the scroll area.
    own->setContentsMargins(1, 1, 1, 1);
    own->setSpacing(0);
    own->addWidget(scroll_area);

    QWidget* content = new QWidget;
    content->setStyleSheet("border-style:none;");
    content->setLayout(content_layout);
    // The content widget gets its layout before it goes into the area.
    scroll_area->setWidget(content);
}

widget_box_scrollable::~widget_box_scrollable() = default;

void widget_box_scrollable::add_widget(QWidget* widget, int stretch, Qt::Alignment alignment)
{
    // count() - 1 is the stretch's index. items only grows; nothing here removes from it.
    content_layout->insertWidget(content_layout->count() - 1, widget, stretch, alignment);
    items.push_back(widget);
}

void widget_box_scrollable::mousePressEvent(QMouseEvent* event)
{
    guarded_call(__PRETTY_FUNCTION__, [&] {
        // The base handler runs first; walk then sets the final accept state.
        QWidget::mousePressEvent(event);
        walk(mouse_press_hooks, event);
    });
}

void widget_box_scrollable::mouseReleaseEvent(QMouseEvent* event)
{
    guarded_call(__PRETTY_FUNCTION__, [&] {
        QWidget::mouseReleaseEvent(event);
        walk(mouse_release_hooks, event);
    });
}

void widget_box_scrollable::mouseDoubleClickEvent(QMouseEvent* event)
{
    guarded_call(__PRETTY_FUNCTION__, [&] {
        QWidget::mouseDoubleClickEvent(event);
        walk(mouse_double_click_hooks, event);
    });
}

void widget_box_scrollable::mouseMoveEvent(QMouseEvent* event)
{
    guarded_call(__PRETTY_FUNCTION__, [&] {
        QWidget::mouseMoveEvent(event);
        walk(mouse_move_hooks, event);
    });
}

void widget_box_scrollable::paintEvent(QPaintEvent* event)
{
    guarded_call(__PRETTY_FUNCTION__, [&] {
        QWidget::paintEvent(event);
        if (paint_hook)
            paint_hook(event);
    });
}

} // namespace ks
