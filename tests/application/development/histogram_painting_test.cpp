/*
 * Paints small histograms with draw_histogram into a black 256 x 100 image and checks the pixels.
 * It covers bin heights, the fill, series colours and marker lines, and that nothing is drawn when
 * the brightness series is all zero.
 */
#include "development/histogram_painting.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <vector>

namespace {

struct pane {
    QImage image{256, 100, QImage::Format_ARGB32};
    std::vector<float> red = std::vector<float>(256, 0.0f), green = red, blue = red, brightness = red;

    pane() { image.fill(0xFF000000u); }
    void paint(int marker_1 = -1, int marker_2 = -1)
    {
        QPainter painter(&image);
        draw_histogram(&painter, QRect(0, 0, 256, 100), red.data(), green.data(), blue.data(), brightness.data(),
                       marker_1, marker_2);
    }
    // Any pixel that differs from the black fill counts as painted.
    bool painted(int x, int y) const { return image.pixel(x, y) != 0xFF000000u; }
};

TEST(draw_histogram, full_bin_reaches_the_top_and_a_tiny_bin_stays_near_the_bottom)
{
    pane p;
    p.brightness[60] = 1.0f;
    p.brightness[200] = 0.0001f;
    p.paint();
    EXPECT_TRUE(p.painted(60, 0));
    EXPECT_TRUE(p.painted(60, 50)); // filled below the outline
    // Even a bin of 0.0001 gets a visible bar at the bottom.
    EXPECT_TRUE(p.painted(200, 95));
    EXPECT_FALSE(p.painted(200, 85)); // the bin's top lies at y = 90
    EXPECT_FALSE(p.painted(130, 50)); // empty bins lie at the bottom edge
}

TEST(draw_histogram, series_are_drawn_in_their_colours)
{
    pane p;
    p.brightness[10] = 0.5f;
    p.red[100] = 1.0f;
    p.paint();
    // Only the red series reaches the top of column 100, so the pixel there is red alone.
    QRgb top = p.image.pixel(100, 0);
    EXPECT_GT(qRed(top), 0);
    EXPECT_EQ(qGreen(top), 0);
    EXPECT_EQ(qBlue(top), 0);
}

TEST(draw_histogram, without_brightness_nothing_is_painted)
{
    pane p;
    p.red[100] = 1.0f;
    QImage before = p.image;
    // The markers are not drawn either.
    p.paint(128, 10);
    EXPECT_EQ(p.image, before);
}

TEST(draw_histogram, markers_are_vertical_lines_at_their_bins)
{
    pane p;
    p.brightness[0] = 0.2f;
    p.paint(128, -1); // x = trunc(128 / 255 * 256) = 128
    EXPECT_TRUE(p.painted(128, 5));
    // Column 140 has no marker and no bin reaching row 5.
    EXPECT_FALSE(p.painted(140, 5));
}

} // namespace
