/*
 * Checks ks::stack_blur_pixels against a brute-force model. Each of the four 8-bit channels of a
 * 32-bit pixel is filtered along rows, then along columns, by a triangle kernel that repeats edge
 * pixels and rounds down after each pass. Exact equality is required, so the blur must truncate at
 * the same two points as the model.
 */
#include "filter_reference.h"
#include "ks/filters/stack_blur.h"
#include "ks/foundation/exception.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using filter_reference::clamp;

// The triangle filter of one line: weights r + 1 - |k|, divided by (r + 1)², rounded down.
std::vector<int> triangle(const std::vector<int>& line, int r)
{
    std::vector<int> out(line.size());
    int n = int(line.size());
    for (int i = 0; i < n; ++i) {
        long long s = 0;
        for (int k = -r; k <= r; ++k)
            s += (r + 1 - std::abs(k)) * line[clamp(i + k, 0, n - 1)];
        // The weights sum to (r + 1)²: for r = 1 they are 1, 2, 1, a total of 4.
        out[i] = int(s / ((r + 1) * (r + 1)));
    }
    return out;
}

std::vector<uint32_t> reference(const std::vector<uint32_t>& pixels, int w, int h, int r)
{
    std::vector<uint32_t> out(pixels.size(), 0);
    // Alpha, at shift 24, is filtered like the colour channels.
    for (int shift = 0; shift < 32; shift += 8) {
        std::vector<int> plane(pixels.size());
        for (int y = 0; y < h; ++y) {
            std::vector<int> line(w);
            for (int x = 0; x < w; ++x)
                line[x] = int((pixels[y * w + x] >> shift) & 0xFF);
            auto t = triangle(line, r);
            for (int x = 0; x < w; ++x)
                plane[y * w + x] = t[x];
        }
        for (int x = 0; x < w; ++x) {
            std::vector<int> line(h);
            for (int y = 0; y < h; ++y)
                line[y] = plane[y * w + x];
            auto t = triangle(line, r);
            for (int y = 0; y < h; ++y)
                out[y * w + x] |= uint32_t(t[y]) << shift;
        }
    }
    return out;
}

TEST(stack_blur, equals_triangle_filter_along_rows_then_columns)
{
    struct {
        const char* name;
        int w, h, r;
    } cases[] = {{"small_radius", 23, 17, 1}, {"medium", 40, 31, 6}, {"radius_beyond_image", 9, 5, 12},
                 {"one_row", 30, 1, 4},      {"one_column", 1, 25, 3}, {"without_division_table", 150, 3, 70}};
    std::mt19937 gen(5);
    for (auto c : cases) {
        std::vector<uint32_t> pixels(size_t(c.w) * c.h);
        for (auto& p : pixels)
            p = gen();
        auto want = reference(pixels, c.w, c.h, c.r);
        ks::stack_blur_pixels(pixels.data(), c.w, c.h, c.r);
        EXPECT_EQ(pixels, want) << c.name;
    }
}

TEST(stack_blur, worked_values)
{
    // One channel 0, 255, 0 at radius 1: weights 1, 2, 1 over 4 give 63, 127, 63.
    std::vector<uint32_t> row = {0x00000000, 0x000000FF, 0x00000000};
    ks::stack_blur_pixels(row.data(), 3, 1, 1);
    // At the edges the missing neighbour is the edge pixel itself, giving (0 × 3 + 255) / 4 = 63.
    // The middle is 510 / 4 = 127.
    EXPECT_EQ(row, (std::vector<uint32_t>{63, 127, 63}));

    // A uniform image, alpha included, keeps its value; alpha is blurred like the colours.
    std::vector<uint32_t> uniform(12 * 7, 0x80C0FF40);
    ks::stack_blur_pixels(uniform.data(), 12, 7, 5);
    EXPECT_EQ(uniform, std::vector<uint32_t>(12 * 7, 0x80C0FF40));
    std::vector<uint32_t> edge = {0xFF000000, 0x00000000};
    ks::stack_blur_pixels(edge.data(), 2, 1, 1);
    // With radius 1, the opaque pixel becomes (255 × 3 + 0) / 4 = 191, showing that alpha is not
    // preserved.
    EXPECT_LT(edge[0] >> 24, 0xFFu);
}

TEST(stack_blur, radius_out_of_range_leaves_pixels)
{
    std::vector<uint32_t> pixels = {1, 2, 3, 4};
    ks::stack_blur_pixels(pixels.data(), 2, 2, 0);
    ks::stack_blur_pixels(pixels.data(), 2, 2, -3);
    // Radii 0 and -3 return without change and without throwing. One past stack_blur_max_radius
    // throws, and the final comparison shows that no pixel was written.
    EXPECT_THROW(ks::stack_blur_pixels(pixels.data(), 2, 2, ks::stack_blur_max_radius + 1), ks::exception);
    EXPECT_EQ(pixels, (std::vector<uint32_t>{1, 2, 3, 4}));
}

} // namespace
