/*
 * Builds the foldable panel as a two-column main layout: the button at column 0, row 0, the
 * caption layout beside it, and the content layout spanning both columns on row 1. A click flips
 * is_folded and resizes the row of the enclosing layout that holds the panel, which is found
 * through layout::widgets_in_cells. Folding first saves that row's height, and unfolding restores
 * it.
 */
#include "ks/qt/widget_fold.h"

#include <QLabel>
#include <QTimer>

namespace ks::qt {

namespace p = ks::qt::property;

widget_fold::widget_fold(const QString& caption, QPushButton* button_, double resize, int folded_height_)
    : main_layout(new ks::qt::layout(2, false)), folded_height(folded_height_), resize_value(resize), button(button_)
{
    if (!button) {
        button = new QPushButton("fold");
        own_button = true;
    }
    main_layout->add(button, [this] { toggle(); }, p::row_height = folded_height);
    const int preferred = button->sizeHint().width();
    // The first column takes the button's preferred width less 20; a button whose preferred width
    // is zero gets folded_height instead.
    main_layout->column_widths[0] = preferred != 0 ? preferred - 20 : folded_height;

    caption_layout = new ks::qt::layout(1, false);
    main_layout->add(caption_layout, 1, 0);
    if (!caption.isEmpty())
        caption_layout->add(new QLabel(caption));

    content_layout = new ks::qt::layout(1, false);
    main_layout->add(content_layout, (p::column_span = 2), (p::height = 400), (p::margin_top = 0));

    // Runs once after the constructor has returned, by which time a caller may have added the
    // panel to a layout; run from here, find_own_cell would find no cell.
    QTimer::singleShot(0, this, [this] { adjust_content_height(); });

    setLayout(main_layout);
    QWidget* top = window();
    const QSize size = top->size();
    // Growing the top window by one pixel and restoring its size makes it lay out again with the
    // new contents.
    top->resize(size.width(), size.height() + 1);
    top->resize(size);
    top->repaint();
}

cell* widget_fold::find_own_cell() const
{
    if (own_cell)
        return own_cell;
    auto it = ks::qt::layout::widgets_in_cells.find(const_cast<widget_fold*>(this));
    return it != ks::qt::layout::widgets_in_cells.end() ? it->second : nullptr;
}

int widget_fold::enclosing_row_height(cell* own) const
{
    ks::qt::layout* enclosing = own->owner;
    // A negative y falls back to the row the enclosing layout placed last.
    const int row = own->y >= 0 ? own->y : enclosing->last_position.y;
    // Pads row_heights with flexible (0) rows so the index is valid; a row that was never sized
    // reads 0.
    if (static_cast<int>(enclosing->row_heights.size()) < row + 1)
        enclosing->row_heights.resize(row + 1, 0);
    return enclosing->row_heights[row];
}

void widget_fold::adjust_content_height()
{
    cell* own = find_own_cell();
    if (!own || !own->owner)
        return;
    // The content layout's cell is at column 0, row 1.
    auto content = main_layout->cells.find({0, 1});
    if (content != main_layout->cells.end())
        content->second.content_height = static_cast<float>(enclosing_row_height(own));
}

void widget_fold::toggle()
{
    cell* own = find_own_cell();
    if (!own || !own->owner)
        return;
    is_folded = !is_folded;
    int target;
    if (is_folded) {
        // Saved only when folding, so unfolding returns the row to its height from before the last
        // fold.
        saved_height = enclosing_row_height(own);
        target = folded_height;
        if (own_button)
            button->setText("unfold");
    } else {
        target = saved_height;
        if (own_button)
            button->setText("fold");
    }
    own->resize_row(target, static_cast<float>(resize_value));
    // Emits true after an unfold and false after a fold.
    emit folded(!is_folded);
}

} // namespace ks::qt
