/*
 * Tests stylesheet parsing and merging. Text is split into declarations at semicolons and at the
 * first colon. A later name replaces an earlier one, names are written out sorted, and selector
 * blocks follow the flat declarations. Each parsing case also goes through a cell's style_sheet
 * property to show the same result on a real widget.
 */
#include "ks/qt/layout.h"
#include "ks/qt/stylesheet.h"

#include <QWidget>
#include <gtest/gtest.h>

TEST(stylesheet, parse_and_merge_round_trips)
{
    const struct {
        const char* name;
        const char* sheet;
        const char* added;
        const char* result;
    } cases[] = {
        {"later declaration replaces, names sorted", "color:red;", "color:blue;border:none;", "border:none;color:blue;"},
        {"missing semicolon fuses", "color:red", "border:none;", "color:redborder:none;"},
        {"spaces stay in name and value", "", " color : red ;", " color : red ;"},
        {"value keeps later colons", "", "image:url(:/gui/a.png);", "image:url(:/gui/a.png);"},
        {"a block is split like a flat list", "", "QLabel{color:red}", "QLabel{color:red};"},
        {"malformed declarations are dropped", "", "a:;:b;c;;d:e", "d:e;"},
        {"empty", "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The sheet and the addition are joined as plain text first, so "color:red" with no
        // semicolon runs into "border:none;" and becomes one declaration, name color, value
        // "redborder:none".
        EXPECT_EQ(ks::qt::stylesheet(QString(c.sheet) + c.added).get(), c.result);

        // The same through the style_sheet property of a placed widget.
        QWidget widget;
        widget.setStyleSheet(c.sheet);
        ks::qt::cell cell(&widget);
        cell.apply_properties(ks::qt::property::style_sheet = c.added);
        EXPECT_EQ(widget.styleSheet(), c.result);
        delete cell.background_widget;
    }
}

TEST(stylesheet, selectors_write_blocks)
{
    ks::qt::stylesheet sheet("b:2;a:1;");
    sheet.selectors["QLabel"]["color"] = "red";
    // Touching a selector with no declarations writes no block; only QLabel appears in the output.
    sheet.selectors["QFrame"];
    EXPECT_EQ(sheet.get(), "a:1;b:2;QLabel{color:red;}\n");
    QWidget widget;
    sheet.apply(&widget);
    EXPECT_EQ(widget.styleSheet(), "a:1;b:2;QLabel{color:red;}\n");
}
