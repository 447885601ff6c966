/*
 * Tests the widgets that hold small pictures and labels by grabbing them and by sending real mouse
 * clicks. painted_rect finds where one exact colour landed in a grab. The thumbnail test uses it
 * to check how a preview image is fitted into the tile. The label test uses it to check where a
 * paint function drew. Other tests click widget_box_scrollable to check the order in which its
 * mouse-press hooks run. One checks the order in which that box packs added widgets.
 */
#include "widget_test_support.h"

#include "ks/widgets/clickable_label.h"
#include "ks/widgets/label.h"
#include "ks/widgets/widget_box_scrollable.h"
#include "ks/widgets/widget_thumbnail.h"

#include <QBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace widget_test;

namespace {

// The bounding box of the pixels of one colour.
QRect painted_rect(const QImage& image, QRgb colour)
{
    // The box starts null. Uniting with a null rectangle yields the other one, so a colour that
    // never appears returns a null box of size 0x0, as the null case expects.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == colour)
                box |= QRect(x, y, 1, 1);
    return box;
}

TEST(widget_thumbnail, preview_is_fitted_into_the_middle_label)
{
    // Each preview is expected to fit the 112x80 image area with its aspect ratio kept. Wide:
    // 224x149 halves to 112x74.5, and the expected 74 shows the fraction is dropped. Tall: 160
    // high is scaled by 0.5 to 60x80.
    const struct {
        const char* name;
        QSize preview;
        QSize drawn;
    } cases[] = {
        {"wide", {224, 149}, {112, 74}},
        {"tall", {120, 160}, {60, 80}},
        {"exact", {112, 80}, {112, 80}},
        {"null", {0, 0}, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Tall enough for the two caption lines and an image area of 112 x 80.
        const int captions = ks::label().sizeHint().height() * 2;
        ks::widget_thumbnail tile(120, 88 + captions);
        tile.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&tile));
        ASSERT_EQ(tile.label_image->size(), QSize(112, 80));
        // An empty preview leaves the image unset, so nothing red is drawn.
        if (!c.preview.isEmpty())
            tile.image = solid_image(c.preview.width(), c.preview.height(), qRgb(220, 20, 20));
        const QImage g = save_grab(tile.grab(), QString("thumbnail_") + c.name);
        const QRect drawn = painted_rect(g, qRgb(220, 20, 20));
        EXPECT_EQ(drawn.size(), c.drawn);
        // The leftover space is split on both sides, e.g. 80 - 74 = 6 gives 3 above and 3 below.
        // The 1 px tolerance allows for an odd split.
        if (!drawn.isEmpty()) {
            const QRect area(tile.label_image->mapTo(&tile, QPoint(0, 0)), tile.label_image->size());
            EXPECT_LE(std::abs(drawn.center().x() - area.center().x()), 1);
            EXPECT_LE(std::abs(drawn.center().y() - area.center().y()), 1);
        }
    }
}

// Records the presses that travel up to it.
struct press_counter : QWidget {
    int presses = 0;
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

TEST(widget_box_scrollable, clicks_travel_to_the_parent_unless_a_hook_takes_them)
{
    press_counter parent;
    QVBoxLayout* layout = new QVBoxLayout(&parent);
    ks::widget_box_scrollable* box = new ks::widget_box_scrollable(true);
    layout->addWidget(box);
    parent.resize(300, 150);
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));

    // With no hooks, the press is expected to reach the parent.
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(0, 0));
    EXPECT_EQ(parent.presses, 1);

    int seen = 0;
    // A record with only its second callable set. Once it runs, the test expects the press to stop
    // at the box.
    box->mouse_press_hooks.push_back({nullptr, [&](QMouseEvent*) { ++seen; }, nullptr});
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(0, 0));
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(parent.presses, 1);

    // A record that marks the event handled ends the walk.
    int later = 0;
    // Put at the front so it runs first. Its handled flag must stop both the earlier hook and the
    // one appended next.
    box->mouse_press_hooks.insert(box->mouse_press_hooks.begin(),
                                  {[](QMouseEvent*, bool& handled) { handled = true; }, nullptr, nullptr});
    box->mouse_press_hooks.push_back({nullptr, nullptr, [&] { ++later; }});
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(0, 0));
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(later, 0);
}

TEST(widget_box_scrollable, widgets_are_packed_in_adding_order_before_the_stretch)
{
    ks::widget_box_scrollable box(true);
    QWidget a, b;
    box.add_widget(&a);
    box.add_widget(&b);
    // Two widgets plus one trailing stretch, with items listing the widgets in the order they were
    // added.
    ASSERT_EQ(box.content_layout->count(), 3);
    EXPECT_EQ(box.content_layout->itemAt(0)->widget(), &a);
    EXPECT_EQ(box.content_layout->itemAt(1)->widget(), &b);
    EXPECT_NE(box.content_layout->itemAt(2)->spacerItem(), nullptr);
    EXPECT_EQ(box.items, (std::vector<QWidget*>{&a, &b}));
    EXPECT_EQ(box.scroll_area->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    // Takes the stack widgets back out of the box's layout and parent before they go out of scope.
    box.content_layout->removeWidget(&a);
    box.content_layout->removeWidget(&b);
    a.setParent(nullptr);
    b.setParent(nullptr);
}

TEST(labels, paint_function_replaces_the_label_and_only_a_left_press_clicks)
{
    ks::label plain("Text");
    plain.resize(60, 20);
    plain.paint_function = [](QPainter& p) { p.fillRect(QRect(0, 0, 10, 10), QColor(0, 0, 255)); };
    const QImage g = save_grab(plain.grab(), "label_paint_function");
    // The blue square is expected exactly where paint_function filled it.
    EXPECT_EQ(painted_rect(g, qRgb(0, 0, 255)), QRect(0, 0, 10, 10));

    // A left press is expected to emit clicked in both modes. Only the cursor and the underline on
    // hover depend on the flag.
    for (bool clickable : {true, false}) {
        SCOPED_TRACE(clickable ? "clickable" : "plain");
        ks::clickable_label link("Link", clickable);
        QSignalSpy spy(&link, &ks::clickable_label::clicked);
        QTest::mouseClick(&link, Qt::RightButton);
        EXPECT_EQ(spy.count(), 0);
        QTest::mouseClick(&link, Qt::LeftButton);
        EXPECT_EQ(spy.count(), 1);
        EXPECT_EQ(link.cursor().shape(), clickable ? Qt::PointingHandCursor : Qt::ArrowCursor);
        // A synthetic Enter stands for the pointer arriving, with no real mouse move needed.
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(&link, &enter);
        EXPECT_EQ(link.styleSheet().contains("underline"), clickable);
    }
}

} // namespace
