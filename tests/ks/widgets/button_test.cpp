/*
 * Tests the merge_stylesheet helper and the ks::button family. It covers the click highlight,
 * which merges a border into the sheet and ends on a timer, and the painted highlight frame. It
 * also covers the HTML and custom-painted buttons, button_toggle groups shared through a
 * group_type, and the press rules of button_toggle_switch. Table-driven cases use SCOPED_TRACE so
 * each failure names its case.
 */
#include "ks/widgets/button.h"
#include "ks/widgets/merge_stylesheet.h"

#include "support/test_support.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <QPainter>

#include <memory>
#include <string>

TEST(merge_stylesheet, declarations_replace_or_append)
{
    // A key matches only at the start of the sheet or after a blank or a brace, and its value up
    // to the next semicolon, or the end of the sheet, is replaced. Unmatched declarations are
    // appended, each ending in a semicolon. If any given declaration already appears verbatim, the
    // sheet is left unchanged.
    const struct {
        const char* name;
        const char* sheet;
        const char* declarations;
        const char* result;
    } cases[] = {
        {"append new", "border:none;", "margin:1px;", "border:none;margin:1px;"},
        {"missing semicolon is added and the old value replaced", "margin:0;border:2px solid rgb(222,222,222);",
         "border:none", "margin:0;border:none;"},
        {"several at once", "a:1;b:2;", "b:3;c:4;", "a:1;b:3;c:4;"},
        {"a key inside a longer name is not a match", "background-color:red;", "color:blue;",
         "background-color:red;color:blue;"},
        {"a key after a blank or a brace matches", "QPushButton{color:red; margin:1px;}", "margin:2px;color:blue;",
         "QPushButton{color:blue; margin:2px;}"},
        {"a declaration already present stops the whole call", "a:1;b:2;", "a:5;b:2;c:3;", "a:1;b:2;"},
        {"empty does nothing", "a:1;", "", "a:1;"},
        {"last declaration without semicolon in the sheet", "a:1;b:2", "b:3;", "a:1;b:3;"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh widget per case, since merge_stylesheet reads and rewrites the widget's own
        // sheet.
        QWidget widget;
        widget.setStyleSheet(c.sheet);
        ks::merge_stylesheet(&widget, c.declarations);
        EXPECT_EQ(widget.styleSheet(), c.result);
    }
}

TEST(button, click_highlight_lasts_200_ms)
{
    ks::button b("go");
    EXPECT_EQ(b.styleSheet(), "border:none;margin:2px 2px 2px 2px;");
    EXPECT_EQ(b.focusPolicy(), Qt::NoFocus);
    QSignalSpy clicked(&b, &QAbstractButton::clicked);
    QSignalSpy released(&b, &QAbstractButton::released);
    QTest::mouseClick(&b, Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_EQ(released.count(), 1);
    EXPECT_FALSE(b.isDown());
    EXPECT_TRUE(b.highlight);
    // While lit, the 2px border and a zero margin take the place of the no-border, 2px-margin
    // values in the same positions.
    const QString lit = "border:2px solid rgb(222,222,222);margin:0px 0px 0px 0px;";
    EXPECT_EQ(b.styleSheet(), lit);

    // A second click finds the highlight already merged and leaves the sheet alone.
    QTest::mouseClick(&b, Qt::LeftButton);
    EXPECT_EQ(b.styleSheet(), lit);
    EXPECT_TRUE(b.highlight);
    // The timer ends the highlight.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !b.highlight; }, 2000));
    EXPECT_EQ(b.styleSheet(), "border:none;margin:2px 2px 2px 2px;");
}

TEST(button, painted_highlight_frame)
{
    QWidget panel;
    panel.setStyleSheet("background:rgb(47,47,47);");
    panel.resize(40, 40);
    // highlight_rect is checked after setGeometry and is expected inside the 20x20 rect given at
    // construction, not the new 30x30 geometry.
    auto* b = new ks::button(&panel, QRect(0, 0, 20, 20));
    b->setGeometry(0, 0, 30, 30);
    b->setStyleSheet("border:none;background:rgb(10,10,10);");
    EXPECT_EQ(b->highlight_rect, QRect(QPoint(4, 4), QPoint(20, 20)));
    QTest::mouseClick(b, Qt::LeftButton);
    const QImage lit = b->grab().toImage();
    lit.save(test_support::scratch_dir("button") + "/button_highlight.png");
    EXPECT_EQ(QColor(lit.pixel(12, 4)), QColor(222, 222, 222));  // top edge of the frame
    EXPECT_EQ(QColor(lit.pixel(20, 12)), QColor(222, 222, 222)); // right edge
    EXPECT_EQ(QColor(lit.pixel(12, 12)), QColor(10, 10, 10));   // inside
    // deaktivate_highlight ends the highlight at once, without waiting for the timer, so the next
    // grab shows the plain background at the frame's top edge.
    b->deaktivate_highlight();
    EXPECT_EQ(QColor(b->grab().toImage().pixel(12, 4)), QColor(10, 10, 10));
}

TEST(button, html_and_custom)
{
    // button_html renders its HTML into the icon, so icon and icon size are set, and it carries no
    // valid highlight rect.
    ks::button_html html("<b>Hi</b>");
    EXPECT_FALSE(html.icon().isNull());
    EXPECT_GT(html.iconSize().width(), 0);
    EXPECT_FALSE(html.highlight_rect.isValid());

    ks::button_custom custom;
    custom.resize(10, 10);
    custom.custom_paint = [](QPainter& p) { p.fillRect(0, 0, 10, 10, QColor(1, 2, 3)); };
    EXPECT_EQ(QColor(custom.grab().toImage().pixel(5, 5)), QColor(1, 2, 3));
    // A throwing hook is reported, not passed into the event loop.
    custom.custom_paint = [](QPainter&) { throw std::string("paint failed"); };
    // grab() runs the paint synchronously, so an exception escaping the hook would show up here.
    EXPECT_NO_THROW(custom.grab());
}

TEST(button_toggle, groups)
{
    // Checking one member always unchecks the others. exclusive only decides whether the last
    // checked button may itself be unchecked.
    const struct {
        const char* name;
        bool exclusive;
        int first_checked;
        int index;
        bool check;
        std::vector<bool> after;
    } cases[] = {
        {"exclusive: the last checked stays checked", true, 0, 0, false, {true, false, false}},
        {"exclusive: checking another unchecks the first", true, 0, 1, true, {false, true, false}},
        {"plain: the checked one may be unchecked", false, 0, 0, false, {false, false, false}},
        {"plain: checking another still unchecks the first", false, 0, 2, true, {false, false, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::unique_ptr<ks::button_toggle>> buttons;
        // The group is shared through a shared_ptr, and set_group adds each button to it.
        auto group = std::make_shared<ks::button_toggle::group_type>();
        for (int i = 0; i < 3; ++i) {
            buttons.push_back(std::make_unique<ks::button_toggle>());
            buttons.back()->exclusive = c.exclusive;
            buttons.back()->set_group(group);
        }
        buttons[c.first_checked]->setChecked(true);
        buttons[c.index]->setChecked(c.check);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(buttons[i]->isChecked(), c.after[i]) << i;
    }
}

TEST(button_toggle, clicks_keep_an_exclusive_group_and_destroyed_buttons_leave)
{
    auto group = std::make_shared<ks::button_toggle::group_type>();
    ks::button_toggle a, b;
    auto* c = new ks::button_toggle;
    for (ks::button_toggle* t : {&a, &b, c}) {
        t->exclusive = true;
        t->frame_follows_checked = true;
        t->resize(20, 20);
        t->set_group(group);
    }
    a.setChecked(true);
    QTest::mouseClick(&a, Qt::LeftButton); // clicking the checked one cannot uncheck it
    EXPECT_TRUE(a.isChecked());
    QTest::mouseClick(&b, Qt::LeftButton);
    EXPECT_FALSE(a.isChecked());
    EXPECT_TRUE(b.isChecked());
    // With frame_follows_checked, draw_frame moves with the checked state.
    EXPECT_TRUE(b.draw_frame);
    EXPECT_FALSE(a.draw_frame);

    // Deleting a member removes it from the shared group, so the next click only visits live
    // buttons.
    delete c;
    EXPECT_EQ(*group, (ks::button_toggle::group_type{&a, &b}));
    QTest::mouseClick(&a, Qt::LeftButton); // walks the group without the deleted button
    EXPECT_TRUE(a.isChecked());
    EXPECT_FALSE(b.isChecked());
}

TEST(button_toggle, frame_of_the_checked_button)
{
    ks::button_toggle t;
    t.setStyleSheet("border:none;background:rgb(10,10,10);");
    t.resize(30, 20);
    t.frame_follows_checked = true;
    t.setChecked(true);
    const QImage framed = t.grab().toImage();
    framed.save(test_support::scratch_dir("button_toggle") + "/toggle_frame.png");
    EXPECT_EQ(t.frame_rect, QRect(QPoint(1, 1), QPoint(30, 20)));
    // Pixel (15, 1) lies on the top edge of frame_rect and shows the frame colour. (15, 10) lies
    // inside and shows the background.
    EXPECT_EQ(QColor(framed.pixel(15, 1)), QColor(222, 222, 222));
    EXPECT_EQ(QColor(framed.pixel(15, 10)), QColor(10, 10, 10));
    t.setChecked(false);
    EXPECT_EQ(QColor(t.grab().toImage().pixel(15, 1)), QColor(10, 10, 10));
}

TEST(button_toggle_switch, press_rules)
{
    // With toggle_on_press, a left press only ever checks, while a right press toggles. After
    // release and a paint, the sheet's background image names the on or off picture to match.
    const struct {
        const char* name;
        bool checked;
        Qt::MouseButton mouse;
        bool after_press;
    } cases[] = {
        {"left press on a checked switch keeps it", true, Qt::LeftButton, true},
        {"left press on an unchecked switch checks it", false, Qt::LeftButton, true},
        {"right press toggles", true, Qt::RightButton, false},
        {"right press toggles back", false, Qt::RightButton, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ks::button_toggle_switch s(":/gui/off.png", ":/gui/on.png");
        s.resize(20, 20);
        s.toggle_on_press = true;
        s.setChecked(c.checked);
        QTest::mousePress(&s, c.mouse);
        EXPECT_EQ(s.isChecked(), c.after_press);
        QTest::mouseRelease(&s, c.mouse);
        s.grab();
        EXPECT_EQ(s.styleSheet(), QString("QPushButton{background-image:url(")
                                      + (s.isChecked() ? ":/gui/on.png" : ":/gui/off.png")
                                      + ");}QToolTip{border:1px solid "
                                        "rgb(99,99,99);background-image:none;background-color:rgb(47,47,47);}");
    }
}
