/*
 * Tests `lfgui::qt_hybrid`, a container that positions each added widget from a `placement_rule`
 * and runs ordered lists of paint and mouse handlers, and the `velquin_hotspot` badge. Placement
 * is checked after `grab()`, because the expected geometry only holds once the container has
 * painted. The flow trace is read from captured standard output. Handler tests register plain,
 * stopping and event callbacks with different `order` values and record the sequence in which they
 * run. The badge is checked by its painted pixels and by whether a release event is accepted.
 */
#include "lfgui/qt_hybrid.h"

#include "support/test_support.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using lfgui::placement_rule;

namespace {

// Gives a fixed size hint of 30 x 10, so the width the flow trace reports does not depend on the
// style.
class hinted : public QWidget {
public:
    QSize sizeHint() const override { return {30, 10}; }
};

} // namespace

TEST(qt_hybrid, placements_in_a_1000_by_600_container)
{
    // Each case fills a default rule and expects one rectangle in a 1000 x 600 container. For
    // example, the centred case gives 0.5 * 1000 - 0.5 * 220 = 390 and 0.5 * 600 - 0.5 * 110 =
    // 245. The right-edge case gives 1000 - 5 - 100 = 895.
    const struct {
        const char* name;
        std::function<void(placement_rule&)> rule;
        QRect geometry;
    } cases[] = {
        {"full width bar", [](placement_rule& r) { r.size_fraction[0] = 1; r.size_offset[1] = 57; }, {0, 0, 1000, 57}},
        {"centred on the middle",
         [](placement_rule& r) {
             // With `size_fraction` left at its default, only the offsets 220 x 110 set the size
             // here.
             r.position_fraction[0] = r.position_fraction[1] = 0.5f;
             r.anchor[0] = r.anchor[1] = -0.5f;
             r.size_offset[0] = 220;
             r.size_offset[1] = 110;
         },
         {390, 245, 220, 110}},
        {"minimum wins", [](placement_rule& r) { r.size_offset[0] = 10; r.size_offset[1] = 10; r.minimum_size_offset[0] = 50; r.minimum_size_fraction[1] = 0.1f; },
         {0, 0, 50, 60}},
        {"a zero maximum is ignored", [](placement_rule& r) { r.size_offset[0] = 300; r.size_offset[1] = 200; },
         {0, 0, 300, 200}},
        {"maximum by offset and by fraction", [](placement_rule& r) { r.size_fraction[0] = r.size_fraction[1] = 1; r.maximum_size_offset[0] = 400; r.maximum_size_fraction[1] = 0.5f; },
         {0, 0, 400, 300}},
        {"anchored at the right edge", [](placement_rule& r) { r.position_fraction[0] = 1; r.position_offset[0] = -5; r.anchor[0] = -1; r.size_offset[0] = 100; r.size_offset[1] = 20; r.position_offset[1] = 7; },
         {895, 7, 100, 20}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh container for each case, so widgets from earlier cases take no part in the
        // placement.
        lfgui::qt_hybrid container;
        container.resize(1000, 600);
        placement_rule rule;
        c.rule(rule);
        QWidget* w = container.add_widget(new QWidget, rule);
        EXPECT_EQ(w->parentWidget(), &container);
        container.grab(); // placement happens when the container paints
        EXPECT_EQ(w->geometry(), c.geometry);
        // The minimum and maximum are both pinned to the placed size, so the widget cannot be
        // resized away from its computed geometry.
        EXPECT_EQ(w->minimumSize(), c.geometry.size());
        EXPECT_EQ(w->maximumSize(), c.geometry.size());
    }
}

TEST(qt_hybrid, follows_its_size_and_traces_the_flow)
{
    lfgui::qt_hybrid container;
    container.resize(200, 100);
    // Half the container's width, 10 high, 5 from the left, first in the flow.
    placement_rule half;
    half.size_fraction[0] = 0.5f;
    half.size_offset[1] = 10;
    half.position_offset[0] = 5;
    half.flow_index = 0;
    // A fixed 20 x 10 widget, second in the flow, 7 past the point where the first one ends.
    placement_rule next;
    next.size_offset[0] = 20;
    next.size_offset[1] = 10;
    next.position_offset[0] = 7;
    next.flow_index = 1;
    QWidget* a = container.add_widget(new hinted, half);
    container.add_widget(new hinted, next);
    testing::internal::CaptureStdout();
    container.grab();
    // The second x, 42, equals 5 + 30 + 7: the first widget's offset, its hinted width and the
    // second widget's offset. Each line prints 30 as the second value.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "DEB 5 30\nDEB 42 30\n");
    EXPECT_EQ(a->width(), 100);
    // Placement is recomputed on the next paint, so 0.5 of the new 400 width gives 200.
    container.resize(400, 100);
    testing::internal::CaptureStdout();
    container.grab();
    // Ends the capture that was started above; the output is not checked.
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(a->width(), 200);
}

TEST(qt_hybrid, handler_order_and_stop)
{
    lfgui::qt_hybrid container;
    container.resize(50, 50);
    std::vector<std::string> calls;
    using paint_handler = lfgui::handler<QPainter&>;
    // Order 5 places this handler after the two `on_paint` handlers, even though it was added
    // before them.
    paint_handler late;
    late.order = 5;
    late.plain = [&] { calls.push_back("late"); };
    // The `plain` callback takes no painter, yet it is still run from the paint list.
    lfgui::qt_hybrid::add_handler(container.paint_handlers, late);
    container.on_paint([&](QPainter&) { calls.push_back("first"); });
    container.on_paint([&](QPainter&) { calls.push_back("second"); });
    container.grab();
    // `on_paint` handlers run in the sequence they were added, ahead of order 5.
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second", "late"}));

    paint_handler stopper;
    // Order 3 falls between the `on_paint` handlers and `late`.
    stopper.order = 3;
    stopper.stopping = [&](QPainter&, bool& stop) {
        calls.push_back("stop");
        stop = true;
    };
    // When `stopping` is set, the expectation below shows that `plain` is not called.
    stopper.plain = [&] { calls.push_back("never: the stopping callback comes first"); };
    lfgui::qt_hybrid::add_handler(container.paint_handlers, stopper);
    calls.clear();
    container.grab();
    // Setting `stop` ends dispatch, so `late` is not reached.
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second", "stop"}));

    // Mouse lists are dispatched the same way, with the event.
    lfgui::handler<QMouseEvent*> press;
    QPoint pressed_at;
    // `event` callbacks receive the event itself; this one keeps its position in container
    // coordinates.
    press.event = [&](QMouseEvent* e) { pressed_at = e->pos(); };
    lfgui::qt_hybrid::add_handler(container.press_handlers, press);
    QTest::mousePress(&container, Qt::LeftButton, Qt::NoModifier, QPoint(12, 13));
    EXPECT_EQ(pressed_at, QPoint(12, 13));
}

TEST(velquin_hotspot, badge_and_release)
{
    QWidget panel;
    // A dark grey background, so the border, the box and the digit can each be told apart from it
    // by colour.
    panel.setStyleSheet("background:rgb(47,47,47);");
    panel.resize(40, 30);
    auto* badge = new lfgui::velquin_hotspot(&panel);
    badge->setGeometry(0, 0, 40, 30);
    badge->number = 7;
    const QImage image = panel.grab().toImage();
    // Writes the rendered badge into a freshly emptied scratch folder so it can be inspected.
    image.save(test_support::scratch_dir("velquin_hotspot") + "/hotspot_7.png");
    // Pixel (1, 15) lies on the left border and (8, 5) inside the box.
    EXPECT_EQ(QColor(image.pixel(1, 15)), QColor(99, 99, 99)); // grey border
    EXPECT_EQ(QColor(image.pixel(8, 5)), QColor(36, 36, 36));  // dark box
    int white = 0;
    // Counts bright pixels in the central 16 x 20 region where the number is drawn.
    for (int y = 5; y < 25; ++y)
        for (int x = 12; x < 28; ++x)
            white += qRed(image.pixel(x, y)) > 200;
    EXPECT_GT(white, 5); // the digit in the middle

    badge->selected = true;
    // Being selected turns the border white on the next grab.
    EXPECT_EQ(QColor(panel.grab().toImage().pixel(1, 15)), QColor(255, 255, 255));

    const struct {
        const char* name;
        bool answer;
    } cases[] = {{"accepted", true}, {"ignored", false}};
    // The callback's return value alone decides whether the release event ends up accepted.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int calls = 0;
        badge->on_release = [&] {
            ++calls;
            return c.answer;
        };
        // A left-button release at (5, 5), with no buttons still held after it.
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(badge, &release);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(release.isAccepted(), c.answer);
    }
}
