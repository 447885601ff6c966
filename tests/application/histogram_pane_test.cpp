/*
 * Grabs ks::histogram panes to images and checks pixels against the frame fill qRgb(36, 36, 36).
 * The first test checks plot_rect and where the grid lines fall for two pane widths. The second
 * paints draw_histogram through draw_function and requires every changed pixel to lie in the
 * rectangle handed to that function. Grabs go into one scratch folder.
 */
#include "development/histogram_painting.h"
#include "ks/widgets/histogram.h"
#include "support/test_support.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <vector>

namespace {

QString grabs_dir()
{
    static const QString dir = test_support::scratch_dir("grabs");
    return dir;
}

const QRgb frame_fill = qRgb(36, 36, 36);

TEST(histogram_pane, frame_and_grid_follow_the_size)
{
    // In both rows the plot starts at x 5 and is 15 narrower and 5 shorter than the pane: a 453
    // pane gives 438 x 65, a 175 pane gives 160 x 65.
    const struct {
        const char* name;
        QSize size;
        QRect plot;
        int lines[3];
    } cases[] = {
        {"main_window", {453, 70}, {5, 0, 438, 65}, {224, 32, 407}},
        {"narrow", {175, 70}, {5, 0, 160, 65}, {85, 15, 151}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ks::histogram pane;
        pane.resize(c.size);
        const QImage g = pane.grab().toImage();
        g.save(grabs_dir() + "/histogram_empty_" + c.name + ".png");
        EXPECT_EQ(ks::histogram::plot_rect(c.size.width(), c.size.height()), c.plot);
        // Gives 65 / 2 = 32 for both rows; the point a quarter across (114 in the wide row) is
        // away from every vertical line.
        const int mid_y = c.plot.y() + c.plot.height() / 2;
        const int quiet_x = c.plot.x() + c.plot.width() / 4;
        EXPECT_EQ(g.pixel(quiet_x, 10), frame_fill);
        EXPECT_NE(g.pixel(quiet_x, mid_y), frame_fill) << "horizontal line";
        for (int x : c.lines) {
            EXPECT_NE(g.pixel(x, 20), frame_fill) << "vertical line at " << x;
            // Two pixels to the right is back to the fill, so each vertical line is thin.
            EXPECT_EQ(g.pixel(x + 2, 20), frame_fill);
        }
        // Nothing is painted right of and below the frame.
        EXPECT_NE(g.pixel(c.plot.right() + 3, 20), frame_fill);
        EXPECT_NE(g.pixel(20, c.plot.bottom() + 3), frame_fill);
    }
}

TEST(histogram_pane, pipeline_curves_stay_inside_the_plot_rectangle)
{
    std::vector<float> red(256), green(256), blue(256), brightness(256);
    for (int i = 0; i < 256; ++i) {
        red[i] = i / 255.0f;
        green[i] = 1.0f - i / 255.0f;
        // The blue channel is a sawtooth repeating every 32 bins.
        blue[i] = (i % 32) / 31.0f;
        brightness[i] = 0.5f;
    }
    ks::histogram pane;
    pane.resize(453, 70);
    QRect received;
    pane.draw_function = [&](QPainter& p, QRect r) {
        received = r;
        draw_histogram(&p, r, red.data(), green.data(), blue.data(), brightness.data(), 40, 200);
    };
    const QImage g = pane.grab().toImage();
    g.save(grabs_dir() + "/histogram_pipeline.png");
    EXPECT_EQ(received, QRect(5, 0, 438, 65));

    ks::histogram empty;
    empty.resize(453, 70);
    const QImage frame_only = empty.grab().toImage();
    // Compares against an empty pane of the same size, so only pixels changed by the curves count.
    int changed_inside = 0;
    for (int y = 0; y < g.height(); ++y)
        for (int x = 0; x < g.width(); ++x) {
            if (g.pixel(x, y) == frame_only.pixel(x, y))
                continue;
            ASSERT_TRUE(received.contains(x, y)) << x << "," << y;
            ++changed_inside;
        }
    // More than a quarter of the plot area, 438 * 65 / 4 = 7117 pixels, must change.
    EXPECT_GT(changed_inside, 438 * 65 / 4);
}

} // namespace
