/*
 * Checks the band scaling kernels on small byte rasters built by canvas. The kernels covered are
 * nearest, rounded and fixed-point sampling, scaling with an offset, bilinear enlargement, and
 * two-pass area reduction. Each kernel takes a source raster, a destination raster and an
 * inclusive first and last index. For the enlarging and nearest kernels that range is destination
 * rows. For reduction, reduce_rows narrows each row into an intermediate canvas of the target
 * width and the source height, then reduce_columns finishes over a range of columns.
 */
#include "ks/geometry/scale_kernels.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

// The sampling rules of the scaling operations on plain rasters made here. Source pixel
// (x, y) of a "coordinate" image holds x in byte 0 and y in byte 1, so a result shows where
// each of its pixels came from.
namespace {

using namespace ks::geometry;

// Owns the pixel bytes and a raster view over them; the view's stride is w * bpp, so rows are
// packed with no padding.
struct canvas {
    std::vector<uint8_t> bytes;
    raster view;
    canvas(int w, int h, int bpp, uint8_t value = 0) : bytes(size_t(w) * h * bpp, value)
    {
        view = raster{bytes.data(), w, h, int64_t(w) * bpp, bpp};
    }
    static canvas coordinates(int w, int h)
    {
        canvas c(w, h, 4);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                c.view.at(x, y)[0] = uint8_t(x);
                c.view.at(x, y)[1] = uint8_t(y);
                // Alpha 255 marks a written pixel, so tests can tell it from an untouched
                // background of 0.
                c.view.at(x, y)[3] = 255;
            }
        return c;
    }
    std::pair<int, int> source_of(int x, int y) const { return {view.at(x, y)[0], view.at(x, y)[1]}; }
};

TEST(fast_scaling, nearest_samples_the_top_left_of_the_footprint)
{
    canvas s = canvas::coordinates(4, 4);
    canvas half(2, 2, 4);
    // 4 -> 2 in each direction: output (x, y) reads source (2x, 2y), the top left of its 2 x 2
    // footprint.
    scale_nearest_rows(s.view, half.view, 0, 1);
    EXPECT_EQ(half.source_of(0, 0), std::make_pair(0, 0));
    EXPECT_EQ(half.source_of(1, 0), std::make_pair(2, 0));
    EXPECT_EQ(half.source_of(0, 1), std::make_pair(0, 2));
    EXPECT_EQ(half.source_of(1, 1), std::make_pair(2, 2));

    canvas small = canvas::coordinates(2, 2);
    canvas twice(4, 4, 4);
    // 2 -> 4: output x reads x / 2, so x = 3 reads source column 1.
    scale_nearest_rows(small.view, twice.view, 0, 3);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(twice.source_of(x, y), std::make_pair(x / 2, y / 2));
}

TEST(fast_scaling, rounded_and_fixed_point_rules)
{
    // One byte, rounded: 3 -> 2 columns samples 0 and trunc(1.5 + 0.5) = 2.
    canvas grey(3, 1, 1);
    grey.bytes = {10, 20, 30};
    canvas out(2, 1, 1);
    scale_nearest_rounded_rows(grey.view, out.view, 0, 0);
    EXPECT_EQ(out.bytes, (std::vector<uint8_t>{10, 30}));

    // Fixed point: a pixel and a half to the lower right, clamped.
    canvas s = canvas::coordinates(4, 4);
    canvas same(4, 4, 4);
    // Same size, yet output x reads x + 1; x = 3 would read column 4, which is clamped to 3.
    scale_nearest_fixed_rows(s.view, same.view, 0, 3);
    const int column_of[4] = {1, 2, 3, 3};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(same.source_of(x, y), std::make_pair(column_of[x], column_of[y]));
}

TEST(fast_scaling, scaled_and_translated)
{
    canvas s = canvas::coordinates(4, 3);
    canvas shifted(4, 3, 4, 0);
    // With scale 1 and an offset of 2, output column x reads source x + 2. Column 0 reads 2 and
    // column 1 reads 3, while column 2 would read 4, past the width, so it is not written.
    scale_translate_rows(s.view, shifted.view, 1.0f, 2, 0, 0, 2);
    EXPECT_EQ(shifted.source_of(0, 1), std::make_pair(2, 1));
    EXPECT_EQ(shifted.source_of(1, 2), std::make_pair(3, 2));
    EXPECT_EQ(shifted.view.at(2, 0)[3], 0); // left as it was
    EXPECT_EQ(shifted.view.at(3, 2)[3], 0);

    canvas doubled(4, 3, 4, 0);
    // At scale 0.5 output x reads x * 0.5 truncated, so columns 0 and 1 both read 0.
    scale_translate_rows(s.view, doubled.view, 0.5f, 0, 0, 0, 2);
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(doubled.source_of(x, 2).first, x / 2);
    // A position between -1 and 0 truncates to column 0.
    canvas left(3, 1, 4, 0);
    // Positions follow x * 0.5 - 1, so column 0 gives -1 and column 1 gives -0.5.
    scale_translate_rows(s.view, left.view, 0.5f, -1, 0, 0, 0);
    EXPECT_EQ(left.view.at(0, 0)[3], 0); // -1: outside
    EXPECT_EQ(left.source_of(1, 0), std::make_pair(0, 0));
    EXPECT_EQ(left.view.at(1, 0)[3], 255);
}

TEST(bilinear_scaling, enlargement_and_area_average_examples)
{
    // 2 x 2 -> 4 x 4: corner-aligned, halfway columns average, last ones clamp.
    canvas s(2, 2, 4);
    // Entry i goes to (i % 2, i / 2): top left, top right, bottom left, bottom right.
    const uint8_t px[4][4] = {{10, 20, 30, 255}, {21, 40, 60, 255}, {100, 0, 7, 0}, {200, 9, 9, 9}};
    for (int i = 0; i < 4; ++i)
        std::copy(px[i], px[i] + 4, s.view.at(i % 2, i / 2));
    canvas big(4, 4, 4);
    enlarge_rows_4(s.view, big.view, 0, 3);
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(big.view.at(0, 0)[c], px[0][c]);
        // Column 1 is halfway between source columns 0 and 1 and truncates, e.g. (10 + 21) / 2 =
        // 15.
        EXPECT_EQ(big.view.at(1, 0)[c], (px[0][c] + px[1][c]) / 2);
        EXPECT_EQ(big.view.at(3, 3)[c], px[3][c]);
    }

    // Reductions along a row, per channel, halves away from zero.
    auto reduce = [](std::vector<uint8_t> row, int to) {
        canvas from(int(row.size()), 1, 1);
        from.bytes = row;
        canvas mid(to, 1, 1), out(to, 1, 1);
        // Range 0..0 is the single row; the column pass then covers columns 0..to - 1.
        reduce_rows(from.view, mid.view, 0, 0);
        reduce_columns(mid.view, out.view, 0, to - 1);
        return out.bytes;
    };
    // 10.5 and 40.5 round up to 11 and 41.
    EXPECT_EQ(reduce({10, 11, 40, 41}, 2), (std::vector<uint8_t>{11, 41}));
    // (P0 + P1 / 2) / 1.5 and (P1 / 2 + P2) / 1.5 with 30, 60, 90: 40 and 80.
    EXPECT_EQ(reduce({30, 60, 90}, 2), (std::vector<uint8_t>{40, 80}));
    EXPECT_EQ(reduce({3, 1, 4, 1, 5}, 5), (std::vector<uint8_t>{3, 1, 4, 1, 5}));
}

TEST(bilinear_scaling, uniform_stays_uniform)
{
    // A fixed seed keeps the 40 size combinations the same on every run.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> size(1, 60);
    for (int trial = 0; trial < 40; ++trial) {
        const int bpp = trial % 2 ? 4 : 1;
        const int w = size(random), h = size(random), w2 = size(random), h2 = size(random);
        canvas s(w, h, bpp, 173);
        canvas out(w2, h2, bpp, 0);
        // Reduction is used only when neither side grows; any growth goes to the enlarging kernel
        // for the pixel size.
        if (w >= w2 && h >= h2) {
            canvas mid(w2, h, bpp);
            reduce_rows(s.view, mid.view, 0, h - 1);
            reduce_columns(mid.view, out.view, 0, w2 - 1);
        } else if (bpp == 4) {
            enlarge_rows_4(s.view, out.view, 0, h2 - 1);
        } else {
            enlarge_rows_1(s.view, out.view, 0, h2 - 1);
        }
        for (uint8_t b : out.bytes)
            ASSERT_EQ(b, 173) << w << "x" << h << " -> " << w2 << "x" << h2 << " bpp " << bpp;
    }
}

} // namespace
