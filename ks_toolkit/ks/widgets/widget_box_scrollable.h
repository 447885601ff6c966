#pragma once
#include <QWidget>

#include <functional>
#include <vector>

class QBoxLayout;
class QMouseEvent;
class QScrollArea;

namespace ks {

// One mouse hook of a scrollable box: the first callback that is set is used.
struct mouse_hook {
    std::function<void(QMouseEvent*, bool& handled)> handler_ex;
    std::function<void(QMouseEvent*)> handler;
    std::function<void()> handler_plain;
};

// A row (or column) of widgets in a dark borderless scroll area that scrolls along one axis.
// Mouse events walk their hook table in order; with an empty table they travel on to the parent.
class widget_box_scrollable : public QWidget {
    Q_OBJECT
public:
    explicit widget_box_scrollable(bool horizontal);
    ~widget_box_scrollable() override;

    // Inserted before the trailing stretch.
    void add_widget(QWidget* widget, int stretch = 0, Qt::Alignment alignment = Qt::Alignment());

    QBoxLayout* content_layout = nullptr;
    QScrollArea* scroll_area = nullptr;
    std::function<void(QPaintEvent*)> paint_hook;
    std::vector<mouse_hook> mouse_press_hooks;
    std::vector<mouse_hook> mouse_release_hooks;
    std::vector<mouse_hook> mouse_double_click_hooks;
    std::vector<mouse_hook> mouse_move_hooks;
    std::vector<QWidget*> items;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

} // namespace ks
