/*
 * Tests view_widget, its graphics_view, and the graphics_view_navigation overview that shows and
 * steers the main view. It covers how the background grey becomes a style rule and where added
 * buttons are placed. It also covers how fitting and zoom report back. The navigated fixture keeps
 * a 4000x1000 image shown at 1:1 with an overview beside it. The tests press and drag in the
 * overview to move the main view. They also destroy either widget first.
 */
#include "widget_test_support.h"

#include "ks/widgets/graphics_view.h"
#include "ks/widgets/graphics_view_navigation.h"
#include "ks/widgets/scene_image.h"
#include "ks/widgets/view_widget.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace widget_test;

namespace {

// The grey is written truncated toward zero and without clamping: 40.7 gives 40, -3.5 gives -3,
// and 300 stays 300.
TEST(view_widget, background_grey_is_written_truncated_into_the_view_rule)
{
    ks::view_widget w(nullptr, false);
    const struct {
        float grey;
        const char* sheet;
    } cases[] = {
        {0.0f, "#view{border:none;background:rgb(0,0,0);}"},
        {40.7f, "#view{border:none;background:rgb(40,40,40);}"},
        {-3.5f, "#view{border:none;background:rgb(-3,-3,-3);}"},
        {300.0f, "#view{border:none;background:rgb(300,300,300);}"},
    };
    for (const auto& c : cases) {
        w.set_background_grayscale(c.grey);
        EXPECT_EQ(w.styleSheet(), c.sheet);
    }
}

TEST(view_widget, buttons_land_in_their_group_in_adding_order)
{
    ks::view_widget w(nullptr, true);
    QPushButton a, b, c, r1, r2, l;
    w.add_button(&a, ks::view_widget::Center);
    w.add_button(&b, ks::view_widget::Center);
    w.add_button(&c, ks::view_widget::Center);
    w.add_button(&r1, ks::view_widget::Right);
    w.add_button(&r2, ks::view_widget::Right);
    // A slot value outside the named ones is expected to land in the left group.
    w.add_button(&l, ks::view_widget::button_slot(7));

    // Lists the items of a group by object name, and names items without a widget "stretch". The
    // names are read when the lambda is called, so setting them after the buttons are added still
    // works.
    const auto order = [](QHBoxLayout* group) {
        QStringList names;
        for (int i = 0; i < group->count(); ++i)
            names << (group->itemAt(i)->widget() ? group->itemAt(i)->widget()->objectName() : QString("stretch"));
        return names.join(",");
    };
    a.setObjectName("A");
    b.setObjectName("B");
    c.setObjectName("C");
    r1.setObjectName("R1");
    r2.setObjectName("R2");
    l.setObjectName("L");
    // Center buttons sit between two stretches, right buttons follow a stretch, and left buttons
    // precede one.
    EXPECT_EQ(order(w.layout_buttons_center), "stretch,A,B,C,stretch");
    EXPECT_EQ(order(w.layout_buttons_right), "stretch,R1,R2");
    EXPECT_EQ(order(w.layout_buttons_left), "L,stretch");

    // Built with buttons disabled: add_button is expected to print one line to stderr and leave
    // the button unparented.
    ks::view_widget bare(nullptr, false);
    QPushButton d;
    testing::internal::CaptureStderr();
    bare.add_button(&d, ks::view_widget::Left);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "This view_widget has buttons disabled... you can't do this.\n");
    EXPECT_EQ(d.parent(), nullptr);
}

TEST(view_widget, fit_and_zoom_level)
{
    ks::view_widget w(nullptr, false);
    w.resize(400, 300);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    int told = 0;
    w.view->on_zoom = [&](float) { ++told; };
    // With no image, fitting must not report a zoom.
    w.set_image(nullptr, false);
    w.fit_image(true);
    EXPECT_EQ(told, 0) << "no image: nothing happens";

    QImage image = solid_image(800, 300, qRgb(1, 2, 3));
    // Adding the image with the flag set fits it at once. 400 wide over 800 gives about 0.5, which
    // is below 0.55 even after any frame.
    w.set_image(&image, true);
    EXPECT_EQ(told, 1);
    EXPECT_EQ(w.view->sceneRect(), QRectF(0, 0, 800, 300));
    EXPECT_LT(w.get_zoom_level(), 0.55f);

    // fit_image(false) keeps the current 0.25 scale but still reports it once through on_zoom.
    w.view->setTransform(QTransform::fromScale(0.25, 0.25));
    w.fit_image(false);
    EXPECT_EQ(told, 2);
    EXPECT_FLOAT_EQ(w.get_zoom_level(), 0.25f);

    QSignalSpy spy(w.view, &ks::graphics_view::zoom_level_changed);
    // Setting the zoom the view already has emits nothing. 17 emits once and is stored unclamped,
    // directly as the vertical scale.
    w.set_zoom_level(0.25f);
    EXPECT_EQ(spy.count(), 0);
    w.set_zoom_level(17.0f);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_FLOAT_EQ(w.get_zoom_level(), 17.0f) << "no clamp";
    EXPECT_EQ(w.view->transform().m22(), 17.0);
}

struct navigation_case {
    const char* name;
    int width, height;
    QSize overview;
};

// The overview fits the image into 240x150. Wide: 240/4000 gives 240x60. Tall: 150/4000 gives
// 37.5, and the expected 37 drops the fraction. Three by two is expected at 224x149. Zero width
// falls back to the full box, and the second constructor flag always keeps 240x150.
TEST(graphics_view_navigation, sizes_itself_to_the_image)
{
    const navigation_case cases[] = {
        {"wide", 4000, 1000, {240, 60}},
        {"tall", 1000, 4000, {37, 150}},
        {"three_by_two", 3000, 2000, {224, 149}},
        {"zero_width", 0, 500, {240, 150}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ks::view_widget w(nullptr, false);
        QImage image(c.width, c.height, QImage::Format_ARGB32);
        w.set_image(&image, false);
        ks::graphics_view_navigation overview(w.view, false);
        overview.fit();
        EXPECT_EQ(overview.size(), c.overview);

        ks::graphics_view_navigation fixed(w.view, true);
        fixed.fit();
        EXPECT_EQ(fixed.size(), QSize(240, 150));
    }
}

// The text is expected trimmed and ended with exactly one semicolon, never doubled. The background
// colour is appended after it, and a new sheet replaces the stored one.
TEST(graphics_view_navigation, style_sheet_is_trimmed_and_closed)
{
    ks::view_widget w(nullptr, false);
    ks::graphics_view_navigation overview(w.view, false);
    overview.set_style_sheet("  border:1px solid red  ");
    EXPECT_EQ(overview.style, "border:1px solid red;");
    overview.set_background_color(QColor(1, 2, 3, 4));
    EXPECT_EQ(overview.styleSheet(), "border:1px solid red;background-color: rgba(1, 2, 3, 4);");
    overview.set_style_sheet(" margin:0; ");
    EXPECT_EQ(overview.style, "margin:0;");
}

// Both widgets live in unique_ptrs, so a test can destroy either one first.
struct navigated : ::testing::Test {
    std::unique_ptr<ks::view_widget> widget = std::make_unique<ks::view_widget>(nullptr, false);
    QImage image{4000, 1000, QImage::Format_ARGB32};
    std::unique_ptr<ks::graphics_view_navigation> overview;

    void SetUp() override
    {
        image.fill(qRgb(90, 90, 90));
        widget->resize(400, 300);
        widget->set_image(&image, false);
        overview = std::make_unique<ks::graphics_view_navigation>(widget->view, false);
        widget->fit_image(false);
        // An identity transform after fitting shows the image at 1:1, so the 400x300 view covers
        // only part of the 4000 px wide image.
        widget->view->setTransform(QTransform());
        overview->fit();
        widget->show();
        overview->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(widget.get()));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(overview.get()));
        // Fitted again once both windows are exposed, so the overview matches the views as they
        // are shown.
        overview->fit();
    }
    // The scene point at the centre of the main viewport, used to see where navigation moved the
    // view.
    QPointF main_centre() const
    {
        const QWidget* vp = widget->view->viewport();
        return widget->view->mapToScene(vp->rect().center());
    }
};

TEST_F(navigated, click_and_drag_centre_the_main_view)
{
    widget->view->centerOn(200, 150);
    const auto expect_centred_on = [&](QPoint in_overview) {
        const QPointF target = overview->mapToScene(in_overview);
        EXPECT_NEAR(main_centre().x(), target.x(), 2);
        EXPECT_NEAR(main_centre().y(), target.y(), 2);
    };
    // The overview is 240 px across for 4000 px of image, so x 120 is near the image's middle.
    // That is why the centre is expected beyond 1500.
    send_mouse(overview->viewport(), QEvent::MouseButtonPress, QPoint(120, 30), Qt::LeftButton, Qt::LeftButton);
    expect_centred_on(QPoint(120, 30));
    EXPECT_GT(main_centre().x(), 1500);
    send_mouse(overview->viewport(), QEvent::MouseMove, QPoint(60, 30), Qt::NoButton, Qt::LeftButton);
    expect_centred_on(QPoint(60, 30));
    // A move with no button held must not navigate, so the view stays centred on the previous
    // point.
    send_mouse(overview->viewport(), QEvent::MouseMove, QPoint(180, 30), Qt::NoButton, Qt::NoButton);
    expect_centred_on(QPoint(60, 30));

    // The frame shows what the main view shows: dark inside, light outside, half transparent.
    const QImage g = save_grab(overview->grab(), "navigation_frame");
    // The main viewport, inset 2 px, is mapped to scene and then to overview coordinates. The
    // image grey is 90, so the test expects a darker pixel just inside the frame's left edge and a
    // lighter one 2 px outside it.
    const QRect shown = overview->mapFromScene(widget->view->mapToScene(QRect(2, 2, 390, 280)).boundingRect()).boundingRect();
    EXPECT_LT(qGray(g.pixel(shown.left(), shown.center().y())), 90);
    EXPECT_GT(qGray(g.pixel(shown.left() - 2, shown.center().y())), 90);
}

TEST_F(navigated, either_view_may_go_first)
{
    // The overview goes: the main view paints on without touching it.
    overview.reset();
    // Destroying the overview is expected to clear the main view's navigation pointer.
    EXPECT_TRUE(widget->view->navigation.isNull());
    save_grab(widget->view->grab(), "main_without_overview");

    // The main view goes (its scene stays): no frame, clicks ignored.
    QGraphicsScene scene;
    QImage other = solid_image(300, 200, qRgb(200, 200, 200));
    ks::scene_image* item = new ks::scene_image(&other, nullptr);
    scene.addItem(item);
    auto main_view = std::make_unique<ks::graphics_view>(&scene, true);
    ks::graphics_view_navigation lonely(main_view.get(), true);
    lonely.background_mode = 1;
    // The main view is destroyed before the overview fits and paints, while the scene stays alive.
    main_view.reset();
    lonely.fit();
    lonely.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&lonely));
    bool navigated_to = false;
    lonely.on_navigate = [&](QPointF) { navigated_to = true; };
    // With no main view, a press is expected not to call on_navigate.
    send_mouse(lonely.viewport(), QEvent::MouseButtonPress, QPoint(50, 50), Qt::LeftButton, Qt::LeftButton);
    EXPECT_FALSE(navigated_to);
    const QImage g = save_grab(lonely.viewport()->grab(), "overview_without_main");
    // Inside the fitting margin only the image shows: no frame.
    for (int y = 3; y < g.height() - 3; ++y)
        for (int x = 3; x < g.width() - 3; ++x)
            ASSERT_EQ(g.pixel(x, y), qRgb(200, 200, 200)) << x << "," << y;
}

} // namespace
