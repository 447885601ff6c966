#include "photoshop/photoshop_waiting_overlay.h"
#include "support/test_support.h"

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Paint events the overlay receives.
struct paint_counter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        paints += e->type() == QEvent::Paint;
        return false;
    }
};

// Dots right of the headline, found as runs of columns that differ from the picture without
// dots (the headline and the lower line are the same in both).
int dots_in(const QImage& shot, const QImage& without_dots)
{
    int runs = 0;
    bool in_run = false;
    for (int x = shot.width() / 2; x < shot.width(); ++x) {
        bool differs = false;
        for (int y = 0; y < shot.height() / 2 && !differs; ++y)
            differs = std::abs(qGreen(shot.pixel(x, y)) - qGreen(without_dots.pixel(x, y))) > 60;
        runs += differs && !in_run;
        in_run = differs;
    }
    return runs;
}

} // namespace

TEST(photoshop_waiting_overlay, darkens_the_window_while_held)
{
    QWidget window;
    window.resize(400, 300);
    window.setStyleSheet("background-color: rgb(200,200,200);");
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QRgb before = window.grab().toImage().pixel(20, 20);

    ks::photoshop_waiting_overlay overlay(true, &window);
    overlay.setFixedSize(window.size());
    overlay.hide();
    overlay.set_text_top("Waiting for Photoshop");
    overlay.set_text_bot("Loading image from Photoshop");
    {
        auto holder = std::make_shared<ks::photoshop_waiting_overlay::auto_hider>(&overlay);
        auto second = holder;
        EXPECT_TRUE(overlay.isVisible());
        const QImage shot = window.grab().toImage();
        shot.save(test_support::scratch_dir("photoshop_overlay") + "/overlay.png");
        const QRgb under = shot.pixel(20, 20);
        EXPECT_NEAR(qRed(under), 0.4 * qRed(before), 3);
        EXPECT_NEAR(qGreen(under), 0.4 * qGreen(before), 3);
        holder.reset();
        EXPECT_TRUE(overlay.isVisible()); // the second holder still has it
    }
    EXPECT_FALSE(overlay.isVisible());
}

TEST(photoshop_waiting_overlay, the_dots_count_up_with_each_tick_and_start_again)
{
    QWidget window;
    window.resize(400, 300);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ks::photoshop_waiting_overlay overlay(true, &window);
    overlay.setFixedSize(window.size());
    overlay.set_text_top("Waiting for Photoshop");
    paint_counter counter;
    overlay.installEventFilter(&counter);
    const QString scratch = test_support::scratch_dir("photoshop_overlay_dots");

    // The test drives the timer's ticks itself: nothing depends on how fast the machine is.
    QTimer* timer = overlay.findChild<QTimer*>();
    ASSERT_NE(timer, nullptr);
    overlay.show();
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 450);
    timer->stop();
    const QImage without_dots = window.grab().toImage();
    int step = 0;
    // Dots after one tick, and whether the tick painted.
    const auto tick = [&] {
        const int paints = counter.paints;
        QMetaObject::invokeMethod(timer, "timeout");
        const bool painted = counter.paints > paints;
        const QImage shot = window.grab().toImage();
        shot.save(scratch + QString("/tick_%1.png").arg(++step));
        return painted ? dots_in(shot, without_dots) : -1;
    };

    for (int expected : {0, 1, 2, 3, 0, 1})
        EXPECT_EQ(tick(), expected) << "tick " << step;
    // A new headline starts from no dot; so does showing the overlay again.
    overlay.set_text_top("Waiting for Photoshop");
    EXPECT_EQ(tick(), 0);
    EXPECT_EQ(tick(), 1);
    overlay.hide();
    EXPECT_FALSE(timer->isActive());
    overlay.show();
    EXPECT_TRUE(timer->isActive());
    timer->stop();
    EXPECT_EQ(tick(), 0);
    EXPECT_EQ(tick(), 1);

    // Without a headline a tick changes nothing and paints nothing.
    overlay.set_text_top(QString());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(tick(), -1) << "tick " << step;
}
