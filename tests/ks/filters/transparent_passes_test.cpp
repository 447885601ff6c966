/*
 * Tests the transparent-blur and shrink pass kernels one pass at a time, driving them band by band
 * through run_passes or explicit cut loops. Four-byte passes are compared byte for byte with a
 * reference model given the kernel family and band count. One-byte passes are compared with a
 * model that takes neither, and shrink passes with a brute-force square erosion. Worked values pin
 * exact alpha results, and AVX2 cases are skipped when the CPU lacks AVX2.
 */
#include "pass_support.h"
#include "ks/filters/shrink_passes.h"
#include "ks/filters/transparent_blur_passes.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace filter_reference;

pass_function transparent_rows(family f)
{
    // The SSE2 and AVX2 kernels share one signature, so the tests choose a family by value and run
    // the same code on either.
    return f == family::sse2 ? ks::blur_transparent_rows_bpp4_sse2 : ks::blur_transparent_rows_bpp4_avx2;
}

pass_function transparent_columns(family f)
{
    return f == family::sse2 ? ks::blur_transparent_columns_bpp4_sse2 : ks::blur_transparent_columns_bpp4_avx2;
}

struct size_case {
    const char* name;
    int width, height, radius, bands;
};

class transparent_layout : public ::testing::TestWithParam<std::tuple<size_case, family>> {};

TEST_P(transparent_layout, four_byte_matches_reference_model)
{
    auto [c, f] = GetParam();
    if (f == family::avx2 && !has_avx2())
        GTEST_SKIP() << "no AVX2";
    // The seed depends on width, height and radius, so each case gets different but repeatable
    // transparency.
    image src = random_transparency(c.width, c.height, 4, unsigned(c.width * 17 + c.height + c.radius));
    image got = run_passes(src, c.radius, c.bands, transparent_rows(f), transparent_columns(f));
    // The model is given the family and band count as well. The radius 9 test below shows that
    // results differ by family, so one family-free expectation would not fit both.
    image want = transparent_blur_bpp4(src, c.radius, f, c.bands);
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x)
            for (int ch = 0; ch < 4; ++ch)
                ASSERT_EQ(int(got.at(x, y, ch)), int(want.at(x, y, ch))) << "at " << x << "," << y << " channel " << ch;
}

const size_case transparent_cases[] = {
    {"wide_one_band", 101, 41, 3, 1},
    {"three_bands", 99, 57, 5, 3},
    {"eight_bands", 140, 70, 2, 8},
    {"radius_9_opaque_runs", 66, 33, 9, 2},
    {"radius_beyond_image", 35, 12, 40, 1},
    {"one_row", 50, 1, 2, 3},
    {"one_column", 1, 30, 3, 1},
};

// Instance names must be plain identifiers for gtest, so each one joins the case name and the
// family name with an underscore.
std::string case_name(const ::testing::TestParamInfo<transparent_layout::ParamType>& info)
{
    return std::string(std::get<0>(info.param).name) + "_" + name(std::get<1>(info.param));
}

INSTANTIATE_TEST_SUITE_P(cases, transparent_layout,
                         ::testing::Combine(::testing::ValuesIn(transparent_cases), ::testing::Values(family::sse2, family::avx2)),
                         case_name);

TEST(transparent_passes, one_byte_matches_reference_model)
{
    for (auto c : transparent_cases) {
        image src = random_transparency(c.width, c.height, 1, unsigned(c.width + c.radius));
        // The one-byte passes have no family variants, so each size case runs once.
        image got = run_passes(src, c.radius, c.bands, ks::blur_transparent_rows_bpp1, ks::blur_transparent_columns_bpp1);
        EXPECT_EQ(got.bytes, transparent_blur_bpp1(src, c.radius).bytes) << c.name;
    }
}

// Colour bytes get 10 × x + channel + 1, so their values are distinct and any move between pixels
// or channels would show.
image alpha_row(std::vector<int> alphas, int bpp)
{
    image img(int(alphas.size()), 1, bpp);
    for (int x = 0; x < img.width; ++x) {
        for (int ch = 0; ch < bpp - 1; ++ch)
            img.at(x, 0, ch) = uint8_t(10 * x + ch + 1);
        img.at(x, 0, bpp - 1) = uint8_t(alphas[x]);
    }
    return img;
}

std::vector<int> channel(const image& img, int ch)
{
    std::vector<int> v;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x)
            v.push_back(img.at(x, y, ch));
    return v;
}

image transposed(const image& img)
{
    image t(img.height, img.width, img.bpp);
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x)
            for (int ch = 0; ch < img.bpp; ++ch)
                t.at(y, x, ch) = img.at(x, y, ch);
    return t;
}

TEST(transparent_passes, worked_values)
{
    using V = std::vector<int>;
    for (family f : {family::sse2, family::avx2}) {
        if (f == family::avx2 && !has_avx2())
            continue;
        image a = alpha_row({0, 0, 255, 255, 255}, 4);
        image rows1 = run_passes(a, 1, 1, transparent_rows(f), nullptr);
        EXPECT_EQ(channel(rows1, 3), (V{0, 0, 85, 255, 255})) << name(f);
        // Colour channel 0 must come through the row pass unchanged while alpha is blurred.
        EXPECT_EQ(channel(rows1, 0), channel(a, 0)) << "colour bytes carried through";
        image b = alpha_row({0, 0, 255, 255, 255, 255, 255}, 4);
        EXPECT_EQ(channel(run_passes(b, 3, 1, transparent_rows(f), nullptr), 3), (V{0, 0, 36, 109, 182, 255, 255})) << name(f);
    }
    image bytes = alpha_row({0, 0, 255, 255, 255}, 1);
    EXPECT_EQ(channel(run_passes(bytes, 1, 1, ks::blur_transparent_rows_bpp1, nullptr), 0), (V{0, 0, 170, 255, 255}));
    // The same one-byte line gives 170 at x = 2 through the row pass but 85 through the column
    // pass on its transpose, so the two one-byte passes are not interchangeable.
    EXPECT_EQ(channel(run_passes(transposed(bytes), 1, 1, nullptr, ks::blur_transparent_columns_bpp1), 0), (V{0, 0, 85, 255, 255}));
}

TEST(transparent_passes, opaque_at_radius_9_truncates_to_254_on_the_scalar_path)
{
    // 12 columns: below every vector block, so both passes take the scalar path.
    image opaque(12, 20, 4);
    std::fill(opaque.bytes.begin(), opaque.bytes.end(), 255);
    image rows = run_passes(opaque, 9, 1, transparent_rows(family::sse2), nullptr);
    image both = run_passes(opaque, 9, 1, transparent_rows(family::sse2), transparent_columns(family::sse2));
    // Fully opaque input loses 1 per pass at radius 9 on the scalar path: 255 becomes 254 after
    // rows and 253 after columns.
    EXPECT_EQ(int(rows.at(5, 5, 3)), 254);
    EXPECT_EQ(int(both.at(5, 5, 3)), 253);
    if (!has_avx2())
        return;
    // AVX2 rows of a 20-row band: groups at 0 and 8 (rows 0 .. 15) round to 255.
    image avx = run_passes(opaque, 9, 1, transparent_rows(family::avx2), nullptr);
    for (int y = 0; y < 20; ++y)
        EXPECT_EQ(int(avx.at(3, y, 3)), y < 16 ? 255 : 254) << y;
}

TEST(transparent_passes, row_group_bounds)
{
    struct {
        int y1, y2, last_group_start;
    } cases[] = {{0, 99, 88}, {0, 7, -1}, {0, 15, 0}, {100, 199, 180}};
    for (auto c : cases) {
        int last = -1;
        // Groups start every 8 rows from y1 for as long as the start is at most the bound. For
        // 0..99 that gives starts 0 to 88; for 0..7 it gives none at all.
        for (int g = c.y1; g <= ks::blur_transparent_row_group_bound(c.y2); g += 8)
            last = g;
        EXPECT_EQ(last, c.last_group_start) << c.y1 << ".." << c.y2;
    }
}

// Shrinking: the passes against a brute-force erosion.
class shrink_erosion : public ::testing::TestWithParam<std::tuple<int, family>> {};

TEST_P(shrink_erosion, equals_square_erosion)
{
    auto [radius, f] = GetParam();
    if (f == family::avx2 && !has_avx2())
        GTEST_SKIP() << "no AVX2";
    pass_function rows = f == family::sse2 ? ks::shrink_rows_bpp1_sse2 : ks::shrink_rows_bpp1_avx2;
    pass_function columns = f == family::sse2 ? ks::shrink_columns_bpp1_sse2 : ks::shrink_columns_bpp1_avx2;
    for (int width : {1, 5, 19, 43, 70}) {
        for (int bands : {1, 3, 8}) {
            int height = 37;
            image src = random_image(width, height, 1, unsigned(width * 31 + radius));
            // Sparse zeros, so that erosion leaves something to compare.
            for (auto& b : src.bytes)
                b = b < 6 ? 0 : b;
            // The column pass writes into the image itself.
            image mask = src, out = src;
            // Rows then columns, each cut into the same band count, must give the same bytes as
            // one erosion of the source, for every width and band count.
            for (band b : cut(height, bands))
                rows(plane(src), plane(mask), b.first, b.last, radius);
            for (band b : cut(width, bands))
                columns(plane(mask), plane(out), b.first, b.last, radius);
            EXPECT_EQ(out.bytes, shrink(src, radius).bytes) << "width " << width << " bands " << bands;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(radii, shrink_erosion,
                         ::testing::Combine(::testing::Values(1, 2, 3, 4, 5), ::testing::Values(family::sse2, family::avx2)),
                         [](const auto& info) {
                             return "r" + std::to_string(std::get<0>(info.param)) + "_" + name(std::get<1>(info.param));
                         });

} // namespace
