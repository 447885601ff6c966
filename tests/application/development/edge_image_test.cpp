#include "development/development_pipeline.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr uint32_t untouched = 0x12345678u;
constexpr uint32_t white = 0xFFFFFFFFu;
constexpr uint32_t black = 0xFF000000u;

uint32_t grey(int v)
{
    return 0xFF000000u | uint32_t(v) << 16 | uint32_t(v) << 8 | uint32_t(v);
}

// Rows of width + extra pixels; the extra pixels are bright, so reading one shows.
struct canvas {
    int width, height, extra;
    std::vector<ks::pixel_argb> pixels;

    canvas(int width, int height, int extra, uint32_t fill)
        : width(width), height(height), extra(extra), pixels(size_t((width + extra) * height), ks::pixel_argb(fill))
    {
        for (int y = 0; y < height; ++y)
            for (int x = width; x < width + extra; ++x)
                at(x, y) = white;
    }
    ks::pixel_argb& at(int x, int y) { return pixels[size_t(y * (width + extra) + x)]; }
    ks::image_access_argb32 view() { return {pixels.data(), width, height, extra}; }
};

// What each pixel of the first width columns became: W white, B black, . as it was.
std::vector<std::string> picture(canvas& result, const canvas& before)
{
    std::vector<std::string> rows;
    for (int y = 0; y < result.height; ++y) {
        std::string row;
        for (int x = 0; x < result.width; ++x) {
            const uint32_t v = result.at(x, y);
            const size_t i = size_t(y * (before.width + before.extra) + x);
            row += v == uint32_t(before.pixels[i]) ? '.' : v == white ? 'W' : v == black ? 'B' : '?';
        }
        rows.push_back(row);
    }
    for (int y = 0; y < result.height; ++y)
        for (int x = result.width; x < result.width + result.extra; ++x)
            EXPECT_EQ(uint32_t(result.at(x, y)), white) << "the extra pixel " << x << "," << y << " was written";
    return rows;
}

TEST(edge_image, a_pixel_is_white_where_its_grey_stands_out_from_its_row_neighbours)
{
    // Seven pixels, the rectangle on columns 1 to 5: columns 2 to 4 are written. The columns
    // outside it are bright, so a neighbour read across the rectangle's edge would show.
    // t = 16 a - 8 (a left + a right) is a multiple of 8: 64 is the last black, 72 the first white.
    const uint32_t g = grey(255);
    const struct {
        const char* name;
        uint32_t row[5];
        const char* expected;
    } cases[] = {
        {"t_64_is_black", {grey(0), grey(0), grey(4), grey(0), grey(0)}, "..BBB.."},
        {"t_72_is_white", {grey(0), grey(1), grey(5), grey(0), grey(0)}, "..BWB.."},
        // (4 + 5 + 5) / 3 truncates to 4 (t 64); rounded or in float it would be white.
        {"grey_is_the_truncated_third", {grey(0), grey(0), 0xFF050504u, grey(0), grey(0)}, "..BBB.."},
        // Past 255 t is capped, not wrapped: 256 and 4080 stay white, a sum of 765 does not overflow.
        {"t_256_capped_stays_white", {grey(0), grey(0), grey(16), grey(0), grey(0)}, "..BWB.."},
        {"t_4080_capped_stays_white", {grey(0), grey(0), grey(255), grey(0), grey(0)}, "..BWB.."},
        {"negative_t_is_black", {grey(255), grey(0), grey(255), grey(0), grey(255)}, "..BWB.."},
        {"flat_row_is_black", {grey(200), grey(200), grey(200), grey(200), grey(200)}, "..BBB.."},
        {"alpha_is_not_read", {grey(0), grey(0), 0x00101010u, grey(0), grey(0)}, "..BWB.."},
    };
    development_pipeline pipeline;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        canvas source(7, 1, 0, g);
        for (int x = 0; x < 5; ++x)
            source.at(x + 1, 0) = c.row[x];
        canvas destination(7, 1, 0, untouched);
        const canvas before = destination;
        pipeline.calculate_edge_image(QRect(1, 0, 5, 1), source.view(), destination.view());
        EXPECT_EQ(picture(destination, before), std::vector<std::string>{c.expected});
    }
}

TEST(edge_image, rectangles_views_and_the_working_image)
{
    // Three rows of nine; the rectangle's first and last column are never written. In place,
    // the flat last row shows a neighbour read after it was written (black, then white).
    const int rows[3][9] = {
        {0, 0, 16, 0, 0, 0, 16, 0, 0},
        {0, 16, 0, 0, 16, 0, 0, 16, 0},
        {100, 100, 100, 100, 100, 100, 100, 100, 100},
    };
    enum class from { View, WorkingImage, SameView };
    const struct {
        const char* name;
        QRect rect;
        int source_extra, destination_extra;
        from source;
        std::vector<std::string> expected;
    } cases[] = {
        {"whole_rows", QRect(1, 0, 7, 3), 0, 0, from::View, {"..WBBBW..", "..BBWBB..", "..BBBBB.."}},
        {"extra_pixels_in_both_views", QRect(1, 0, 7, 3), 3, 1, from::View, {"..WBBBW..", "..BBWBB..", "..BBBBB.."}},
        {"one_row_in_the_middle", QRect(1, 1, 7, 1), 2, 0, from::View, {".........", "..BBWBB..", "........."}},
        {"exactly_5_wide", QRect(2, 0, 5, 3), 0, 2, from::View, {"...BBB...", "...BWB...", "...BBB..."}},
        {"4_wide_does_nothing", QRect(2, 0, 4, 3), 0, 0, from::View, {".........", ".........", "........."}},
        {"upside_down_does_nothing", QRect(QPoint(1, 2), QPoint(7, 0)), 0, 0, from::View,
         {".........", ".........", "........."}},
        {"empty_source_reads_the_working_image", QRect(1, 0, 7, 3), 0, 1, from::WorkingImage,
         {"..WBBBW..", "..BBWBB..", "..BBBBB.."}},
        {"in_place", QRect(1, 0, 7, 3), 2, 2, from::SameView, {"..W...W..", "....W....", "..BBBBB.."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        development_pipeline pipeline;
        canvas source(9, 3, c.source_extra, 0);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 9; ++x)
                source.at(x, y) = grey(rows[y][x]);
        // In place the untouched pixels are the source's own; the others are black or white.
        canvas destination = c.source == from::SameView ? source : canvas(9, 3, c.destination_extra, untouched);
        const canvas before = destination;
        ks::image_access_argb32 source_view = source.view();
        if (c.source == from::WorkingImage) {
            pipeline.image_rotated_cropped = development_pipeline::working_image(9, 3, false);
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < 9; ++x)
                    pipeline.image_rotated_cropped.impl.setPixel(x, y, grey(rows[y][x]));
            // Empty by its size, though it points at pixels: those must not be read.
            for (ks::pixel_argb& p : source.pixels)
                p = white;
            source_view = {source.pixels.data(), 9, 0, 0};
        }
        if (c.source == from::SameView)
            source_view = destination.view();
        pipeline.calculate_edge_image(c.rect, source_view, destination.view());
        EXPECT_EQ(picture(destination, before), c.expected);
    }

    // A rectangle that does not lie inside both views is a caller's fault, thrown, not written.
    development_pipeline pipeline;
    canvas small(9, 3, 0, 0);
    canvas narrow(8, 3, 0, untouched);
    EXPECT_THROW(pipeline.calculate_edge_image(QRect(2, 0, 8, 3), small.view(), small.view()), std::string);
    EXPECT_THROW(pipeline.calculate_edge_image(QRect(1, 0, 8, 3), small.view(), narrow.view()), std::string);
    EXPECT_THROW(pipeline.calculate_edge_image(QRect(0, 0, 5, 3), ks::image_access_argb32(), narrow.view()), std::string);
}

} // namespace
