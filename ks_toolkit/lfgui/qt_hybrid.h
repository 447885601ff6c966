#pragma once
#include <QWidget>

#include <functional>
#include <map>
#include <utility>
#include <vector>

class QMouseEvent;
class QPainter;

namespace lfgui {

// One entry of a handler list; the first callback that is set is called.
template <class E>
struct handler {
    int order = 0;                               // position in the list, ascending
    std::function<void()> plain;                 // without arguments
    std::function<void(E)> event;                // with the event
    std::function<void(E, bool&)> stopping;      // may end the dispatch by setting the flag
};

template <class E>
using handler_list = std::multimap<int, handler<E>>;

// How one embedded widget is placed in its container of width W and height H: pixels plus
// fractions of W and H, an anchor in the widget's own size, and minimum and maximum sizes.
struct placement_rule {
    int position_offset[2] = {0, 0};
    float position_fraction[2] = {0, 0};
    int size_offset[2] = {0, 0};
    float size_fraction[2] = {0, 0};
    float anchor[2] = {0, 0}; // -0.5 centres the widget on its position
    int minimum_size_offset[2] = {0, 0};
    float minimum_size_fraction[2] = {0, 0};
    int maximum_size_offset[2] = {0, 0}; // a maximum counts only when its offset or fraction is positive
    float maximum_size_fraction[2] = {0, 0};
    int flow_index = -1; // non-negative: the widget joins the flow trace on standard output
};

// A container that places its embedded widgets by rules each time it paints, and paints its own
// decoration through ordered handler lists (which may also react to the mouse).
class qt_hybrid : public QWidget {
public:
    handler_list<QPainter&> paint_handlers;
    handler_list<QMouseEvent*> press_handlers;
    handler_list<QMouseEvent*> release_handlers;
    handler_list<QMouseEvent*> double_click_handlers;
    handler_list<QMouseEvent*> move_handlers;
    std::vector<std::pair<QWidget*, placement_rule>> embedded_widgets;

    explicit qt_hybrid(QWidget* parent = nullptr);

    // Takes effect at the next paint.
    QWidget* add_widget(QWidget* widget, placement_rule rule);
    // After all handlers already holding order key 0.
    void on_paint(std::function<void(QPainter&)> handler);

    template <class E>
    static void add_handler(handler_list<E>& list, handler<E> entry)
    {
        list.emplace(entry.order, std::move(entry));
    }

    // Places the embedded widgets for the current size (the paint event does this first).
    void place_widgets();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

// A small badge showing a number, framed white when selected.
class velquin_hotspot : public QWidget {
public:
    int number = 0;
    bool selected = false;
    // Decides whether a release is accepted (true) or ignored.
    std::function<bool()> on_release;

    explicit velquin_hotspot(QWidget* parent = nullptr);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

} // namespace lfgui
