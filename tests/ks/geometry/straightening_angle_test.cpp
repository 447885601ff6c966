#include "ks/geometry/straightening_angle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <vector>

// The straightening-angle estimate on small plain rasters made here.
namespace {

using ks::geometry::raster;

struct canvas {
    std::vector<uint8_t> bytes;
    raster view;
    canvas(int w, int h, int bpp) : bytes(size_t(w) * h * bpp, 0) { view = raster{bytes.data(), w, h, int64_t(w) * bpp, bpp}; }
    void light(int x, int y, uint8_t v = 255)
    {
        for (int c = 0; c < view.bytes_per_pixel; ++c)
            view.at(x, y)[c] = v;
    }
    // A bar of the given width whose left edge is at x0 + (y / rows_per_column).
    void bar(int x0, int width, int rows_per_column)
    {
        for (int y = 0; y < view.height; ++y)
            for (int x = 0; x < width; ++x)
                light(x0 + y / rows_per_column + x, y);
    }
};

const QRect whole(0, 0, 0, 0); // null: x2 = x1 - 1, y2 = y1 - 1

TEST(straightening_angle, bars_and_dark_images)
{
    struct row {
        const char* name;
        int bpp, height, rows_per_column; // 0: no bar; large: vertical
        float degrees;
    };
    const row rows[] = {
        {"dark", 4, 200, 0, 0.0f},
        {"vertical_bar", 4, 200, 100000, 0.0f},
        {"leaning_bar_4_bytes", 4, 200, 15, 3.8141f},
        {"leaning_bar_1_byte", 1, 200, 15, 3.8141f},
        {"leaning_bar_3_bytes", 3, 200, 15, 3.8141f},
        {"four_usable_rows", 4, 60, 15, 0.0f},   // rows 1, 16, 31, 46: three slopes
        {"five_usable_rows", 4, 70, 15, 3.8141f}, // rows 1 .. 61: four slopes
    };
    for (const row& r : rows) {
        canvas c(60, r.height, r.bpp);
        if (r.rows_per_column > 0)
            c.bar(10, 5, r.rows_per_column);
        EXPECT_NEAR(ks::geometry::straightening_angle(c.view, whole), r.degrees, 5e-4) << r.name;
    }
}

TEST(straightening_angle, leaning_left_is_negative_and_rectangle_clamps)
{
    canvas c(80, 200, 4);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 4; ++x)
            c.light(60 - y / 15 + x, y);
    EXPECT_NEAR(ks::geometry::straightening_angle(c.view, whole), -3.8141f, 5e-4);
    EXPECT_NEAR(ks::geometry::straightening_angle(c.view, QRect(QPoint(-50, -50), QPoint(500, 900))), -3.8141f, 5e-4);
    // A rectangle left of the bar sees nothing.
    EXPECT_EQ(ks::geometry::straightening_angle(c.view, QRect(QPoint(0, 0), QPoint(20, 199))), 0.0f);
}

TEST(straightening_angle, brightness_and_rightmost_column)
{
    // Grey 129 counts as bright, 128 does not; the mean of 128, 129, 129 is 128.
    for (auto [value, bright] : {std::pair<int, bool>{129, true}, {128, false}}) {
        canvas c(40, 120, 4);
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 3; ++x)
                c.light(5 + y / 15 + x, y, uint8_t(value));
        EXPECT_EQ(ks::geometry::straightening_angle(c.view, whole) != 0.0f, bright) << value;
    }
    canvas mixed(40, 120, 4);
    mixed.bar(5, 3, 15);
    for (size_t i = 0; i < mixed.bytes.size(); i += 4)
        if (mixed.bytes[i] == 255)
            mixed.bytes[i] = 126; // (126 + 255 + 255) / 3 = 212: still bright
    EXPECT_NEAR(ks::geometry::straightening_angle(mixed.view, whole), 3.8141f, 5e-4);

    // A one-pixel bar from column 20 to 27: with the rectangle's right edge at 24 the bar's
    // pixel in column 24 is not examined and only four rows count; at 25 it is seen.
    canvas edge(40, 120, 1);
    for (int y = 0; y < 120; ++y)
        edge.light(20 + y / 15, y);
    EXPECT_EQ(ks::geometry::straightening_angle(edge.view, QRect(QPoint(0, 0), QPoint(24, 119))), 0.0f);
    EXPECT_NEAR(ks::geometry::straightening_angle(edge.view, QRect(QPoint(0, 0), QPoint(25, 119))), 3.8141f, 5e-4);
}

// Edge images as the edge finder makes them, drawn here: one-pixel lines of a given slope
// (columns per row), rows of clutter and fields of dots.
struct edge_image : canvas {
    edge_image(int w, int h) : canvas(w, h, 1) {}
    // A line through (x0, 0) moving `slope` columns per row, over rows from .. to (inclusive),
    // lit only in the rows `keep` accepts.
    template <class Keep>
    void line(double x0, double slope, int from, int to, Keep keep)
    {
        for (int y = from; y <= to; ++y)
            if (keep(y))
                light(int(std::lround(x0 + slope * y)), y);
    }
    void line(double x0, double slope, int from, int to)
    {
        line(x0, slope, from, to, [](int) { return true; });
    }
    // Dots at random places, about `share` of all pixels of the rows from .. to.
    void dots(double share, int from, int to, unsigned seed)
    {
        std::mt19937 random(seed);
        std::uniform_real_distribution<double> u(0.0, 1.0);
        for (int y = from; y <= to; ++y)
            for (int x = 0; x < view.width; ++x)
                if (u(random) < share)
                    light(x, y);
    }
};

double degrees(double slope)
{
    return std::atan(slope) * 180.0 / M_PI;
}

TEST(straightening_angle, parallel_edges_outliers_and_jumping_ends)
{
    // Whole-pixel ends put a line of 400 rows off by about 0.01 degrees.
    const double slope = 0.04; // 2.29 degrees
    struct row {
        const char* name;
        std::function<void(edge_image&)> draw;
    };
    // Sampled rows are 1, 16, 31, ...: (y / 15) % k picks every k-th sampled row.
    auto every = [](int k, int phase) { return [k, phase](int y) { return (y / 15) % k == phase; }; };
    const row rows[] = {
        {"frame", [&](edge_image& e) {
             e.line(60, slope, 0, 599);
             e.line(300, slope, 0, 599);
         }},
        // Clutter above and below the frame, as sprocket holes leave it, in a third of the rows.
        {"frame_with_cluttered_rows", [&](edge_image& e) {
             e.line(60, slope, 100, 499);
             e.line(300, slope, 100, 499);
             e.dots(0.01, 0, 99, 1);
             e.dots(0.01, 500, 599, 2);
         }},
        // A faint outer edge seen in every other sampled row on the left and every third on the
        // right: the row's ends jump between two parallel edges.
        {"ends_jump_between_parallel_edges", [&](edge_image& e) {
             e.line(20, slope, 0, 599, every(2, 0));
             e.line(60, slope, 0, 599);
             e.line(300, slope, 0, 599);
             e.line(340, slope, 0, 599, every(3, 1));
         }},
        // Only the left border is a line; the right ends are clutter.
        {"one_border_and_clutter", [&](edge_image& e) {
             e.line(60, slope, 0, 599);
             for (int y = 1; y < 600; y += 15)
                 e.light(200 + (y * 7919) % 150, y);
         }},
    };
    for (const row& r : rows) {
        edge_image e(400, 600);
        r.draw(e);
        const ks::geometry::straightening_estimate found = ks::geometry::estimate_straightening(e.view, whole);
        EXPECT_TRUE(found.accepted) << r.name;
        EXPECT_NEAR(found.angle, degrees(slope), 0.02) << r.name << ", agreeing " << found.agreeing_share;
        EXPECT_EQ(ks::geometry::straightening_angle(e.view, whole), found.angle) << r.name;
    }
}

TEST(straightening_angle, an_angle_the_lines_cannot_tell_from_zero_is_zero)
{
    // Two upright borders whose ends stray by a pixel in a few rows: found, but no tilt.
    edge_image upright(400, 600);
    upright.line(60, 0.0, 0, 599, [](int y) { return (y / 15) % 7 != 3; });
    upright.line(61, 0.0, 0, 599, [](int y) { return (y / 15) % 7 == 3; });
    upright.line(300, 0.0, 0, 599, [](int y) { return (y / 15) % 11 != 5; });
    upright.line(299, 0.0, 0, 599, [](int y) { return (y / 15) % 11 == 5; });
    const ks::geometry::straightening_estimate straight = ks::geometry::estimate_straightening(upright.view, whole);
    EXPECT_TRUE(straight.accepted);
    EXPECT_EQ(straight.angle, 0.0f) << straight.angle_uncertainty;

    // A lean of a pixel per 200 rows is told apart.
    edge_image leaning(400, 600);
    leaning.line(60, 0.005, 0, 599);
    leaning.line(300, 0.005, 0, 599);
    EXPECT_NEAR(ks::geometry::straightening_angle(leaning.view, whole), degrees(0.005), 0.02);
}

TEST(straightening_angle, no_straight_edge_gives_exactly_zero)
{
    struct row {
        const char* name;
        std::function<void(edge_image&)> draw;
    };
    const row rows[] = {
        // Dense dots put both ends of nearly every row within a few pixels of the sides.
        {"dense_dots", [](edge_image& e) { e.dots(0.3, 0, 599, 3); }},
        {"sparse_dots", [](edge_image& e) { e.dots(0.002, 0, 599, 4); }},
        {"circle", [](edge_image& e) {
             for (int a = 0; a < 3600; ++a)
                 e.light(int(std::lround(200 + 150 * std::cos(a * M_PI / 1800))), int(std::lround(300 + 150 * std::sin(a * M_PI / 1800))));
         }},
        // Straight but too short to pin the angle down: 5 sampled rows, the ends wander by a pixel.
        {"short_ragged_segment", [](edge_image& e) {
             for (int y = 0; y < 70; ++y) {
                 e.light(100 + (y / 15) % 2, y);
                 e.light(300 + y / 40, y);
             }
         }},
        // A straight border that lies along the side of the picture is where the picture ends.
        {"border_along_the_side", [](edge_image& e) {
             e.line(2, 0.003, 0, 599);
             e.line(396, -0.003, 0, 599);
         }},
    };
    for (const row& r : rows) {
        edge_image e(400, 600);
        r.draw(e);
        const ks::geometry::straightening_estimate found = ks::geometry::estimate_straightening(e.view, whole);
        EXPECT_FALSE(found.accepted) << r.name;
        EXPECT_EQ(found.angle, 0.0f) << r.name << ", agreeing " << found.agreeing_share << ", uncertainty "
                                     << found.angle_uncertainty;
    }
}

TEST(straightening_angle, same_ends_for_every_pixel_size)
{
    // 4- and 1-byte rows are walked eight bytes at a time, 3-byte rows pixel by pixel. Pixels
    // with a high bit but a dark mean (200, 40, 40), opaque alpha, bright ones just above the
    // threshold or bright through one byte, at any column, must give the same ends in every form.
    for (unsigned seed = 1; seed <= 6; ++seed) {
        std::mt19937 random(seed);
        std::uniform_int_distribution<int> column(0, 200), kind(0, 9);
        canvas four(203, 300, 4), three(203, 300, 3), one(203, 300, 1);
        auto put = [&](int x, int y, uint8_t b, uint8_t g, uint8_t r) {
            const uint8_t bgr[3] = {b, g, r};
            for (int c = 0; c < 3; ++c)
                four.view.at(x, y)[c] = three.view.at(x, y)[c] = bgr[c];
            four.view.at(x, y)[3] = 255;
            one.view.at(x, y)[0] = uint8_t((b + g + r) / 3);
        };
        for (int y = 0; y < 300; ++y) {
            for (int x = 0; x < 203; ++x)
                put(x, y, 0, 0, 0);
            for (int n = 0; n < 6; ++n) {
                const int x = column(random), k = kind(random);
                if (k < 4)
                    put(x, y, 200, 40, 40); // dark
                else if (k < 6)
                    put(x, y, 129, 130, 128); // bright (mean 129)
                else // bright through one byte alone
                    put(x, y, k == 6 ? 255 : 100, k == 7 ? 255 : 100, k >= 8 ? 255 : 100);
            }
            put(30 + int(seed) + y / 25, y, 129, 129, 130);
            put(170 - y / 25, y, 255, 255, 255);
        }
        const ks::geometry::straightening_estimate a = ks::geometry::estimate_straightening(four.view, whole);
        const ks::geometry::straightening_estimate b = ks::geometry::estimate_straightening(three.view, whole);
        const ks::geometry::straightening_estimate c = ks::geometry::estimate_straightening(one.view, whole);
        for (const auto* e : {&a, &c}) {
            EXPECT_EQ(e->kept_rows, b.kept_rows) << seed;
            EXPECT_EQ(e->agreeing_ends, b.agreeing_ends) << seed;
            EXPECT_EQ(e->angle, b.angle) << seed;
        }
        EXPECT_GT(b.kept_rows, 15) << seed;
    }
}

TEST(median_average, middle_half)
{
    EXPECT_FLOAT_EQ(ks::median_average({8, 1, 7, 2, 6, 3, 5, 4}), 4.5f);       // mean of 3, 4, 5, 6
    EXPECT_FLOAT_EQ(ks::median_average({100, -50, 1, 2, 3, 9}), 1.5f);       // q = 1: 1 and 2
    EXPECT_EQ(ks::median_average({1, 2, 3}), 0.0f);
}

} // namespace
