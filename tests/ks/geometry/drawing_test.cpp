#include "ks/geometry/line_drawing.h"
#include "ks/foundation/exception.h"
#include "ks/geometry/polygon.h"
#include "ks/image/image_unified.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

// Lines, clipping, strokes and polygons on small plain rasters made here.
namespace {

using namespace ks::geometry;

struct canvas {
    std::vector<uint8_t> bytes;
    raster view;
    canvas(int w, int h, int bpp, uint8_t value = 0) : bytes(size_t(w) * h * bpp, value)
    {
        view = raster{bytes.data(), w, h, int64_t(w) * bpp, bpp};
    }
    uint8_t at(int x, int y, int c = 0) const { return view.at(x, y)[c]; }
    std::set<std::pair<int, int>> changed(uint8_t background) const
    {
        std::set<std::pair<int, int>> s;
        for (int y = 0; y < view.height; ++y)
            for (int x = 0; x < view.width; ++x)
                if (at(x, y) != background)
                    s.insert({x, y});
        return s;
    }
};

line_colour grey(uint8_t v) { return line_colour{{v, v, v, v}}; }

struct point {
    int x, y;
};

TEST(clip_line, cases)
{
    struct row {
        const char* name;
        int x0, y0, x1, y1;
        bool rejected;
        int cx0, cy0, cx1, cy1;
    };
    const row rows[] = {
        {"inside", 1, 2, 8, 7, false, 1, 2, 8, 7},
        {"wholly_left", -5, 0, -1, 9, true, 0, 0, 0, 0},
        {"wholly_below", 0, 10, 9, 14, true, 0, 0, 0, 0},
        {"across_horizontally", -10, 5, 10, 5, false, 0, 5, 9, 5},
        {"cut_truncated_left", -3, 0, 7, 4, false, 0, 1, 7, 4},   // y = 1.2
        {"cut_top_and_bottom", 2, -4, 6, 12, false, 3, 0, 5, 9},  // x = 3 and 5.25
    };
    for (const row& r : rows) {
        int x0 = r.x0, y0 = r.y0, x1 = r.x1, y1 = r.y1;
        bool rejected = ks::clip_line(x0, y0, x1, y1, 9, 9);
        EXPECT_EQ(rejected, r.rejected) << r.name;
        if (!r.rejected) {
            EXPECT_EQ(x0, r.cx0) << r.name;
            EXPECT_EQ(y0, r.cy0) << r.name;
            EXPECT_EQ(x1, r.cx1) << r.name;
            EXPECT_EQ(y1, r.cy1) << r.name;
        }
    }
    // Endpoints far outside the int range's middle do not overflow.
    int x0 = -2000000000, y0 = -2000000000, x1 = 2000000000, y1 = 2000000000;
    EXPECT_FALSE(ks::clip_line(x0, y0, x1, y1, 9, 9));
    EXPECT_TRUE(x0 >= 0 && x0 <= 9 && y0 >= 0 && y0 <= 9 && x1 >= 0 && x1 <= 9 && y1 >= 0 && y1 <= 9);
}

TEST(thin_line, pixels_and_clipping)
{
    canvas c(8, 6, 1);
    draw_thin_line(c.view, 0, 0, 3, 1, grey(9));
    EXPECT_EQ(c.changed(0), (std::set<std::pair<int, int>>{{0, 0}, {1, 0}, {2, 1}, {3, 1}}));

    canvas dot(8, 6, 3);
    draw_thin_line(dot.view, 4, 2, 4, 2, line_colour{{1, 2, 3, 0}});
    EXPECT_EQ(dot.changed(0), (std::set<std::pair<int, int>>{{4, 2}}));
    EXPECT_EQ(dot.at(4, 2, 2), 3);

    // Crossing the image: cut at the borders, every stored pixel inside.
    canvas cut(8, 6, 1);
    draw_thin_line(cut.view, -20, 3, 30, 3, grey(5));
    EXPECT_EQ(cut.changed(0).size(), 8u);
    canvas outside(8, 6, 1);
    draw_thin_line(outside.view, -20, -1, -2, 40, grey(5));
    EXPECT_TRUE(outside.changed(0).empty());
}

// A horizontal stroke on a one-byte image, value 200 on 0: the soft-edge profile across it.
TEST(thick_line, profile_of_radius_and_hardness)
{
    canvas c(60, 40, 1);
    thick_line stroke;
    stroke.radius = 10;
    stroke.hardness = 0.5f;
    draw_thick_line(c.view, 20, 20, 30, 20, grey(200), stroke);
    // Distance from the centre line -> value: full up to 5, then linear to 0 at 10.
    const std::pair<int, int> profile[] = {{0, 200}, {3, 200}, {5, 200}, {6, 160}, {8, 80}, {10, 0}, {11, 0}};
    for (auto [d, want] : profile) {
        EXPECT_EQ(c.at(25, 20 + d), want) << "below, distance " << d;
        EXPECT_EQ(c.at(25, 20 - d), want) << "above, distance " << d;
        EXPECT_EQ(c.at(30 + d, 20), want) << "round end, distance " << d;
    }
}

TEST(thick_line, radius_thresholds)
{
    // Radius 1: only the thin centre line, unblended.
    canvas thin(30, 20, 1);
    thick_line stroke;
    stroke.radius = 1;
    stroke.hardness = 0;
    draw_thick_line(thin.view, 3, 3, 20, 9, grey(200), stroke);
    canvas reference(30, 20, 1);
    draw_thin_line(reference.view, 3, 3, 20, 9, grey(200));
    EXPECT_EQ(thin.bytes, reference.bytes);

    // Radius 3: a blended stroke with the solid centre line on top; radius 4: the stroke only,
    // so some centre-line pixel off the exact centre stays partly blended.
    auto centre_solid = [&](float radius) {
        canvas c(30, 20, 1);
        thick_line s;
        s.radius = radius;
        s.hardness = 0;
        draw_thick_line(c.view, 3, 3, 20, 9, grey(200), s);
        bool all = true;
        for (auto xy : reference.changed(0))
            all = all && c.at(xy.first, xy.second) == 200;
        EXPECT_GT(c.changed(0).size(), reference.changed(0).size()) << "radius " << radius;
        return all;
    };
    EXPECT_TRUE(centre_solid(3));
    EXPECT_FALSE(centre_solid(4));

    // A single point with radius above 1 is a round dot.
    canvas dot(21, 21, 1);
    stroke.radius = 5;
    stroke.hardness = 0.9f;
    draw_thick_line(dot.view, 10, 10, 10, 10, grey(200), stroke);
    EXPECT_EQ(dot.at(10, 14), 200);
    EXPECT_EQ(dot.at(14, 10), 200);
    EXPECT_EQ(dot.at(14, 14), 0); // distance 5.66, outside the dot
}

TEST(thick_line, centre_line_outside_draws_nothing)
{
    canvas c(20, 20, 1);
    thick_line stroke;
    stroke.radius = 8;
    stroke.hardness = 0.5f;
    draw_thick_line(c.view, -2, 0, -2, 19, grey(200), stroke);
    EXPECT_TRUE(c.changed(0).empty());
}

TEST(thick_line, four_channel_blending)
{
    // Alpha 0 lowers the alpha of covered pixels and keeps their colour channels.
    canvas c(20, 20, 4, 0);
    for (size_t i = 0; i < c.bytes.size(); i += 4) {
        c.bytes[i] = 10;
        c.bytes[i + 1] = 20;
        c.bytes[i + 2] = 30;
        c.bytes[i + 3] = 255;
    }
    thick_line stroke;
    stroke.radius = 6;
    stroke.hardness = 0.5f;
    draw_thick_line(c.view, 5, 10, 15, 10, line_colour{{90, 90, 90, 0}}, stroke);
    EXPECT_EQ(c.at(10, 10, 3), 0);        // core: fully transparent
    EXPECT_GT(c.at(10, 15, 3), 0);        // soft edge: partly
    EXPECT_LT(c.at(10, 15, 3), 255);
    EXPECT_EQ(c.at(10, 10, 0), 10);
    EXPECT_EQ(c.at(10, 15, 2), 30);
    EXPECT_EQ(c.at(10, 0, 3), 255);       // outside

    // An opaque colour at full weight replaces the pixel.
    draw_thick_line(c.view, 5, 10, 15, 10, line_colour{{1, 2, 3, 255}}, stroke);
    EXPECT_EQ(c.at(10, 10, 0), 1);
    EXPECT_EQ(c.at(10, 10, 3), 255);
}

TEST(thick_line, joint_adds_only_the_missing_coverage)
{
    thick_line first;
    first.radius = 10;
    first.hardness = 0.5f;
    auto draw_two = [&](bool joined, uint8_t second_value) {
        canvas c(80, 60, 1);
        draw_thick_line(c.view, 10, 20, 30, 20, grey(200), first);
        canvas after_first = c;
        thick_line second = first;
        if (joined) {
            second.previous_x = 10;
            second.previous_y = 20;
        }
        draw_thick_line(c.view, 30, 20, 30, 50, grey(second_value), second);
        return std::make_pair(after_first.bytes, c.bytes);
    };
    auto [alone, joined] = draw_two(true, 200);
    auto [alone2, doubled] = draw_two(false, 200);
    auto at = [](const std::vector<uint8_t>& b, int x, int y) { return b[size_t(y) * 80 + x]; };
    // (22, 24): inside the first stroke's core, in the second's soft edge: the divisor of the
    // joint's weight is 0 and the pixel is left as the first stroke made it, whatever colour
    // the second stroke has.
    EXPECT_EQ(at(draw_two(true, 100).second, 22, 24), 200);
    EXPECT_LT(at(draw_two(false, 100).second, 22, 24), 200);
    // (37, 13): soft edge of both; the joined segment adds less than a second plain stroke.
    EXPECT_LT(at(joined, 37, 13), at(doubled, 37, 13));
    EXPECT_GE(at(joined, 37, 13), at(alone, 37, 13));
}

TEST(polygon, triangle_rows_and_count)
{
    canvas c(10, 10, 1);
    std::vector<point> triangle{{0, 0}, {4, 0}, {0, 4}};
    EXPECT_EQ(fill_polygon(c.view, triangle, grey(7), false), 6);
    EXPECT_EQ(c.changed(0), (std::set<std::pair<int, int>>{{0, 1}, {1, 1}, {2, 1}, {0, 2}, {1, 2}, {0, 3}}));

    canvas few(10, 10, 1);
    EXPECT_EQ(fill_polygon(few.view, std::vector<point>{{0, 0}, {9, 9}}, grey(7), false), 0);
    EXPECT_TRUE(few.changed(0).empty());
}

TEST(polygon, clipped_to_the_image)
{
    canvas left(10, 10, 1);
    // A rectangle from x -5 to 3 over rows 2..5: filled from column 0.
    std::vector<point> rect{{-5, 2}, {3, 2}, {3, 6}, {-5, 6}};
    EXPECT_EQ(fill_polygon(left.view, rect, grey(7), false), 4 * 3);
    EXPECT_EQ(left.at(0, 3), 7);
    EXPECT_EQ(left.at(3, 3), 0);

    canvas right(10, 10, 1);
    std::vector<point> beyond{{12, 2}, {20, 2}, {20, 6}, {12, 6}};
    EXPECT_EQ(fill_polygon(right.view, beyond, grey(7), false), 0);
    EXPECT_TRUE(right.changed(0).empty());
}

TEST(polygon, alpha_only_keeps_colour_channels)
{
    canvas c(10, 10, 4, 50);
    std::vector<point> rect{{1, 1}, {5, 1}, {5, 5}, {1, 5}};
    fill_polygon(c.view, rect, line_colour{{1, 2, 3, 99}}, true);
    EXPECT_EQ(c.at(2, 3, 3), 99);
    EXPECT_EQ(c.at(2, 3, 0), 50);
    EXPECT_EQ(c.at(2, 3, 2), 50);
    fill_polygon(c.view, rect, line_colour{{1, 2, 3, 99}}, false);
    EXPECT_EQ(c.at(2, 3, 0), 1);
}

TEST(path, segments_and_closing)
{
    canvas none(20, 20, 1);
    stroke_path(none.view, std::vector<point>{{5, 5}}, grey(200), 3, 0, true);
    EXPECT_TRUE(none.changed(0).empty());

    // Closed path of two points: the same segment twice, soft edges blended twice.
    canvas once(20, 20, 1), twice(20, 20, 1);
    std::vector<point> two{{3, 10}, {16, 10}};
    stroke_path(once.view, two, grey(200), 5, 0, false);
    stroke_path(twice.view, two, grey(200), 5, 0, true);
    EXPECT_EQ(once.at(10, 10), 200);
    EXPECT_GT(twice.at(10, 13), once.at(10, 13));
}

// The facade members on the image types: colours as the types hold them, pixel sizes checked.
TEST(drawing_members, image_types)
{
    ks::image_unified<ks::image_freeimage> fi;
    fi.impl = ks::image_freeimage(10, 10, ks::pixel_argb(0xff000000u));
    std::vector<ks::point_2d> triangle{{0, 0}, {4, 0}, {0, 4}};
    EXPECT_EQ(fi.draw_polygon(triangle, ks::pixel_argb(0xff00ff00u), false), 6);
    EXPECT_EQ(fi.impl.get(1, 1).value, 0xff00ff00u);
    EXPECT_EQ(fi.draw_polygon(triangle, ks::pixel_argb(0x40ffffffu), true), 6);
    EXPECT_EQ(fi.impl.get(1, 1).value, 0x4000ff00u);
    fi.draw_line(0, 9, 9, 9, ks::pixel_argb(0xffff0000u));
    EXPECT_EQ(fi.impl.get(5, 9).value, 0xffff0000u);

    ks::image_unified<ks::image_freeimage> rgb;
    rgb.impl = ks::image_freeimage(10, 10, ks::pixel_argb(0xff000000u));
    rgb.impl.set_bytes_per_pixel(3);
    for (auto draw : std::vector<std::function<void()>>{
             [&] { rgb.draw_line(0, 0, 5, 5, ks::pixel_argb(0xffffffffu)); },
             [&] { rgb.draw_line(0, 0, 5, 5, ks::pixel_argb(0xffffffffu), 3, 0.5f, 0, 0, -1, -1); },
             [&] { rgb.draw_path({{0, 0}, {5, 5}}, ks::pixel_argb(0xffffffffu), 3, 0.5f, false); },
             [&] { rgb.draw_polygon(triangle, ks::pixel_argb(0xffffffffu), false); },
             [&] { (void)rgb.correct_rotation(QRect()); }}) {
        try {
            draw();
            ADD_FAILURE() << "a 24-bit bitmap was accepted";
        } catch (const ks::exception& e) {
            EXPECT_EQ(std::string(e.what()).rfind("ERROR: ", 0), 0u);
        }
    }

    // An 8-bit QImage is drawn into as ARGB32.
    QImage g8(12, 12, QImage::Format_Grayscale8);
    g8.fill(0);
    ks::image_unified<ks::image_crossbreed> qt(g8);
    qt.draw_path({{2, 6}, {9, 6}}, ks::pixel_argb(0xffffffffu), 3, 0.5f, true);
    EXPECT_EQ(qt.impl.depth(), 32);
    EXPECT_EQ(qt.impl.pixel(5, 6), 0xffffffffu);

    ks::image_unified<ks::image_simple<3, unsigned char>> three(8, 8, false);
    std::memset(three.impl.data(), 0, 8 * 8 * 3);
    three.draw_line(0, 0, 7, 0, ks::pixel<3, unsigned char>{{1, 2, 3}});
    EXPECT_EQ(three.impl.get(7, 0)[2], 3);
}

} // namespace
