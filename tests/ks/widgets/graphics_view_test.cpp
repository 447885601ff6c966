/*
 * Tests graphics_view through a shown view_widget holding a large green image. The cases cover
 * wheel zoom factors and limits, the Space key's wheel and pan hooks, colour sampling, click
 * detection, loupe placement, background modes and exceptions thrown from hooks. spacebar_pressed
 * is a shared flag reached through a static function, so the fixture clears it before and after
 * every test to keep one test's key state out of the next. Events go straight to the viewport with
 * sendEvent and take effect before the call returns.
 */
#include "widget_test_support.h"

#include "ks/widgets/graphics_view.h"
#include "ks/widgets/scene_image.h"
#include "ks/widgets/view_widget.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>

using namespace widget_test;

namespace {

struct shown_view : ::testing::Test {
    ks::view_widget widget{nullptr, false};
    QImage image = solid_image(2000, 1500, qRgb(10, 200, 30));
    // Must stay declared after widget, whose view it reads during construction.
    ks::graphics_view* view = widget.view;

    void SetUp() override
    {
        ks::graphics_view::spacebar_pressed() = false;
        widget.resize(400, 300);
        widget.set_image(&image, false);
        widget.fit_image(false);
        widget.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
        // Centring on the image middle gives every test scrollable room on all sides.
        view->centerOn(1000, 750);
    }
    void TearDown() override { ks::graphics_view::spacebar_pressed() = false; }

    void wheel(QPoint at, int delta)
    {
        QWheelEvent e(QPointF(at), QPointF(view->viewport()->mapToGlobal(at)), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view->viewport(), &e);
    }
    void move(QPoint at, Qt::MouseButtons buttons = Qt::NoButton, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        send_mouse(view->viewport(), QEvent::MouseMove, at, Qt::NoButton, buttons, modifiers);
    }
};

struct wheel_case {
    const char* name;
    int delta;
    float scale;
};

TEST_F(shown_view, wheel_zooms_by_the_delta_about_the_cursor)
{
    // 120, -120 and 3000 match a factor of 1 + delta / 600, so 3000 gives 6.0. 6000 and -600 fall
    // back to the single-notch 1.2 and 0.8.
    const wheel_case cases[] = {
        {"notch_in", 120, 1.2f}, {"notch_out", -120, 0.8f}, {"huge_in", 6000, 1.2f},
        {"huge_out", -600, 0.8f}, {"big_in", 3000, 6.0f},
    };
    for (const wheel_case& c : cases) {
        SCOPED_TRACE(c.name);
        view->setTransform(QTransform());
        view->centerOn(1000, 750);
        const QPoint cursor(150, 100);
        // The scene point under the cursor must stay within a pixel of the cursor after zooming.
        const QPointF under = view->mapToScene(cursor);
        float told = 0;
        view->on_zoom = [&](float s) { told = s; };
        wheel(cursor, c.delta);
        EXPECT_FLOAT_EQ(float(view->transform().m11()), c.scale);
        EXPECT_FLOAT_EQ(float(view->transform().m22()), c.scale);
        EXPECT_FLOAT_EQ(told, c.scale);
        const QPointF now = view->mapFromScene(under);
        EXPECT_LE(std::abs(now.x() - cursor.x()), 1.0);
        EXPECT_LE(std::abs(now.y() - cursor.y()), 1.0);
    }
}

TEST_F(shown_view, zoom_stops_at_the_limits_and_says_so_once)
{
    struct limit_case {
        const char* name;
        int delta;
        double limit;
    } cases[] = {{"out", -120, 0.01}, {"in", 120, 10.0}};
    for (const limit_case& c : cases) {
        SCOPED_TRACE(c.name);
        view->setTransform(QTransform());
        QSignalSpy spy(view, &ks::graphics_view::zoom_level_changed);
        // Forty notches pass either limit. The signal fires only once, carrying the limit.
        for (int i = 0; i < 40; ++i)
            wheel(QPoint(150, 100), c.delta);
        EXPECT_EQ(view->transform().m11(), c.limit);
        EXPECT_EQ(view->transform().m22(), c.limit);
        ASSERT_EQ(spy.count(), 1);
        EXPECT_EQ(spy.at(0).at(0).toDouble(), c.limit);
    }
}

TEST_F(shown_view, mirrored_view_turns_to_identity_and_disabled_zoom_changes_nothing)
{
    // A mirrored transform is not scaled further; the wheel turns it into the identity.
    view->setTransform(QTransform::fromScale(-1.0, 1.0));
    wheel(QPoint(150, 100), 120);
    EXPECT_TRUE(view->transform().isIdentity());

    view->zoom_enabled = false;
    view->setTransform(QTransform::fromScale(0.5, 0.5));
    const int h = view->horizontalScrollBar()->value(), v = view->verticalScrollBar()->value();
    wheel(QPoint(150, 100), 120);
    EXPECT_EQ(view->transform(), QTransform::fromScale(0.5, 0.5));
    EXPECT_EQ(view->horizontalScrollBar()->value(), h);
    EXPECT_EQ(view->verticalScrollBar()->value(), v);
}

TEST_F(shown_view, space_wheel_goes_to_its_hook_instead_of_zooming)
{
    QTest::keyPress(view, Qt::Key_Space);
    float factor = 0;
    view->on_space_wheel = [&](float f) { factor = f; };
    wheel(QPoint(150, 100), -120);
    EXPECT_FLOAT_EQ(factor, 0.8f);
    EXPECT_TRUE(view->transform().isIdentity());
    QTest::keyRelease(view, Qt::Key_Space);
}

TEST_F(shown_view, space_pan_reports_whole_scene_units_and_keeps_the_remainder)
{
    std::vector<QPoint> reported;
    view->on_space_drag = [&](int dx, int dy) { reported.push_back(QPoint(dx, dy)); };

    // At scale 2 each pixel is half a scene unit. The first move reports 0 and keeps the half; the
    // second completes a unit, reported as -1.
    widget.set_zoom_level(2.0f);
    move(QPoint(100, 100));
    QTest::keyPress(view, Qt::Key_Space);
    EXPECT_TRUE(ks::graphics_view::spacebar_pressed());
    move(QPoint(101, 100));
    move(QPoint(102, 100));
    ASSERT_EQ(reported.size(), 2u);
    EXPECT_EQ(reported[0], QPoint(0, 0));
    EXPECT_EQ(reported[1], QPoint(-1, 0));
    EXPECT_EQ(view->last_mouse_pos, QPoint(102, 100));

    // Fine panning at scale 1: a tenth of the movement, 5 pixels stay pending.
    reported.clear();
    widget.set_zoom_level(1.0f);
    QTest::keyPress(view, Qt::Key_Shift, Qt::ShiftModifier);
    ASSERT_TRUE(QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier));
    // From x 102 to 77 is -25 pixels, a tenth of which is 2.5. That is reported as 2, and only 20
    // pixels are consumed, so last_mouse_pos moves to 82.
    move(QPoint(77, 100), Qt::NoButton, Qt::ShiftModifier);
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0], QPoint(2, 0));
    EXPECT_EQ(view->last_mouse_pos, QPoint(82, 100));
    QTest::keyRelease(view, Qt::Key_Shift);

    // Auto-repeated Space events leave the flag; only a real release clears it.
    QKeyEvent repeat_release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, " ", true);
    QApplication::sendEvent(view, &repeat_release);
    EXPECT_TRUE(ks::graphics_view::spacebar_pressed());
    QTest::keyRelease(view, Qt::Key_Space);
    EXPECT_FALSE(ks::graphics_view::spacebar_pressed());
    QKeyEvent repeat_press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ", true);
    QApplication::sendEvent(view, &repeat_press);
    EXPECT_FALSE(ks::graphics_view::spacebar_pressed());
}

TEST_F(shown_view, colour_sample_follows_the_cursor_and_survives_a_release_outside)
{
    image.fill(qRgb(10, 200, 30));
    send_mouse(view->viewport(), QEvent::MouseButtonPress, QPoint(50, 50), Qt::LeftButton, Qt::LeftButton);
    // Opaque ARGB of the fill colour (10, 200, 30).
    EXPECT_EQ(uint32_t(view->color_under_cursor), 0xFF0AC81Eu);
    // The move and release happen outside the viewport; the sample taken at the press must remain.
    move(QPoint(-40, -40), Qt::LeftButton);
    send_mouse(view->viewport(), QEvent::MouseButtonRelease, QPoint(-40, -40), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(uint32_t(view->color_under_cursor), 0xFF0AC81Eu);
}

TEST_F(shown_view, click_is_a_release_within_nine_pixels_of_the_press)
{
    const struct {
        const char* name;
        QPoint release;
        bool click;
    } cases[] = {{"same", {60, 60}, true}, {"nine", {65, 64}, true}, {"ten", {65, 65}, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int clicks = 0;
        view->on_click = [&](QMouseEvent*) { ++clicks; };
        send_mouse(view->viewport(), QEvent::MouseButtonPress, QPoint(60, 60), Qt::LeftButton, Qt::LeftButton);
        send_mouse(view->viewport(), QEvent::MouseButtonRelease, c.release, Qt::LeftButton, Qt::NoButton);
        EXPECT_EQ(clicks, c.click ? 1 : 0);
    }
}

TEST_F(shown_view, loupe_sits_beside_the_cursor_and_flips_at_the_edges)
{
    widget.resize(500, 400);
    QImage white = solid_image(2000, 1500, qRgb(255, 255, 255));
    widget.set_image(&white, false);
    view->show_loupe = true;
    const int w = view->width(), h = view->height();
    const struct {
        const char* name;
        QPoint cursor;
        QPoint origin;
    } cases[] = {
        {"below_right", {100, 80}, {110, 90}},
        {"last_before_flip", {w - 110, 80}, {w - 100, 90}},
        {"flipped_left", {w - 109, 80}, {w - 199, 90}},
        {"flipped_up", {100, h - 50}, {110, h - 140}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The paint reads the real cursor position, so the cursor is moved, and the loupe source
        // is set by hand to the 5x5 patch around it.
        QCursor::setPos(view->mapToGlobal(c.cursor));
        view->loupe_pixmap = view->grab(QRect(c.cursor - QPoint(2, 2), QSize(5, 5)));
        const QImage g = save_grab(view->grab(), QString("loupe_") + c.name);
        const QPoint o = c.origin;
        EXPECT_EQ(g.pixel(o + QPoint(1, 37)), qRgb(0, 0, 0)) << "body";
        EXPECT_EQ(g.pixel(o + QPoint(-2, 37)), qRgb(255, 255, 255)) << "left of the body";
        EXPECT_EQ(g.pixel(o + QPoint(6, 37)), qRgb(255, 255, 255)) << "ring in the average colour";
        EXPECT_EQ(g.pixel(o + QPoint(15, 15)), qRgb(255, 255, 255)) << "magnified patch";
        EXPECT_EQ(g.pixel(o + QPoint(31, 40)), qRgb(0, 0, 0)) << "grid";
        EXPECT_EQ(view->loupe_color, QColor(255, 255, 255));
    }
}

TEST(scene_image, measures_its_image_and_paints_it_scaled_and_offset)
{
    QImage image = solid_image(40, 30, qRgb(200, 0, 0));
    ks::scene_image item(&image, nullptr);
    EXPECT_EQ(item.boundingRect(), QRectF(0, 0, 40, 30));
    item.scale = 0.5f;
    item.offset = QPoint(4, 2);
    QImage canvas = solid_image(40, 30, qRgb(0, 0, 0));
    {
        QPainter p(&canvas);
        item.paint(&p, nullptr, nullptr);
    }
    // Scale 0.5 paints the 40x30 image as 20x15 at (4, 2), covering x 4..23 and y 2..16.
    EXPECT_EQ(canvas.pixel(4, 2), qRgb(200, 0, 0));
    EXPECT_EQ(canvas.pixel(23, 16), qRgb(200, 0, 0));
    EXPECT_EQ(canvas.pixel(24, 17), qRgb(0, 0, 0));
    EXPECT_EQ(canvas.pixel(3, 1), qRgb(0, 0, 0));
    item.set_image(nullptr);
    // Without an image the bounding rectangle falls back to 1x1.
    EXPECT_EQ(item.boundingRect(), QRectF(0, 0, 1, 1));
}

} // namespace

namespace {

TEST(graphics_view_background, checkerboard_white_or_black_under_a_transparent_image)
{
    ks::view_widget widget(nullptr, false);
    widget.resize(300, 300);
    widget.set_background_grayscale(40);
    QImage clear = solid_image(200, 200, qRgba(0, 0, 0, 0));
    widget.set_image(&clear, false);
    widget.fit_image(false);
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    ks::graphics_view* view = widget.view;
    view->setTransform(QTransform());
    const QPoint inside = view->mapFromScene(QPointF(100, 100));

    const QImage texture = view->background_texture;
    // 10-pixel tiles alternate between grey 128 and white.
    ASSERT_EQ(texture.size(), QSize(20, 20));
    EXPECT_EQ(texture.pixel(0, 0), qRgb(128, 128, 128));
    EXPECT_EQ(texture.pixel(19, 19), qRgb(128, 128, 128));
    EXPECT_EQ(texture.pixel(10, 0), qRgb(255, 255, 255));
    EXPECT_EQ(texture.pixel(0, 10), qRgb(255, 255, 255));

    const struct {
        const char* name;
        uint8_t mode;
    } cases[] = {{"texture", 0}, {"white", 1}, {"black", 2}, {"none", 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        view->background_mode = c.mode;
        const QImage g = save_grab(view->grab(), QString("background_") + c.name);
        const QRgb at = g.pixel(inside);
        switch (c.mode) {
        case 0:
            // The tiles start at the viewport's origin.
            EXPECT_EQ(at, texture.pixel(inside.x() % 20, inside.y() % 20));
            EXPECT_NE(g.pixel(inside), g.pixel(inside + QPoint(10, 0)));
            break;
        case 1:
            EXPECT_EQ(at, qRgb(255, 255, 255));
            break;
        case 2:
            EXPECT_EQ(at, qRgb(0, 0, 0));
            break;
        default:
            // Nothing filled: the view's own background rule shows.
            EXPECT_EQ(at, qRgb(40, 40, 40));
            break;
        }
    }
}

} // namespace

namespace {

TEST(graphics_view_hooks, a_failing_hook_stays_inside_the_event_handler)
{
    ks::view_widget widget(nullptr, false);
    QImage image = solid_image(50, 50, qRgb(1, 2, 3));
    widget.set_image(&image, true);
    ks::graphics_view* view = widget.view;
    view->on_mouse_press = [](QMouseEvent*) { throw std::runtime_error("hook failed"); };
    view->paint_before = [](QPainter&) { throw std::string("paint hook failed"); };
    // Exceptions thrown by the press and paint hooks must not leave sendEvent or grab.
    EXPECT_NO_THROW(send_mouse(view->viewport(), QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton, Qt::LeftButton));
    EXPECT_NO_THROW(view->grab());
}

} // namespace
