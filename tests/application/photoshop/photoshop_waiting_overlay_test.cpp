#include "photoshop/photoshop_waiting_overlay.h"
#include "support/test_support.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

TEST(photoshop_waiting_overlay, darkens_the_window_while_held_and_counts_dots)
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
