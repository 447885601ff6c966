#pragma once
#include "ks/foundation/guarded_call.h"
#include "ks/qt/properties.h"
#include "ks/qt/property_list.h"

#include <QAbstractButton>
#include <QLayout>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <type_traits>
#include <utility>
#include <vector>

namespace ks::qt {

class layout;

struct cell_position {
    int x = 0; // column
    int y = 0; // row
};

// Row by row, each row from left to right.
inline bool operator<(const cell_position& a, const cell_position& b)
{
    return int64_t(a.y) * 4294967296LL + a.x < int64_t(b.y) * 4294967296LL + b.x;
}

// One grid cell: its widget, a background widget laid out under it, margins, paddings, spans
// and sizes. A cell owns neither widget; copies share the background widget.
class cell : public QLayoutItem {
public:
    bool spanned = false; // covered by another cell's span
    QWidget* background_widget = new QWidget;
    QWidget* held_widget = nullptr; // the widget shown in the cell (widget() is QLayoutItem's)
    float margins[4] = {-1, -1, -1, -1}; // left, right, top, bottom; negative = not set
    float paddings[4] = {0, 0, 0, 0};    // left, right, top, bottom
    float content_width = -1;            // 0 or negative = fill the cell
    float content_height = -1;
    int row_span = 1;
    int column_span = 1;
    int column_width = -1; // positive: fixes the column when placed by the cursor
    int row_height = -1;
    int cell_column_width = 0; // positive: this cell's own width for its first column
    int offset_x = 0;
    int offset_y = 0;
    bool newline = false;
    int y = 0;
    int x = 0;
    ks::qt::layout* owner = nullptr;

    cell() = default;
    explicit cell(QWidget* w) : held_widget(w) {}
    cell(const cell&) = default;
    cell& operator=(const cell&) = default;

    QSize sizeHint() const override { return {100, 100}; }
    QSize minimumSize() const override { return {100, 100}; }
    QSize maximumSize() const override { return {100, 100}; }
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal | Qt::Vertical; }
    void setGeometry(const QRect&) override {}
    QRect geometry() const override { return {0, 0, 100, 100}; }
    bool isEmpty() const override { return !spanned && !held_widget; }
    QWidget* widget() override { return held_widget; }

    QWidget* background() const { return background_widget; }
    void margin(float m);
    void padding(float p);

    // Fix the width of this placed cell's column and/or the height of its row, then make the
    // window lay out again. The float has no effect.
    void resize_column(int width, float);
    void resize_row(int height, float);
    void resize_row_column(int width, int height, float);

    template <class... P>
    void apply_properties(P&&... lists)
    {
        apply_property_list(ks::make_property_vector(std::forward<P>(lists)...));
    }
    void apply_property_list(const ks::property_vector& list);
};

// The toolkit's grid layout. Widgets enter only through add_ and the add family; Qt's own items
// are refused. Columns and rows are fixed in pixels or flexible (0), sharing what is left.
class layout : public QLayout {
    Q_OBJECT
public:
    std::map<cell_position, cell> cells;
    std::vector<int> row_heights;   // 0 = flexible
    std::vector<int> column_widths; // 0 = flexible
    cell_position last_position;
    cell_position cursor;
    int last_parent_size[2] = {-1, -1};
    int repeat_count = 0;
    bool vertical;
    int wrap; // positions per line before the cursor wraps; 0 = never

    // Which stored cell holds a widget, over all layouts; and the cell of the button whose click
    // handler is running.
    static std::map<QWidget*, cell*> widgets_in_cells;
    static cell* current_cell;

    layout(QWidget* parent, int wrap, bool vertical);
    layout(int wrap, bool vertical);
    ~layout() override;

    void add_(cell c);
    void add_(cell c, unsigned x, unsigned y, bool skip_span_pass);
    void recalc_spannings();

    void addItem(QLayoutItem* item) override;
    Qt::Orientations expandingDirections() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect&) override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    int count() const override;
    QSize sizeHint() const override;

    template <class T, class... P, std::enable_if_t<(ks::is_property_argument<P> && ...), int> = 0>
    T* add(T* widget, P&&... lists)
    {
        static_assert(std::is_base_of<QWidget, T>::value, "add places widgets");
        cell c(widget);
        c.apply_properties(std::forward<P>(lists)...);
        add_(c);
        return widget;
    }

    // A button whose click handler first points current_cell at the button's cell.
    template <class T, class... P, std::enable_if_t<(ks::is_property_argument<P> && ...), int> = 0>
    T* add(T* button, const std::function<void()>& on_click, P&&... lists)
    {
        static_assert(std::is_base_of<QAbstractButton, T>::value, "a click handler needs a button");
        add(button, std::forward<P>(lists)...);
        if (on_click) {
            cell* stored = &cells[last_position];
            connect(button, &QAbstractButton::clicked, this, [stored, on_click] {
                current_cell = stored;
                ks::guarded_call(__PRETTY_FUNCTION__, on_click);
            });
        }
        return button;
    }

    // A nested layout on a new host widget, at an explicit position or by the cursor.
    QWidget* add(layout* inner, unsigned x, unsigned y);
    template <class... P, std::enable_if_t<(ks::is_property_argument<P> && ...), int> = 0>
    QWidget* add(layout* inner, P&&... lists)
    {
        auto* host = new QWidget;
        cell c(host);
        host->setLayout(inner);
        c.apply_properties(std::forward<P>(lists)...);
        add_(c);
        return host;
    }

private:
    void advance_cursor();
    bool occupied(const cell_position& p) const;
    void skip_occupied();
    cell& store(cell c, const cell_position& p);
    void adopt(QWidget* w);
    void widget_destroyed(QWidget* widget);

    std::set<QWidget*> watched; // widgets whose destruction this layout listens for
};

} // namespace ks::qt
