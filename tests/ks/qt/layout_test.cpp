/*
 * Tests the grid layout. It checks where cells land for a given wrap count and direction, and how
 * spans, gap cells, newline, fixed column widths, margins, paddings and offsets become widget
 * geometry. It also checks size hints, row and column resizing, and the static registries that map
 * widgets to cells. The table test builds each case under a fresh parent, forces one layout pass,
 * then compares every returned widget's cell and geometry in the order the builder returned them.
 * The later tests show a window and wait so that resizes requested through a cell take effect, and
 * they check that deleting a widget or a layout drops its entries from layout::widgets_in_cells
 * and layout::current_cell.
 */
#include "ks/qt/layout.h"

#include "ks/foundation/exception.h"

#include <QPushButton>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace p = ks::qt::property;
using ks::qt::layout;

namespace {

// Expected cell column, row and widget geometry for one widget; a default QRect is null, so the
// loop below checks only the position, for cases whose geometry is beside the point.
struct placed {
    int column, row;
    QRect geometry; // null: not checked
};

// Adds `count` plain widgets by the cursor, each with the properties that `properties` gives for it.
std::vector<QWidget*> add_widgets(layout& l, int count,
                                  const std::function<ks::property_vector(int)>& properties = nullptr)
{
    std::vector<QWidget*> widgets;
    for (int i = 0; i < count; ++i)
        widgets.push_back(l.add(new QWidget, properties ? properties(i) : ks::make_property_vector()));
    return widgets;
}

} // namespace

TEST(grid_layout, placement_and_geometry)
{
    // Each case gives the wrap count (cells per line before wrapping; 0 keeps everything on row
    // 0), whether lines run downward first, the parent size, a builder whose returned widgets line
    // up with expected, and optional extra checks run after the pass.
    const struct {
        const char* name;
        int wrap;
        bool vertical;
        QSize parent_size;
        std::function<std::vector<QWidget*>(layout&)> build;
        std::vector<placed> expected;
        std::function<void(layout&, const std::vector<QWidget*>&)> more = nullptr;
    } cases[] = {
        {"wrap 1 is one column", 1, false, {300, 300}, [](layout& l) { return add_widgets(l, 3); },
         {{0, 0, {0, 0, 300, 100}}, {0, 1, {0, 100, 300, 100}}, {0, 2, {0, 200, 300, 100}}}},
        {"wrap 0 stays on row 0", 0, false, {300, 50}, [](layout& l) { return add_widgets(l, 3); },
         {{0, 0, {0, 0, 100, 50}}, {1, 0, {100, 0, 100, 50}}, {2, 0, {200, 0, 100, 50}}}},
        {"vertical runs down first", 2, true, {200, 200}, [](layout& l) { return add_widgets(l, 3); },
         {{0, 0, {0, 0, 100, 100}}, {0, 1, {0, 100, 100, 100}}, {1, 0, {100, 0, 100, 100}}}},
        {"column span leaves a placeholder", 2, false, {200, 100},
         [](layout& l) { return add_widgets(l, 2, [](int i) { return i == 0 ? (p::column_span = 2) : ks::property_vector(); }); },
         {{0, 0, {0, 0, 200, 50}}, {0, 1, {0, 50, 100, 50}}},
         [](layout& l, const std::vector<QWidget*>&) {
             // A column span of 2 at (0,0) claims (1,0) with a placeholder marked spanned; with
             // wrap 2 the second widget moves to row 1, and count() includes the placeholder,
             // giving 3 items for 2 widgets.
             ASSERT_TRUE(l.cells.count({1, 0}));
             EXPECT_TRUE(l.cells.at({1, 0}).spanned);
             EXPECT_EQ(l.count(), 3);
         }},
        {"row span: the cell below starts at its own column", 2, false, {200, 100},
         [](layout& l) { return add_widgets(l, 3, [](int i) { return i == 0 ? (p::row_span = 2) : ks::property_vector(); }); },
         {{0, 0, {0, 0, 100, 100}}, {1, 0, {100, 0, 100, 50}}, {1, 1, {100, 50, 100, 50}}}},
        {"a gap cell is taken, a widget skipped", 3, false, {300, 100},
         [](layout& l) {
             auto* fixed = new QWidget;
             auto* low = new QWidget;
             l.add_(ks::qt::cell(fixed), 1, 0, false);
             l.add_(ks::qt::cell(low), 2, 1, false); // the pass fills (0,0) and (2,0) with gap cells
             // The gap cell must already exist before any widget is added by the cursor; the
             // expected rows then show the first widget taking that gap at (0,0), the occupied
             // (1,0) skipped and the second widget at (2,0).
             EXPECT_TRUE(l.cells.count({0, 0}));
             std::vector<QWidget*> widgets = add_widgets(l, 2);
             widgets.push_back(fixed);
             return widgets;
         },
         {{0, 0, {}}, {2, 0, {}}, {1, 0, {}}}},
        {"newline ends the line", 3, false, {300, 100},
         [](layout& l) { return add_widgets(l, 2, [](int i) { return i == 0 ? ks::make_property_vector(p::newline) : ks::property_vector(); }); },
         {{0, 0, {0, 0, 300, 50}}, {0, 1, {0, 50, 300, 50}}}},
        {"flexible columns share what fixed ones leave", 3, false, {300, 10},
         [](layout& l) { return add_widgets(l, 3, [](int i) { return i == 0 ? (p::column_width = 100) : ks::property_vector(); }); },
         {{0, 0, {0, 0, 100, 10}}, {1, 0, {100, 0, 100, 10}}, {2, 0, {200, 0, 100, 10}}},
         [](layout& l, const std::vector<QWidget*>&) {
             // Worked numbers: column 0 is fixed at 100 and the two flexible columns split 300 -
             // 100 = 200, so 100 each; the minimum counts only the fixed width (100 by 0), while
             // the hint adds 20 per flexible column, 100 + 20 + 20 = 140, and is 20 high.
             EXPECT_EQ(l.minimumSize(), QSize(100, 0));
             EXPECT_EQ(l.sizeHint(), QSize(140, 20));
         }},
        {"an overfull row leaves the flexible column no width", 3, false, {300, 10},
         [](layout& l) {
             return add_widgets(l, 3, [](int i) {
                 // Fixed widths 100 + 250 = 350 exceed the 300 wide parent, so the flexible third
                 // column gets nothing; only its width is checked, in the extra step.
                 return i == 0 ? (p::column_width = 100) : i == 1 ? (p::column_width = 250) : ks::property_vector();
             });
         },
         {{0, 0, {0, 0, 100, 10}}, {1, 0, {100, 0, 250, 10}}, {2, 0, {}}},
         [](layout&, const std::vector<QWidget*>& w) { EXPECT_EQ(w[2]->width(), 0); }},
        {"fixed content width and margins", 1, false, {200, 400},
         [](layout& l) {
             return add_widgets(l, 4, [](int i) {
                 // Every cell is 50 wide in a 200 wide column; the expected rows show x 75 with no
                 // margins, x 10 with only a left margin, x 200 - 10 - 50 = 140 with only a right
                 // margin, and x 0 with both.
                 ks::property_vector list = (p::width = 50);
                 if (i == 1 || i == 3)
                     list = (list, (p::margin_left = 10));
                 if (i == 2 || i == 3)
                     list = (list, (p::margin_right = 10));
                 return list;
             });
         },
         {{0, 0, {75, 0, 50, 100}}, {0, 1, {10, 100, 50, 100}}, {0, 2, {140, 200, 50, 100}}, {0, 3, {0, 300, 50, 100}}}},
        {"margins and paddings of a filling cell", 1, false, {200, 100},
         [](layout& l) { return add_widgets(l, 1, [](int) { return ((p::margin = {0, 5, 0, 5}), (p::padding = {0, 2, 0, 2})); }); },
         {{0, 0, {7, 0, 186, 100}}},
         [](layout& l, const std::vector<QWidget*>&) {
             // Margins are given top, right, bottom, left, so 5 comes off each side: the
             // background spans 5 to 195 (width 190), and the widget loses a further 2 of padding
             // per side, giving x 7 and width 186.
             EXPECT_EQ(l.cells.at({0, 0}).background()->geometry(), QRect(5, 0, 190, 100));
         }},
        {"offset moves the widget, not its background", 1, false, {100, 100},
         [](layout& l) { return add_widgets(l, 1, [](int) { return p::offset = {3, 4}; }); },
         {{0, 0, {3, 4, 100, 100}}},
         [](layout& l, const std::vector<QWidget*>&) {
             // The widget is expected at (3,4) while its background stays at the cell's origin.
             EXPECT_EQ(l.cells.at({0, 0}).background()->geometry(), QRect(0, 0, 100, 100));
         }},
        {"cell column width replaces the column for its own cell", 2, false, {200, 50},
         [](layout& l) { return add_widgets(l, 2, [](int i) { return i == 0 ? (p::cell_column_width = 30) : ks::property_vector(); }); },
         {{0, 0, {0, 0, 30, 50}}, {1, 0, {100, 0, 100, 50}}}},
        {"empty layout", 1, false, {100, 100}, [](layout&) { return std::vector<QWidget*>(); }, {},
         [](layout& l, const std::vector<QWidget*>&) {
             // An empty layout reports zero sizes, and itemAt past the end gives nullptr instead
             // of failing.
             EXPECT_EQ(l.minimumSize(), QSize(0, 0));
             EXPECT_EQ(l.sizeHint(), QSize(0, 0));
             EXPECT_EQ(l.count(), 0);
             EXPECT_EQ(l.itemAt(0), nullptr);
         }},
        {"one flexible cell hints 20 by 20", 1, false, {100, 100}, [](layout& l) { return add_widgets(l, 1); },
         {{0, 0, {0, 0, 100, 100}}},
         [](layout& l, const std::vector<QWidget*>& w) {
             EXPECT_EQ(l.sizeHint(), QSize(20, 20));
             EXPECT_EQ(l.itemAt(0)->widget(), w[0]);
             EXPECT_EQ(l.itemAt(1), nullptr);
             // takeAt gives nullptr and removes nothing, as the count stays 1.
             EXPECT_EQ(l.takeAt(0), nullptr);
             EXPECT_EQ(l.count(), 1);
         }},
        {"the sixth pass at one size is idle", 1, false, {100, 100}, [](layout& l) { return add_widgets(l, 1); },
         {{0, 0, {0, 0, 100, 100}}},
         [](layout& l, const std::vector<QWidget*>& w) {
             // The loop's pass was the first, so these four bring the count to five at an
             // unchanged size; the sixth leaves the moved widget at (9,9), and only after the
             // parent is resized does the next pass place it again.
             for (int i = 0; i < 4; ++i)
                 l.setGeometry(QRect()); // five passes so far
             w[0]->move(9, 9);
             l.setGeometry(QRect());
             EXPECT_EQ(w[0]->pos(), QPoint(9, 9));
             l.parentWidget()->resize(100, 50);
             l.setGeometry(QRect());
             EXPECT_EQ(w[0]->geometry(), QRect(0, 0, 100, 50));
         }},
        {"addWidget is refused", 1, false, {100, 100},
         [](layout& l) {
             auto* w = new QWidget(l.parentWidget());
             // addWidget throws and registers no cell; the widget stays a child of the parent and
             // is destroyed with it.
             EXPECT_THROW(l.addWidget(w), ks::exception);
             return std::vector<QWidget*>();
         },
         {},
         [](layout& l, const std::vector<QWidget*>&) {
             EXPECT_TRUE(l.cells.empty());
             EXPECT_EQ(l.count(), 0);
         }},
    };
    // Each case gets its own parent on the stack; the layout is created with that parent, which
    // deletes it when the iteration ends.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget parent;
        parent.resize(c.parent_size);
        auto* l = new layout(&parent, c.wrap, c.vertical);
        std::vector<QWidget*> widgets = c.build(*l);
        // A null rect is passed, yet the expected geometries follow the parent's size, so the pass
        // measures from the parent widget.
        l->setGeometry(QRect());
        ASSERT_EQ(widgets.size(), c.expected.size());
        for (size_t i = 0; i < widgets.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(widgets[i]->parentWidget(), &parent);
            // at() throws if the widget was never registered, which fails the test instead of
            // reading a missing entry.
            ks::qt::cell* held = layout::widgets_in_cells.at(widgets[i]);
            EXPECT_EQ(held->owner, l);
            EXPECT_EQ(held->x, c.expected[i].column);
            EXPECT_EQ(held->y, c.expected[i].row);
            if (!c.expected[i].geometry.isNull()) {
                EXPECT_EQ(widgets[i]->geometry(), c.expected[i].geometry);
            }
        }
        if (c.more)
            c.more(*l, widgets);
    }
}

TEST(grid_layout, resizing_a_row_or_column_lays_the_window_out_again)
{
    QWidget window;
    window.resize(200, 200);
    auto* l = new layout(&window, 1, false);
    auto* top = l->add(new QWidget);
    auto* bottom = l->add(new QWidget);
    window.show();
    // Waiting for exposure makes sure the first layout pass has run at 200 by 200, so each of the
    // two rows is 100 high.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(bottom->geometry(), QRect(0, 100, 200, 100));

    ks::qt::cell* cell = layout::widgets_in_cells.at(top);
    // Row 0 becomes fixed at 40 while row 1 stays flexible (0), so the bottom widget takes the
    // remaining 200 - 40 = 160.
    cell->resize_row(40, 0);
    // The new layout runs later through the event loop, hence the short wait before checking
    // geometry.
    QTest::qWait(20);
    EXPECT_EQ(l->row_heights, (std::vector<int>{40, 0}));
    EXPECT_EQ(bottom->geometry(), QRect(0, 40, 200, 160));

    // Only the column changes; both end as asked.
    cell->resize_row_column(120, 40, 0);
    QTest::qWait(20);
    // The single column narrows to 120 and the bottom widget keeps its row but now ends at width
    // 120.
    EXPECT_EQ(l->column_widths, (std::vector<int>{120}));
    EXPECT_EQ(l->row_heights, (std::vector<int>{40, 0}));
    EXPECT_EQ(bottom->geometry(), QRect(0, 40, 120, 160));
}

TEST(grid_layout, no_registry_entry_outlives_its_layout_or_widget)
{
    // The parent is held by unique_ptr so the test can destroy it, and the layout with it, partway
    // through.
    auto parent = std::make_unique<QWidget>();
    auto* l = new layout(parent.get(), 2, false);
    // Passing a callable with a push button connects it to the click; clicking then points
    // current_cell at the button's cell (0,0).
    auto* button = l->add(new QPushButton("b"), [] {});
    auto* doomed = l->add(new QWidget);
    auto* kept = l->add(new QWidget);
    l->setGeometry(QRect());
    ASSERT_EQ(l->count(), 3);

    button->click();
    EXPECT_EQ(layout::current_cell, &l->cells.at({0, 0}));

    // A deleted widget leaves its cell empty and the registry.
    delete doomed;
    // Deleting a widget removes its registry entry, clears the cell's held_widget and lowers
    // count() from 3 to 2.
    EXPECT_EQ(layout::widgets_in_cells.count(doomed), 0u);
    EXPECT_EQ(l->cells.at({1, 0}).held_widget, nullptr);
    EXPECT_EQ(l->count(), 2);
    parent->resize(300, 300);
    l->setGeometry(QRect()); // must not touch the deleted widget
    // Worked numbers: wrap 2 in 300 by 300 gives two columns and two rows of 150, so kept, third
    // in order, sits at column 0, row 1, which is (0,150,150,150).
    EXPECT_EQ(kept->geometry(), QRect(0, 150, 150, 150));

    // A widget placed again by another layout belongs to that one's cell.
    QWidget other_parent;
    auto* other = new layout(&other_parent, 1, false);
    other->add(kept);
    // Adding a widget to another layout re-registers it under that layout's cell.
    EXPECT_EQ(layout::widgets_in_cells.at(kept)->owner, other);

    parent.reset(); // deletes the layout first, then the widgets
    // current_cell pointed into the destroyed layout's cells, so it is reset to null.
    EXPECT_EQ(layout::current_cell, nullptr);
    EXPECT_EQ(layout::widgets_in_cells.count(button), 0u);
    // The entry for kept survives because it now belongs to the other layout.
    EXPECT_EQ(layout::widgets_in_cells.at(kept)->owner, other);
}

TEST(grid_layout, push_button_form_points_current_cell_before_the_handler)
{
    QWidget parent;
    auto* l = new layout(&parent, 2, false);
    std::vector<ks::qt::cell*> seen;
    auto* first = l->add(new QPushButton("1"), [&] { seen.push_back(layout::current_cell); });
    // The properties come after the handler here; the second button lands at (1,0) with wrap 2.
    auto* second = l->add(new QPushButton("2"), [&] { seen.push_back(layout::current_cell); }, p::column_span = 1);
    second->click();
    first->click();
    // Clicking in reverse order shows that each handler already sees its own button's cell in
    // current_cell.
    EXPECT_EQ(seen, (std::vector<ks::qt::cell*>{&l->cells.at({1, 0}), &l->cells.at({0, 0})}));
}
