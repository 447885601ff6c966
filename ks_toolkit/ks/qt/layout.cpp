/*
 * Lays out widgets on a grid of cells keyed by column and row, placing them itself rather than
 * through QLayout's item list. add_ puts a cell at the cursor or at a given position, records
 * fixed column widths and row heights, and lets recalc_spannings fill spanned and gap positions
 * with placeholder cells. setGeometry then divides the parent's size among columns and rows and
 * moves and sizes each held widget and background. Cells point back to their layout, and their
 * resize calls change its sizes and nudge the window to lay out again.
 */
#include "ks/qt/layout.h"

#include "ks/foundation/exception.h"
#include "ks/qt/stylesheet.h"

#include <algorithm>
#include <optional>

namespace ks::qt {

namespace {

// Makes index a valid position by padding with 0, which marks a column or row as flexible; a
// negative index is left alone.
void grow(std::vector<int>& sizes, int index)
{
    if (index >= 0 && static_cast<int>(sizes.size()) < index + 1)
        sizes.resize(index + 1, 0);
}

// Resizing the window by one pixel and back makes Qt lay everything out again.
void nudge_window(layout* owner, bool repaint)
{
    QWidget* parent = owner ? owner->parentWidget() : nullptr;
    if (!parent)
        return;
    QWidget* window = parent->window();
    const QSize size = window->size();
    window->resize(size.width(), size.height() + 1);
    window->resize(size);
    if (repaint)
        window->repaint();
}

// The start and extent of a widget along one axis, from its cell's start and extent, the two
// margins (negative: not set), the two paddings and a fixed content size (0 or less: fill).
std::pair<float, float> place(float start, float extent, float margin_lo, float margin_hi, float pad_lo, float pad_hi,
                              float content)
{
    // A fixed content size is centred when neither margin is set, anchored to the set margin when
    // one is, and put at the cell start when both are; paddings play no part. Example: start 10,
    // extent 100, content 40 and no margins give start 40, extent 40.
    if (content > 0) {
        if (margin_lo < 0 && margin_hi < 0)
            return {start + (extent - content) / 2, content};
        if (margin_lo < 0)
            return {start + extent - content - margin_hi, content};
        if (margin_hi < 0)
            return {start + margin_lo, content};
        return {start, content};
    }
    // When filling, unset margins count as 0, and margins and paddings both shrink the area.
    // Example: start 10, extent 100, margins 5 and 5, paddings 2 and 3 give start 17, extent 85.
    const float lo = std::max(margin_lo, 0.0f), hi = std::max(margin_hi, 0.0f);
    return {start + lo + pad_lo, extent - lo - hi - pad_lo - pad_hi};
}

} // namespace

// Sets all four sides; margins and paddings are ordered left, right, top, bottom, as
// apply_property_list fills them.
void cell::margin(float m) { std::fill(std::begin(margins), std::end(margins), m); }
void cell::padding(float p) { std::fill(std::begin(paddings), std::end(paddings), p); }

// A cell not yet placed (x below 0) resizes the column of the cell added last; the float argument
// is not used.
void cell::resize_column(int width, float)
{
    if (!owner)
        return;
    const int column = x >= 0 ? x : owner->last_position.x;
    grow(owner->column_widths, column);
    if (owner->column_widths[column] == width)
        return;
    owner->column_widths[column] = width;
    nudge_window(owner, false);
}

void cell::resize_row(int height, float)
{
    if (!owner)
        return;
    const int row = y >= 0 ? y : owner->last_position.y;
    grow(owner->row_heights, row);
    if (owner->row_heights[row] == height)
        return;
    owner->row_heights[row] = height;
    nudge_window(owner, true);
}

void cell::resize_row_column(int width, int height, float)
{
    if (!owner)
        return;
    const int column = x >= 0 ? x : owner->last_position.x;
    const int row = y >= 0 ? y : owner->last_position.y;
    grow(owner->column_widths, column);
    grow(owner->row_heights, row);
    if (owner->column_widths[column] == width && owner->row_heights[row] == height)
        return;
    owner->column_widths[column] = width;
    owner->row_heights[row] = height;
    nudge_window(owner, false);
}

// Applies the entries in list order, so a later entry overrides an earlier one for the same field;
// entries that need the held or background widget do nothing while it is null.
void cell::apply_property_list(const ks::property_vector& list)
{
    namespace p = ks::qt::property;
    for (const ks::property* entry : list) {
        if (entry == p::margin) {
            // The margin and padding shorthands come in CSS order, top, right, bottom, left, and
            // are rearranged into left, right, top, bottom.
            const auto& v = p::margin.value; // top, right, bottom, left
            margins[0] = v[3], margins[1] = v[1], margins[2] = v[0], margins[3] = v[2];
        } else if (entry == p::padding) {
            const auto& v = p::padding.value;
            paddings[0] = v[3], paddings[1] = v[1], paddings[2] = v[0], paddings[3] = v[2];
        } else if (entry == p::margin_left) {
            margins[0] = p::margin_left.value;
        } else if (entry == p::margin_right) {
            margins[1] = p::margin_right.value;
        } else if (entry == p::margin_top) {
            margins[2] = p::margin_top.value;
        } else if (entry == p::margin_bottom) {
            margins[3] = p::margin_bottom.value;
        } else if (entry == p::padding_left) {
            paddings[0] = p::padding_left.value;
        } else if (entry == p::padding_right) {
            paddings[1] = p::padding_right.value;
        } else if (entry == p::padding_top) {
            paddings[2] = p::padding_top.value;
        } else if (entry == p::padding_bottom) {
            paddings[3] = p::padding_bottom.value;
        } else if (entry == p::width) {
            content_width = p::width.value;
        } else if (entry == p::height) {
            content_height = p::height.value;
        } else if (entry == p::size) {
            content_width = p::size.value[0];
            content_height = p::size.value[1];
            // size also fixes the widget's size at once, not only at the next layout pass.
            if (held_widget)
                held_widget->setFixedSize(p::size.value[0], p::size.value[1]);
        } else if (entry == p::style_sheet) {
            // Style sheets are appended to the present ones, so repeated entries accumulate.
            if (held_widget)
                stylesheet(held_widget->styleSheet() + p::style_sheet.value).apply(held_widget);
        } else if (entry == p::background_style_sheet) {
            if (background_widget)
                background_widget->setStyleSheet(background_widget->styleSheet() + p::background_style_sheet.value);
        } else if (entry == p::background_disable) {
            if (background_widget)
                background_widget->setStyleSheet(background_widget->styleSheet()
                                                 + "background-color:none;background-image:none;");
        } else if (entry == p::row_height) {
            row_height = p::row_height.value;
        } else if (entry == p::row_span) {
            row_span = p::row_span.value;
        } else if (entry == p::column_span) {
            column_span = p::column_span.value;
        } else if (entry == p::column_width) {
            column_width = p::column_width.value;
        } else if (entry == p::hide) {
            if (held_widget)
                held_widget->setVisible(false);
        } else if (entry == p::disable) {
            if (held_widget)
                held_widget->setEnabled(false);
        } else if (entry == p::cell_column_width) {
            cell_column_width = p::cell_column_width.value;
        } else if (entry == p::newline) {
            newline = true;
        } else if (entry == p::offset_x) {
            offset_x = p::offset_x.value;
        } else if (entry == p::offset_y) {
            offset_y = p::offset_y.value;
        } else if (entry == p::offset) {
            offset_x = p::offset.value[0];
            offset_y = p::offset.value[1];
        } else if (entry == p::widget_size || entry == p::widget_size_as_cell_column_width) {
            if (held_widget) {
                content_width = held_widget->width();
                content_height = held_widget->height();
                if (entry == p::widget_size_as_cell_column_width)
                    cell_column_width = held_widget->width();
            }
        }
    }
}

// A wrap of 0 never wraps; otherwise the cursor moves to the next row (or the next column, when
// vertical) after wrap cells.
layout::layout(QWidget* parent, int wrap, bool vertical) : QLayout(parent), vertical(vertical), wrap(wrap) {}

layout::layout(int wrap, bool vertical) : vertical(vertical), wrap(wrap) {}

layout::~layout()
{
    // No registry entry or current cell may point into the cells that go away with this layout.
    std::set<const cell*> own;
    for (const auto& entry : cells)
        own.insert(&entry.second);
    for (auto it = widgets_in_cells.begin(); it != widgets_in_cells.end();)
        it = own.count(it->second) ? widgets_in_cells.erase(it) : std::next(it);
    if (own.count(current_cell))
        current_cell = nullptr;
}

void layout::adopt(QWidget* w)
{
    QWidget* parent = parentWidget();
    if (!parent || w->parentWidget() == parent)
        return;
    const bool explicitly_hidden = w->isHidden() && w->testAttribute(Qt::WA_WState_ExplicitShowHide);
    w->setParent(parent);
    // Reparenting hides a widget; one that nobody hid shows with an already visible parent.
    if (parent->isVisible() && !explicitly_hidden)
        w->show();
}

// Example, horizontal with wrap 3: the cursor goes (0,0), (1,0), (2,0) and then to (0,1).
void layout::advance_cursor()
{
    if (vertical) {
        if (++cursor.y == wrap && wrap != 0) {
            ++cursor.x;
            cursor.y = 0;
        }
    } else {
        if (++cursor.x == wrap && wrap != 0) {
            ++cursor.y;
            cursor.x = 0;
        }
    }
}

// A stored cell that reports itself empty counts as free, so add_ may write over it.
bool layout::occupied(const cell_position& p) const
{
    auto it = cells.find(p);
    return it != cells.end() && !it->second.isEmpty();
}

void layout::skip_occupied()
{
    while (occupied(cursor))
        advance_cursor();
}

// Replacing a cell first drops the registry entry of the old widget, but only when that entry
// still points at this cell. The registry keeps the address of the stored cell, and the watched
// set makes the destroyed connection only once per widget.
cell& layout::store(cell c, const cell_position& p)
{
    auto it = cells.find(p);
    if (it == cells.end()) {
        it = cells.emplace(p, c).first;
    } else {
        QWidget* replaced = it->second.held_widget;
        auto entry = widgets_in_cells.find(replaced);
        if (replaced && entry != widgets_in_cells.end() && entry->second == &it->second)
            widgets_in_cells.erase(entry);
        it->second = c;
    }
    if (QWidget* w = c.held_widget) {
        widgets_in_cells[w] = &it->second;
        if (watched.insert(w).second)
            connect(w, &QObject::destroyed, this, [this, w] { widget_destroyed(w); });
    }
    return it->second;
}

// Clears the widget from every cell that holds it, so setGeometry never moves a destroyed held
// widget.
void layout::widget_destroyed(QWidget* w)
{
    watched.erase(w);
    for (auto& entry : cells) {
        if (entry.second.held_widget != w)
            continue;
        entry.second.held_widget = nullptr;
        auto registered = widgets_in_cells.find(w);
        if (registered != widgets_in_cells.end() && registered->second == &entry.second)
            widgets_in_cells.erase(registered);
    }
}

// Skipping occupied positions before and after the store steps over cells placed at fixed
// positions or by spans. A column width or row height above 0 fixes that column or row; newline
// moves the cursor to the start of the next row, or of the next column when vertical.
void layout::add_(cell c)
{
    if (c.held_widget)
        adopt(c.held_widget);
    c.owner = this;
    skip_occupied();
    c.x = cursor.x;
    c.y = cursor.y;
    store(c, cursor);
    recalc_spannings();
    last_position = {c.x, c.y};
    grow(column_widths, c.x);
    grow(row_heights, c.y);
    if (c.column_width > 0)
        column_widths[c.x] = c.column_width;
    if (c.row_height > 0)
        row_heights[c.y] = c.row_height;
    if (c.newline) {
        if (vertical) {
            ++cursor.x;
            cursor.y = 0;
        } else {
            ++cursor.y;
            cursor.x = 0;
        }
    } else {
        advance_cursor();
    }
    skip_occupied();
}

// Places the cell without touching the cursor; recalc_spannings sets skip_span_pass so that adding
// a placeholder does not start another span pass.
void layout::add_(cell c, unsigned x, unsigned y, bool skip_span_pass)
{
    if (c.held_widget)
        adopt(c.held_widget);
    c.owner = this;
    c.x = static_cast<int>(x);
    c.y = static_cast<int>(y);
    store(c, {c.x, c.y});
    if (!skip_span_pass)
        recalc_spannings();
    grow(column_widths, c.x);
    grow(row_heights, c.y);
    last_position = {c.x, c.y};
}

// Every position a spanning cell covers, other than its own, gets a placeholder marked spanned,
// replacing any cell stored there. Example: a cell at (1,0) spanning 2 columns and 2 rows yields
// placeholders at (1,1), (2,0) and (2,1).
void layout::recalc_spannings()
{
    // One placeholder for the whole pass; made only when some cell spans.
    std::optional<cell> placeholder;
    for (auto it = cells.begin(); it != cells.end(); ++it) {
        const cell_position at = it->first;
        const int rows = it->second.row_span, columns = it->second.column_span;
        if (rows <= 0 || columns <= 0)
            continue;
        for (int j = 0; j < columns; ++j)
            for (int i = 0; i < rows; ++i) {
                if (i == 0 && j == 0)
                    continue;
                if (!placeholder) {
                    placeholder.emplace();
                    placeholder->spanned = true;
                }
                add_(*placeholder, at.x + j, at.y + i, true);
            }
    }
    // Each position of the column-by-row grid that is still missing then gets an empty cell, so
    // every grid position has a stored cell.
    for (int c = 0; c < static_cast<int>(column_widths.size()); ++c)
        for (int r = 0; r < static_cast<int>(row_heights.size()); ++r)
            if (!cells.count({c, r}))
                add_(cell(), c, r, false);
}

void layout::addItem(QLayoutItem* item)
{
    // The item is ours once passed in; nothing else would free it.
    delete item;
    throw ks::exception("This layout works different. Use add() instead.");
}

Qt::Orientations layout::expandingDirections() const { return Qt::Horizontal | Qt::Vertical; }

// Flexible columns and rows (0) count as nothing here and as 20 pixels in sizeHint: widths 100, 0,
// 0 give a minimum of 100 and a hint of 140.
QSize layout::minimumSize() const
{
    int w = 0, h = 0;
    for (int c : column_widths)
        w += c;
    for (int r : row_heights)
        h += r;
    return {w, h};
}

QSize layout::sizeHint() const
{
    int w = 0, h = 0;
    for (int c : column_widths)
        w += c ? c : 20;
    for (int r : row_heights)
        h += r ? r : 20;
    return {w, h};
}

// count and itemAt see only cells that are not empty, in the container's order; takeAt never gives
// a cell up.
int layout::count() const
{
    return static_cast<int>(std::count_if(cells.begin(), cells.end(), [](const auto& e) { return !e.second.isEmpty(); }));
}

QLayoutItem* layout::itemAt(int index) const
{
    if (index < 0)
        return nullptr;
    for (const auto& entry : cells)
        if (!entry.second.isEmpty() && index-- == 0)
            return const_cast<cell*>(&entry.second);
    return nullptr;
}

QLayoutItem* layout::takeAt(int) { return nullptr; }

// The rectangle passed in is not used; the grid always fills the parent widget's full size.
void layout::setGeometry(const QRect&)
{
    QWidget* parent = parentWidget();
    if (!parent)
        return;
    const int W = parent->width(), H = parent->height();
    // Moving and reparenting widgets below makes Qt ask again at the same size; five passes do.
    if (W == last_parent_size[0] && H == last_parent_size[1]) {
        if (repeat_count > 3)
            return;
        ++repeat_count;
    } else {
        repeat_count = 0;
    }
    last_parent_size[0] = W;
    last_parent_size[1] = H;
    if (column_widths.empty() || row_heights.empty())
        return;

    // Fixed sizes stay as set, and the rest of the total is shared equally among the 0 entries.
    // Example: widths 100, 0, 0 in 400 pixels give sizes 100, 150, 150 starting at 0, 100, 250.
    auto extents = [](const std::vector<int>& fixed, int total) {
        float sum = 0;
        int flexible = 0;
        for (int v : fixed) {
            sum += v;
            flexible += v == 0;
        }
        const float share = flexible ? (total - sum) / flexible : 0.0f;
        std::vector<float> sizes(fixed.size()), starts(fixed.size());
        float at = 0;
        for (size_t i = 0; i < fixed.size(); ++i) {
            sizes[i] = fixed[i] ? float(fixed[i]) : share;
            starts[i] = at;
            at += sizes[i];
        }
        return std::make_pair(sizes, starts);
    };
    const auto [column_w, column_x] = extents(column_widths, W);
    const auto [row_h, row_y] = extents(row_heights, H);
    const int columns = static_cast<int>(column_w.size()), rows = static_cast<int>(row_h.size());

    for (auto& [at, c] : cells) {
        if (at.x >= columns || at.y >= rows)
            continue;
        // Every cell starts at the sum of the sizes of the columns and rows before it.
        float Wc = 0, Hc = 0;
        // cell_column_width replaces the width of the first column only; spanned columns and rows
        // are clipped to the grid, and a span of 0 gives an extent of 0.
        if (c.column_span > 0) {
            Wc = c.cell_column_width > 0 ? float(c.cell_column_width) : column_w[at.x];
            for (int k = at.x + 1; k < std::min(columns, at.x + c.column_span); ++k)
                Wc += column_w[k];
        }
        if (c.row_span > 0)
            for (int k = at.y; k < std::min(rows, at.y + c.row_span); ++k)
                Hc += row_h[k];
        const auto [x, w] = place(column_x[at.x], Wc, c.margins[0], c.margins[1], c.paddings[0], c.paddings[1],
                                  c.content_width);
        const auto [y, h] = place(row_y[at.y], Hc, c.margins[2], c.margins[3], c.paddings[2], c.paddings[3],
                                  c.content_height);
        if (c.held_widget) {
            c.held_widget->move(static_cast<int>(x + c.offset_x), static_cast<int>(y + c.offset_y));
            c.held_widget->setFixedSize(static_cast<int>(std::max(0.0f, w)), static_cast<int>(std::max(0.0f, h)));
        }
        // A span placeholder's area belongs to the spanning cell, whose background covers it.
        if (c.background_widget && !c.spanned) {
            // The background covers the content area plus the paddings, but not the margins.
            const float pl = c.paddings[0], pr = c.paddings[1], pt = c.paddings[2], pb = c.paddings[3];
            c.background_widget->move(static_cast<int>(x - pl), static_cast<int>(y - pt));
            c.background_widget->setFixedSize(static_cast<int>(std::max(0.0f, w + pl + pr)),
                                              static_cast<int>(std::max(0.0f, h + pt + pb)));
            adopt(c.background_widget);
        }
        // The held widget is raised after the background is adopted, so it stays on top.
        if (c.held_widget) {
            adopt(c.held_widget);
            c.held_widget->raise();
        }
    }
}

// Wraps the inner layout in a new host widget placed at the given grid position; the host is
// reparented to this layout's parent when there is one, and is returned to the caller.
QWidget* layout::add(layout* inner, unsigned x, unsigned y)
{
    auto* host = new QWidget;
    host->setLayout(inner);
    add_(cell(host), x, y, false);
    return host;
}

} // namespace ks::qt
