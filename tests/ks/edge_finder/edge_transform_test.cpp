/*
 * Tests ks::transform_image, which turns two images of the same size into an edge response for
 * each colour channel: the difference b minus a gives 0 when it is at most 1, 13 times the
 * difference otherwise, capped at 255, and alpha comes out 255. Typed tests build small images
 * with black_image and set_grey, run the transform with and without threads, and read bytes back
 * through at(). A band test checks random freeimage pixels against the same formula with both
 * paths, and a last test checks that other depths and unequal sizes throw.
 */
#include "edge_test_support.h"

#include "ks/edge_finder/edge_transform.h"
#include "ks/foundation/exception.h"

#include <gtest/gtest.h>

#include <random>

// The edge transform on every image type: the response per channel difference, alpha, and
// band independence.
namespace {

using namespace edge_test;

template <class Impl>
class edge_transform : public ::testing::Test {};
using image_types = ::testing::Types<grey, plain4, ks::image_crossbreed, ks::image_freeimage>;
// Each TYPED_TEST below runs once for every type in image_types; grey has one byte per pixel and
// the other three have four, which is why channel loops stop at std::min(3, bytes_of).
TYPED_TEST_SUITE(edge_transform, image_types);

TYPED_TEST(edge_transform, response_per_difference)
{
    using Impl = TypeParam;
    struct row {
        const char* name;
        int a, b, expected;
    };
    // Worked values: d_2 gives 13 * 2 = 26, d_19 gives 13 * 19 = 247, d_20 gives 260 and is capped
    // at 255, and any negative difference gives 0.
    const row rows[] = {
        {"same", 90, 90, 0},       {"d_1_is_cleared", 90, 91, 0}, {"d_2", 90, 92, 26},     {"d_19", 90, 109, 247},
        {"d_20_saturates", 90, 110, 255}, {"d_large", 0, 255, 255}, {"negative", 100, 60, 0}, {"negative_1", 91, 90, 0},
    };
    const int n = int(std::size(rows));
    // The inputs carry alpha 7, so an output alpha of 255 shows that the transform sets alpha and
    // does not copy it.
    auto a = black_image<Impl>(n, 2, 7);
    auto b = black_image<Impl>(n, 2, 7);
    for (int i = 0; i < n; ++i)
        for (int y = 0; y < 2; ++y) {
            set_grey(a, i, y, (unsigned char)rows[i].a);
            set_grey(b, i, y, (unsigned char)rows[i].b);
        }
    // The threaded and single-threaded paths must give the same bytes for every row.
    for (bool threads : {true, false}) {
        auto e = ks::transform_image(a, b, threads);
        ASSERT_EQ(e.width(), n);
        for (int i = 0; i < n; ++i)
            for (int y = 0; y < 2; ++y) {
                const unsigned char* p = at(e, i, y);
                for (int c = 0; c < std::min(3, bytes_of<Impl>); ++c)
                    EXPECT_EQ(p[c], rows[i].expected) << rows[i].name << " channel " << c;
                if (bytes_of<Impl> == 4) {
                    EXPECT_EQ(p[3], 255) << rows[i].name;
                }
            }
        // a is only copied.
        EXPECT_EQ(at(a, 2, 0)[0], 90);
    }
}

TYPED_TEST(edge_transform, channels_are_independent)
{
    using Impl = TypeParam;
    if (bytes_of<Impl> != 4)
        GTEST_SKIP() << "one channel";
    auto a = black_image<Impl>(1, 1, 0);
    auto b = black_image<Impl>(1, 1, 0);
    set_grey(a, 0, 0, 100);
    set_grey(b, 0, 0, 100);
    at(b, 0, 0)[0] = 105; // only blue of b exceeds a, by 5
    auto e = ks::transform_image(a, b, false);
    const unsigned char* p = at(e, 0, 0);
    // Blue differs by 5, so it gives 13 * 5 = 65; green and red are equal, so they give 0 even
    // though the input alpha is 0.
    EXPECT_EQ(p[0], 65);
    EXPECT_EQ(p[1], 0);
    EXPECT_EQ(p[2], 0);
    EXPECT_EQ(p[3], 255);
}

TEST(edge_transform_bands, many_bands_match_one_band_and_the_formula)
{
    // A fixed seed makes the random images the same on every run.
    std::mt19937 random(7);
    // Both sizes are odd, so work split into several bands does not divide evenly.
    const int w = 97, h = 131;
    ks::image_unified<ks::image_freeimage> a(w, h, false), b(w, h, false);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w * 4; ++x) {
            a.impl.data_row(y)[x] = (unsigned char)(random() % 256);
            // b stays within 20 of a, clamped to 0..255, so the differences cover the cleared,
            // linear and capped ranges (20 gives 260, which is capped).
            b.impl.data_row(y)[x] = (unsigned char)std::clamp(int(a.impl.data_row(y)[x]) + int(random() % 41) - 20, 0, 255);
        }
    auto many = ks::transform_image(a, b, true);
    auto one = ks::transform_image(a, b, false);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c) {
                const int d = b.impl.data_row(y)[x * 4 + c] - a.impl.data_row(y)[x * 4 + c];
                // The same rule as in the table above: d 1 or less gives 0, otherwise 13 * d
                // capped at 255.
                const int expected = d <= 1 ? 0 : std::min(255, 13 * d);
                ASSERT_EQ(many.impl.data_row(y)[x * 4 + c], expected) << x << "," << y << " channel " << c;
                ASSERT_EQ(one.impl.data_row(y)[x * 4 + c], expected) << x << "," << y << " channel " << c;
            }
}

TEST(edge_transform_bands, other_depths_and_sizes_are_refused)
{
    // A one-channel freeimage is refused with ks::exception.
    ks::image_unified<ks::image_freeimage> grey8(ks::image_freeimage(4, 4, ks::pixel<1, unsigned char>{{9}}));
    EXPECT_THROW(ks::transform_image(grey8, grey8, true), ks::exception);
    ks::image_unified<ks::image_freeimage> a(4, 4, true), b(5, 4, true);
    // A width of 4 against 5 is refused with a thrown std::string, not with ks::exception.
    EXPECT_THROW(ks::transform_image(a, b, true), std::string);
}

} // namespace
