/*
 * Checks the SSE2 and AVX2 box blur row and column passes against the reference model from
 * pass_support. It also pins worked values that show where each family rounds and where it
 * truncates. run picks the passes for a family and byte count and runs them band by band through
 * run_passes; either pass can be switched off to test the other alone. AVX2 checks are skipped on
 * machines without AVX2.
 */
#include "pass_support.h"
#include "ks/filters/box_blur_passes.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace filter_reference;

struct pass_functions {
    void (*rows)(const ks::byte_plane&, const ks::byte_plane&, int, int, int);
    void (*columns)(const ks::byte_plane&, const ks::byte_plane&, int, int, int);
};

pass_functions passes(family f, int bpp)
{
    // Any byte count other than 4 selects the one-byte passes.
    if (f == family::sse2)
        return bpp == 4 ? pass_functions{ks::blur_box_rows_bpp4_sse2, ks::blur_box_columns_bpp4_sse2}
                        : pass_functions{ks::blur_box_rows_bpp1_sse2, ks::blur_box_columns_bpp1_sse2};
    return bpp == 4 ? pass_functions{ks::blur_box_rows_bpp4_avx2, ks::blur_box_columns_bpp4_avx2}
                    : pass_functions{ks::blur_box_rows_bpp1_avx2, ks::blur_box_columns_bpp1_avx2};
}

// Runs the passes band by band, as the band runner would with `bands` bands.
image run(const image& src, int r, family f, int bands, bool rows = true, bool columns = true)
{
    pass_functions p = passes(f, src.bpp);
    // A null pointer makes run_passes skip that pass.
    return run_passes(src, r, bands, rows ? p.rows : nullptr, columns ? p.columns : nullptr);
}

struct layout_case {
    const char* name;
    int width, height, bpp, radius, bands;
};

class box_blur_layout : public ::testing::TestWithParam<std::tuple<layout_case, family>> {};

TEST_P(box_blur_layout, matches_reference_model)
{
    auto [c, f] = GetParam();
    if (f == family::avx2 && !has_avx2())
        GTEST_SKIP() << "no AVX2";
    // The seed comes from the case's size and radius, so each case gets its own repeatable image.
    image src = random_image(c.width, c.height, c.bpp, unsigned(c.width * 131 + c.height * 7 + c.radius));
    image got = run(src, c.radius, f, c.bands);
    image want = box_blur(src, c.radius, f, c.bands);
    ASSERT_EQ(got.bytes.size(), want.bytes.size());
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x)
            for (int ch = 0; ch < c.bpp; ++ch)
                ASSERT_EQ(int(got.at(x, y, ch)), int(want.at(x, y, ch))) << "at " << x << "," << y << " channel " << ch;
}

// The cases cover tails after full blocks, several bands, a radius larger than the image, a single
// row or column, and widths below a vector's width.
const layout_case layout_cases[] = {
    {"bpp4_wide_one_band", 100, 37, 4, 3, 1},
    {"bpp4_three_bands_tails", 101, 53, 4, 5, 3},
    {"bpp4_eight_bands_small", 70, 19, 4, 2, 8},
    {"bpp4_radius_beyond_image", 40, 9, 4, 60, 2},
    {"bpp4_one_row", 67, 1, 4, 4, 3},
    {"bpp4_one_column", 1, 45, 4, 3, 1},
    {"bpp1_rows_groups_and_rest", 131, 100, 1, 4, 1},
    {"bpp1_three_bands", 97, 61, 1, 7, 3},
    {"bpp1_eight_bands", 130, 71, 1, 1, 8},
    {"bpp1_narrow_rows", 3, 40, 1, 2, 2},
    {"bpp1_width_five", 5, 33, 1, 9, 1},
    {"bpp1_radius_20", 64, 40, 1, 20, 1},
};

std::string case_name(const ::testing::TestParamInfo<box_blur_layout::ParamType>& info)
{
    return std::string(std::get<0>(info.param).name) + "_" + name(std::get<1>(info.param));
}

INSTANTIATE_TEST_SUITE_P(cases, box_blur_layout,
                         ::testing::Combine(::testing::ValuesIn(layout_cases), ::testing::Values(family::sse2, family::avx2)),
                         case_name);

// The worked values: rows are given per channel, the same values in every channel.
struct line_case {
    const char* name;
    std::vector<int> values;
    int radius, bpp;
    std::vector<int> row_pass;
};

TEST(box_blur_passes, worked_row_values)
{
    // Values beyond the ends repeat the edge value. In two_wide at radius 5 each output averages
    // eleven values: 6 * 0 + 5 * 110 = 550, and 550 / 11 = 50 at x = 0; 6 * 110 = 660, and 660 /
    // 11 = 60 at x = 1. The ones cases show the four-byte row pass rounding 2 / 3 at x = 2 up to 1
    // and the one-byte pass truncating it to 0.
    const line_case cases[] = {
        {"step_radius_1", {0, 0, 255, 255, 255}, 1, 4, {0, 85, 170, 255, 255}},
        {"two_wide_radius_5", {0, 110}, 5, 4, {50, 60}},
        {"ones_rounding", {0, 0, 1, 1, 1}, 1, 4, {0, 0, 1, 1, 1}},
        {"ones_truncating", {0, 0, 1, 1, 1}, 1, 1, {0, 0, 0, 1, 1}},
    };
    for (const auto& c : cases)
        for (family f : {family::sse2, family::avx2}) {
            if (f == family::avx2 && !has_avx2())
                continue;
            image src(int(c.values.size()), 1, c.bpp);
            for (int x = 0; x < src.width; ++x)
                for (int ch = 0; ch < c.bpp; ++ch)
                    src.at(x, 0, ch) = uint8_t(c.values[x]);
            image got = run(src, c.radius, f, 1, true, false);
            for (int x = 0; x < src.width; ++x)
                for (int ch = 0; ch < c.bpp; ++ch)
                    EXPECT_EQ(int(got.at(x, 0, ch)), c.row_pass[x]) << c.name << " " << name(f) << " x " << x;
        }
}

TEST(box_blur_passes, integer_column_rule_for_ones)
{
    // Column pass tail of a four-byte band: rule I on a column reading 0, 0, 1, 1, 1.
    image src(1, 5, 4);
    // The window at y = 2 sums 0 + 1 + 1 = 2, and 2 / 3 truncates to 0. At y = 3 the sum is 3,
    // giving 1.
    const int values[] = {0, 0, 1, 1, 1}, want[] = {0, 0, 0, 1, 1};
    for (int y = 0; y < 5; ++y)
        for (int ch = 0; ch < 4; ++ch)
            src.at(0, y, ch) = uint8_t(values[y]);
    image got = run(src, 1, family::sse2, 1, false, true);
    for (int y = 0; y < 5; ++y)
        EXPECT_EQ(int(got.at(0, y, 0)), want[y]) << y;
}

TEST(box_blur_passes, uniform_255_at_radius_20)
{
    image src(40, 20, 1);
    std::fill(src.bytes.begin(), src.bytes.end(), 255);
    // SSE2: rows give 254 everywhere; columns keep 254 in the block (16 columns) and 253 after.
    image rows = run(src, 20, family::sse2, 1, true, false);
    image both = run(src, 20, family::sse2, 1);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x) {
            EXPECT_EQ(int(rows.at(x, y, 0)), 254);
            // In the combined passes the checked split falls at column 32: 254 before it and 253
            // from it on.
            EXPECT_EQ(int(both.at(x, y, 0)), x < 32 ? 254 : 253) << x << "," << y;
        }
    if (!has_avx2())
        return;
    // AVX2: 255 in the rows of the row groups (0 .. 15 of a 20-row band), 254 in the others.
    image avx_rows = run(src, 20, family::avx2, 1, true, false);
    for (int y = 0; y < 20; ++y)
        EXPECT_EQ(int(avx_rows.at(7, y, 0)), y < 16 ? 255 : 254) << y;
}

TEST(box_blur_passes, four_byte_column_band_layout)
{
    // A band of 20 columns: SSE2 rounds its first 16, AVX2 none; a band of 100: the first 96 in both.
    for (int n : {15, 16, 20, 100}) {
        for (family f : {family::sse2, family::avx2}) {
            if (f == family::avx2 && !has_avx2())
                continue;
            // A column of 1s in a window of 3 at its top: S = 2 gives 1 by R and 0 by I.
            image src(n, 3, 4);
            for (int x = 0; x < n; ++x)
                for (int ch = 0; ch < 4; ++ch) {
                    src.at(x, 0, ch) = 0;
                    src.at(x, 1, ch) = 1;
                    src.at(x, 2, ch) = 1;
                }
            image got = run(src, 1, f, 1, false, true);
            // column_block gives how many leading columns of an n-wide band round. Those read 1 at
            // row 1, and the rest truncate to 0.
            int block = column_block(f, n);
            for (int x = 0; x < n; ++x)
                EXPECT_EQ(int(got.at(x, 1, 0)), x < block ? 1 : 0) << n << " " << name(f) << " x " << x;
        }
    }
}

TEST(box_blur_passes, row_group_bounds)
{
    struct {
        int y1, y2, last_group_start;
    } cases[] = {{0, 99, 88}, {0, 15, 8}, {0, 14, 0}, {0, 6, -1}, {100, 199, 188}};
    for (auto c : cases) {
        int bound = ks::blur_box_row_group_bound(c.y2);
        int last = -1;
        // Groups of 8 rows start at y1 and at every 8th row after it. The cases show that a group
        // counts only when its last row, g + 7, is at most y2. For 0..99 the last group starts at
        // 88 (rows 88 to 95), for 0..14 only at 0, and for 0..6 there is none, leaving -1.
        for (int g = c.y1; g <= bound; g += 8)
            last = g;
        EXPECT_EQ(last, c.last_group_start) << c.y1 << ".." << c.y2;
    }
}

} // namespace
