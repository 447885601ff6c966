/*
 * Tests the property objects that configure cells. Ids follow declaration order, and every new
 * property object, copies included, gets a fresh id. Comma and make_property_vector flatten
 * properties and lists into ordered vectors of pointers. List-valued properties pad or trim to a
 * fixed length, and cell::apply_properties maps each property onto cell fields or the held widget.
 * Vectors hold pointers to the shared global property objects, so assigning a value changes that
 * object for every vector that points at it.
 */
#include "ks/qt/layout.h"
#include "ks/qt/properties.h"

#include <QWidget>
#include <gtest/gtest.h>

namespace p = ks::qt::property;

TEST(property_list, ids_follow_the_declaration_order)
{
    const ks::property* in_order[] = {
        &p::margin, &p::margin_top, &p::margin_bottom, &p::margin_left, &p::margin_right, &p::padding,
        &p::padding_top, &p::padding_bottom, &p::padding_left, &p::padding_right, &p::width, &p::height,
        &p::size, &p::style_sheet, &p::background_style_sheet, &p::background_disable, &p::row_height,
        &p::row_span, &p::column_span, &p::column_width, &p::hide, &p::disable, &p::cell_column_width,
        &p::newline, &p::offset_x, &p::offset_y, &p::offset, &p::widget_size,
        &p::widget_size_as_cell_column_width};
    // Starts at 1 so each entry is compared with the one before it; every id must be exactly one
    // higher.
    for (size_t i = 1; i < std::size(in_order); ++i)
        EXPECT_EQ(in_order[i]->id, in_order[i - 1]->id + 1) << i;

    // A new property, a copy included, never shares an id.
    ks::property_type<void, 1> fresh;
    ks::property_type<void, 1> copy(p::hide);
    // A newly made property gets an id above the last declared one.
    EXPECT_GT(fresh.id, p::widget_size_as_cell_column_width.id);
    EXPECT_NE(copy.id, p::hide.id);
    const ks::property* entry = &p::hide;
    // Comparing a pointer with a property goes by identity: the copy of hide has its own id and
    // does not match.
    EXPECT_TRUE(entry == p::hide);
    EXPECT_FALSE(entry == p::disable);
    EXPECT_FALSE(entry == copy);
}

TEST(property_list, lists_keep_the_order_written)
{
    // Assigned properties, bare properties and parenthesised lists flatten into one vector in the
    // order written.
    ks::property_vector joined = ((p::margin_top = 5), p::hide, (p::row_span = 2, p::disable));
    EXPECT_EQ(joined, (ks::property_vector{&p::margin_top, &p::hide, &p::row_span, &p::disable}));

    // property , list puts the property after the list's entries.
    ks::property_vector after = (p::newline, ks::property_vector{&p::hide, &p::disable});
    EXPECT_EQ(after, (ks::property_vector{&p::hide, &p::disable, &p::newline}));

    ks::property_vector made = ks::make_property_vector(p::hide, ks::property_vector{&p::disable, &p::newline},
                                                        p::width = 3);
    EXPECT_EQ(made, (ks::property_vector{&p::hide, &p::disable, &p::newline, &p::width}));
    EXPECT_TRUE(ks::make_property_vector().empty());

    // Both entries point at the one object, so both read the value written last.
    ks::property_vector twice = ((p::width = 4), (p::width = 9));
    ASSERT_EQ(twice.size(), 2u);
    using int_property = ks::property_type<int, 1>;
    // Cast back to the concrete int type to read the stored value, which both entries share.
    EXPECT_EQ(static_cast<int_property*>(twice[0])->value, 9);
}

TEST(property_list, list_values_pad_with_their_last_value)
{
    const struct {
        const char* name;
        std::vector<int> given;
        std::vector<int> held;
    } cases[] = {
        {"four", {10, 10, 15, 10}, {10, 10, 15, 10}},
        {"one", {5}, {5, 5, 5, 5}},
        {"two", {1, 2}, {1, 2, 2, 2}},
        {"too many", {1, 2, 3, 4, 5}, {1, 2, 3, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Padding holds four values: a shorter list is filled with its last value, and a longer
        // one is cut after four.
        p::padding = c.given;
        EXPECT_EQ(p::padding.value, c.held);
    }
    p::offset = 7;
    // Offset holds two values, so one scalar fills both.
    EXPECT_EQ(p::offset.value, (std::vector<int>{7, 7}));
}

TEST(property_list, applying_to_a_cell)
{
    using ks::qt::cell;
    // Margin and padding arrays are in the cell's own order, left, right, top, bottom; for example
    // margin {10,10,15,10} given top, right, bottom, left becomes {10,10,10,15}.
    struct expected {
        float margins[4];
        float paddings[4];
        float content_width, content_height;
        int row_span, column_span, offset_x, offset_y, cell_column_width;
        bool newline;
    };
    const struct {
        const char* name;
        std::function<ks::property_vector()> list;
        expected cell_fields;
    } cases[] = {
        {"empty list keeps the defaults", [] { return ks::make_property_vector(); },
         {{-1, -1, -1, -1}, {0, 0, 0, 0}, -1, -1, 1, 1, 0, 0, 0, false}},
        {"margin is top, right, bottom, left", [] { return p::margin = {10, 10, 15, 10}; },
         {{10, 10, 10, 15}, {0, 0, 0, 0}, -1, -1, 1, 1, 0, 0, 0, false}},
        {"margin of one value", [] { return p::margin = {6}; },
         {{6, 6, 6, 6}, {0, 0, 0, 0}, -1, -1, 1, 1, 0, 0, 0, false}},
        {"padding order and a later side wins", [] { return ((p::padding = {1, 2, 3, 4}), (p::padding_left = 9)); },
         {{-1, -1, -1, -1}, {9, 2, 1, 3}, -1, -1, 1, 1, 0, 0, 0, false}},
        {"single margins", [] { return ((p::margin_left = 1), (p::margin_right = 2), (p::margin_top = 3), (p::margin_bottom = 4)); },
         {{1, 2, 3, 4}, {0, 0, 0, 0}, -1, -1, 1, 1, 0, 0, 0, false}},
        {"sizes spans offsets newline", [] { return ((p::size = {30, 40}), (p::row_span = 2), (p::column_span = 3), (p::offset = {5, 6}), (p::offset_y = 8), (p::cell_column_width = 11), p::newline); },
         {{-1, -1, -1, -1}, {0, 0, 0, 0}, 30, 40, 2, 3, 5, 8, 11, true}},
        {"width and height", [] { return ((p::width = 12), (p::height = 13)); },
         {{-1, -1, -1, -1}, {0, 0, 0, 0}, 12, 13, 1, 1, 0, 0, 0, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A cell without a widget still gets a background widget, which the test deletes itself
        // after each case.
        cell plain;
        plain.apply_properties(c.list());
        const expected& e = c.cell_fields;
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(plain.margins[i], e.margins[i]) << i;
            EXPECT_EQ(plain.paddings[i], e.paddings[i]) << i;
        }
        EXPECT_EQ(plain.content_width, e.content_width);
        EXPECT_EQ(plain.content_height, e.content_height);
        EXPECT_EQ(plain.row_span, e.row_span);
        EXPECT_EQ(plain.column_span, e.column_span);
        EXPECT_EQ(plain.offset_x, e.offset_x);
        EXPECT_EQ(plain.offset_y, e.offset_y);
        EXPECT_EQ(plain.cell_column_width, e.cell_column_width);
        EXPECT_EQ(plain.newline, e.newline);
        delete plain.background_widget;
    }
}

TEST(property_list, widget_properties)
{
    QWidget parent;
    auto* w = new QWidget(&parent);
    w->resize(33, 22);
    w->setStyleSheet("color:red;");
    ks::qt::cell c(w);
    // The widget's sheet is merged: color is replaced and declarations come out sorted by name.
    // The background sheet is appended as is, so the two background_disable entries repeat their
    // declarations before margin:1px.
    c.apply_properties(p::hide, p::disable, (p::style_sheet = "color:blue;border:none;"), p::background_disable,
                       p::background_disable, (p::background_style_sheet = "margin:1px;"),
                       p::widget_size_as_cell_column_width);
    EXPECT_TRUE(w->isHidden());
    EXPECT_FALSE(w->isEnabled());
    EXPECT_EQ(w->styleSheet(), "border:none;color:blue;");
    EXPECT_EQ(c.background()->styleSheet(),
              "background-color:none;background-image:none;background-color:none;background-image:none;margin:1px;");
    // widget_size_as_cell_column_width copies the widget's current 33 by 22 into the content size
    // and uses its width, 33, as the cell column width.
    EXPECT_EQ(c.content_width, 33);
    EXPECT_EQ(c.content_height, 22);
    EXPECT_EQ(c.cell_column_width, 33);
    c.apply_properties(p::size = {50, 60});
    // A size property pins both the minimum and the maximum size of the held widget.
    EXPECT_EQ(w->minimumSize(), QSize(50, 60));
    EXPECT_EQ(w->maximumSize(), QSize(50, 60));

    // Without a widget only the cell's own fields change.
    ks::qt::cell empty;
    // Without a widget, hide, disable and the style sheet have nothing to act on, yet size still
    // sets the content size.
    empty.apply_properties(p::hide, p::disable, (p::size = {7, 8}), (p::style_sheet = "color:blue;"));
    EXPECT_EQ(empty.content_width, 7);
    EXPECT_EQ(empty.content_height, 8);
    EXPECT_EQ(empty.held_widget, nullptr);
    delete c.background_widget;
    delete empty.background_widget;
}
