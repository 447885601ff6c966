/*
 * Exercises checkbox, lineedit, combobox, spinbox, fader and button_combobox. It checks the style
 * sheets a checkbox builds from its init arguments and the picture box of a flat checkbox. It
 * checks which controls let a mouse wheel scroll the surrounding QScrollArea, and that a click
 * into a combobox line edit selects all its text. It also checks how a button_combobox opens,
 * closes, paints and is destroyed together with its popup panel.
 */
#include "ks/widgets/button_combobox.h"
#include "ks/widgets/checkbox.h"
#include "ks/widgets/combobox.h"
#include "ks/widgets/fader.h"
#include "ks/widgets/spinbox.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpontaneKeyEvent>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// %1 and %2 are filled in by base() with plain replace, not QString::arg.
const QString base_rule = QStringLiteral(
    "QCheckBox{spacing:%1px;color:rgb(%2);background:transparent;margin: 2px 0px 2px 2px;}QToolTip{border:1px solid "
    "rgb(99,99,99);background-image:none;background-color:rgb(47,47,47);}");
// The four indicator rules a checkbox gets when no colour or pictures are given.
const QString default_indicator = QStringLiteral(
    "QCheckBox::indicator:enabled:unchecked{image:url(:/gui/checkbox/unchecked.png);}QCheckBox::indicator:enabled:"
    "checked{image:url(:/gui/checkbox/checked.png);}QCheckBox::indicator:!enabled:unchecked{image:url(:/gui/checkbox/"
    "disabled_unchecked.png);}QCheckBox::indicator:!enabled:checked{image:url(:/gui/checkbox/disabled_checked.png);}");

QString base(int spacing, const char* rgb)
{
    return QString(base_rule).replace("%1", QString::number(spacing)).replace("%2", rgb);
}

TEST(checkbox, sheets)
{
    struct sheet_case {
        const char* name;
        std::function<void(ks::checkbox&)> init;
        QString expected;
    };
    // An opaque colour with no pictures draws a colour square. The unchecked 1px border around
    // 14px and the checked 3px border around 10px both come to 16 pixels, so the square keeps its
    // size. With a transparent colour, the first picture replaces only the checked images, and a
    // second picture replaces the unchecked ones.
    const sheet_case cases[] = {
        {"default", [](ks::checkbox&) {}, base(4, "198,213,210") + default_indicator},
        {"colour square",
         [](ks::checkbox& b) { b.init(6, QColor(255, 0, 0, 255), "", "", QColor(10, 20, 30)); },
         base(6, "10,20,30") +
             "QCheckBox::indicator:unchecked{background-color:rgba(255,0,0,255);border:1px solid "
             "rgb(99,99,99);width:14px;height:14px;}QCheckBox::indicator:checked{background-color:rgba(255,0,0,255);"
             "border:3px solid rgb(255,255,255);width:10px;height:10px;}"},
        {"checked picture",
         [](ks::checkbox& b) { b.init(4, QColor(0, 0, 0, 0), ":/a.png", "", QColor(1, 2, 3)); },
         base(4, "1,2,3") +
             "QCheckBox::indicator:enabled:unchecked{image:url(:/gui/checkbox/unchecked.png);}QCheckBox::indicator:"
             "enabled:checked{image:url(:/a.png);border:3px solid "
             "rgb(255,255,255);width:10px;height:10px;}QCheckBox::indicator:!enabled:unchecked{image:url(:/gui/"
             "checkbox/disabled_unchecked.png);}QCheckBox::indicator:!enabled:checked{image:url(:/a.png);border:3px "
             "solid rgb(255,255,255);width:10px;height:10px;}"},
        {"two pictures",
         [](ks::checkbox& b) { b.init(4, QColor(0, 0, 0, 0), ":/a.png", ":/b.png", QColor(1, 2, 3)); },
         base(4, "1,2,3") +
             "QCheckBox::indicator:enabled:unchecked{image:url(:/b.png);border:1px solid "
             "rgb(99,99,99);width:14px;height:14px;}QCheckBox::indicator:enabled:checked{image:url(:/a.png);border:3px "
             "solid rgb(255,255,255);width:10px;height:10px;}QCheckBox::indicator:!enabled:unchecked{image:url(:/b.png);"
             "border:1px solid rgb(99,99,99);width:14px;height:14px;}QCheckBox::indicator:!enabled:checked{image:url(:/"
             "a.png);border:3px solid rgb(255,255,255);width:10px;height:10px;}"},
    };
    for (const sheet_case& c : cases) {
        // The third constructor argument starts the box checked. init runs afterwards, so the
        // sheet it builds replaces the default one.
        ks::checkbox b("x", nullptr, true);
        EXPECT_TRUE(b.isChecked());
        c.init(b);
        EXPECT_EQ(b.styleSheet().toStdString(), c.expected.toStdString()) << c.name;
    }

    ks::lineedit edit;
    edit.border_color = QColor(255, 12, 0);
    edit.update_style();
    // Only the border colour of the enabled state follows border_color; the disabled rule keeps
    // its own grey.
    EXPECT_TRUE(edit.styleSheet().contains("border: 1px solid rgb(255,12,0);"));
    EXPECT_TRUE(edit.styleSheet().contains("ks--lineedit:disabled{    border: 1px solid rgb(75,75,75);"));
}

TEST(checkbox, flat_picture_box)
{
    struct picture_case {
        const char* name;
        QSize image;
        QRect expected;
    };
    // In a 20-high box, pictures are scaled to a height of 14 and placed (20 - 14) / 2 = 3 down. A
    // 32x16 picture keeps its ratio as 28x14. Without a checked picture the rect is null.
    const picture_case cases[] = {
        {"square", {16, 16}, {0, 3, 14, 14}},
        {"wide", {32, 16}, {0, 3, 28, 14}},
        {"very wide", {100000, 10}, {0, 10, 9999, 0}},
        {"no checked image", {0, 0}, QRect()},
    };
    for (const picture_case& c : cases) {
        ks::checkbox_flat b("x");
        b.setFixedHeight(20);
        if (!c.image.isEmpty()) {
            b.image_checked = QImage(c.image, QImage::Format_ARGB32);
            b.image_checked.fill(Qt::red);
        }
        // The unchecked picture is always a green 16x16, so the pixel checks can tell it from the
        // red checked one.
        b.image_unchecked = QImage(16, 16, QImage::Format_ARGB32);
        b.image_unchecked.fill(Qt::green);
        EXPECT_EQ(b.picture_rect(), c.expected) << c.name;
        // painting a box without a checked picture draws nothing of its own, and does not fail
        QImage grab = b.grab().toImage();
        EXPECT_FALSE(grab.isNull()) << c.name;
        // (7, 10) lies inside the 14x14 box at (0, 3) for the square case.
        if (c.image == QSize(16, 16)) {
            EXPECT_EQ(QColor(grab.pixel(7, 10)), QColor(Qt::green)) << c.name << ": unchecked picture";
            b.setChecked(true);
            EXPECT_EQ(QColor(b.grab().toImage().pixel(7, 10)), QColor(Qt::red)) << c.name << ": checked picture";
        }
        if (c.image.isEmpty()) {
            EXPECT_NE(QColor(grab.pixel(7, 10)), QColor(Qt::green)) << c.name;
        }
    }
}

void wheel(QWidget* w, int steps)
{
    const QPoint pos(w->width() / 2, w->height() / 2);
    // One notch is an angleDelta of 120; the negative sign turns the wheel downward.
    QWheelEvent event(pos, w->mapToGlobal(pos), QPoint(), QPoint(0, -120 * steps), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    // as from the mouse: only such events travel up to the scroll area when a control ignores them
    QSpontaneKeyEvent::setSpontaneous(&event);
    // notify delivers the event synchronously, so its effect can be read right after wheel()
    // returns.
    qApp->notify(w, &event);
}

TEST(controls, wheel_inside_a_scroll_area)
{
    struct wheel_case {
        const char* name;
        std::function<QWidget*()> make;
        std::function<double(QWidget*)> value;
        bool area_scrolls;
        bool value_changes;
    };
    // area_scrolls tells whether the wheel reaches the scroll area, and value_changes whether the
    // control itself uses it. The fader and the ignoring combo box do neither, the spin box passes
    // the wheel on without changing, and the combo box built with false changes its index.
    const wheel_case cases[] = {
        {"fader", [] { return new ks::fader_long_round(false, "Hi-Color: %1%", 2, 0, 400, 100, 0, 0, 0); },
         [](QWidget* w) { return double(static_cast<ks::fader*>(w)->value()); }, false, false},
        {"combo box ignoring the wheel",
         [] {
             auto* box = new ks::combobox(true);
             box->addItems({"one", "two", "three"});
             return box;
         },
         [](QWidget* w) { return double(static_cast<ks::combobox*>(w)->currentIndex()); }, false, false},
        {"spin box",
         [] {
             auto* box = new ks::spinbox_double();
             box->setRange(0, 100);
             box->setValue(50);
             return box;
         },
         [](QWidget* w) { return static_cast<ks::spinbox_double*>(w)->value(); }, true, false},
        {"combo box taking the wheel",
         [] {
             auto* box = new ks::combobox(false);
             box->addItems({"one", "two", "three"});
             return box;
         },
         [](QWidget* w) { return double(static_cast<ks::combobox*>(w)->currentIndex()); }, false, true},
    };
    for (const wheel_case& c : cases) {
        QScrollArea area;
        area.resize(300, 200);
        auto* content = new QWidget;
        auto* layout = new QVBoxLayout(content);
        QWidget* control = c.make();
        layout->addWidget(control);
        // The spacing makes the content far taller than the 200-high area, leaving room to scroll.
        layout->addSpacing(1000);
        area.setWidget(content);
        area.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&area)) << c.name;
        // Starting at the top means any positive value proves the wheel scrolled the area.
        area.verticalScrollBar()->setValue(0);
        const double before = c.value(control);
        wheel(control, 1);
        const bool scrolled = area.verticalScrollBar()->value() > 0;
        EXPECT_EQ(scrolled, c.area_scrolls) << c.name;
        EXPECT_EQ(c.value(control) != before, c.value_changes) << c.name;
    }
}

TEST(controls, click_into_combobox_lineedit_selects_all)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* other = new QLineEdit("other");
    auto* edit = new ks::combobox_lineedit;
    edit->setText("1920 x 1080");
    layout->addWidget(other);
    layout->addWidget(edit);
    window.show();
    // The window is made active and focus starts in the other edit, so the click itself must bring
    // focus into the combobox edit.
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    other->setFocus();
    QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, QPoint(5, edit->height() / 2));
    EXPECT_TRUE(edit->hasFocus());
    // QTRY_COMPARE keeps running the event loop, allowing the selection to arrive after the click
    // has returned.
    QTRY_COMPARE(edit->selectedText(), QString("1920 x 1080"));
}

// Owns the window through a unique_ptr. The box is a child of that window and also gets it as its
// panel's window. 300 and 80 become the panel size.
struct combobox_window {
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    ks::button_combobox* box = nullptr;

    combobox_window()
    {
        window->resize(400, 300);
        box = new ks::button_combobox("", 300, 80, window.get(), window.get());
        box->setGeometry(50, 20, 40, 40);
        box->panel->layout->addWidget(new QLabel("Load file..."));
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
};

TEST(button_combobox, clicks_open_and_close_the_panel_below_the_box)
{
    combobox_window w;
    int clicks = 0;
    QObject::connect(w.box, &ks::button_combobox::clicked, [&] { ++clicks; });
    ASSERT_TRUE(w.box->panel);
    EXPECT_TRUE(w.box->panel->isHidden());
    EXPECT_EQ(w.box->panel->size(), QSize(300, 80));
    QTest::mouseClick(w.box, Qt::LeftButton);
    EXPECT_TRUE(w.box->panel->isVisible());
    // The panel opens at the box's left edge, on its bottom row: 20 + 40 - 1 = 59.
    EXPECT_EQ(w.box->panel->pos(), QPoint(50, 59));
    QTest::mouseClick(w.box, Qt::LeftButton);
    EXPECT_TRUE(w.box->panel->isHidden());
    EXPECT_EQ(clicks, 2);

    // skip_next_popup swallows one click, which only clears the flag; the following click opens
    // the panel.
    w.box->skip_next_popup = true;
    QTest::mouseClick(w.box, Qt::LeftButton);
    EXPECT_FALSE(w.box->skip_next_popup);
    EXPECT_TRUE(w.box->panel->isHidden()) << "the first click only clears the flag";
    QTest::mouseClick(w.box, Qt::LeftButton);
    EXPECT_TRUE(w.box->panel->isVisible());
}

TEST(button_combobox, box_and_panel_window_die_in_either_order)
{
    {
        combobox_window w;
        // QPointer turns null once the watched widget is deleted, which shows what each deletion
        // took along.
        QPointer<QWidget> panel = w.box->panel.data();
        delete w.box;
        EXPECT_TRUE(panel.isNull()) << "the box takes its panel along";
    }
    {
        combobox_window w;
        QPointer<ks::button_combobox> box = w.box;
        // Destroying the window deletes its child box as well.
        w.window.reset();
        EXPECT_TRUE(box.isNull());
    }
    {
        // the panel's window is not the box's: the window goes first, then the box
        auto panel_window = std::make_unique<QWidget>();
        // This box has no parent, and its panel lives in a separate window.
        auto box = std::make_unique<ks::button_combobox>("", 100, 50, panel_window.get());
        QTest::mouseClick(box.get(), Qt::LeftButton);
        panel_window.reset();
        // Once the panel's window is gone, the box's panel pointer is null. The click that follows
        // runs with no panel before the box is destroyed.
        EXPECT_TRUE(box->panel.isNull());
        QTest::mouseClick(box.get(), Qt::LeftButton);
        box.reset();
    }
}

TEST(button_combobox, owner_paints_the_box)
{
    combobox_window w;
    // custom_paint paints the box face, and the grab shows what it drew.
    w.box->custom_paint = [](QPainter& p) { p.fillRect(0, 0, 10, 10, Qt::red); };
    QImage grab = w.box->grab().toImage();
    EXPECT_EQ(QColor(grab.pixel(5, 5)), QColor(Qt::red));
}

} // namespace
