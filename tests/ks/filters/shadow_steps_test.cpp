/*
 * Checks the SSE2 and AVX2 shadow kernels against worked values, against each other and against
 * plain integer formulas. Apply adds the shadow byte to each pixel's alpha with saturation and
 * also changes the colour bytes, where the two families may differ by one. Combine and strength
 * work on single byte runs. The AVX2 parts run only when the CPU reports AVX2.
 */
#include "pass_support.h"
#include "ks/filters/shadow_passes.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using filter_reference::has_avx2;

// Runs of odd lengths at odd offsets, so that every run has unaligned heads and tails.
struct run {
    size_t offset, count;
};
// Offsets of 1, 3 and 7 pixels from a 32-byte aligned base, with counts 5, 70 and 333, leave
// partial blocks at both ends. The empty run checks a count of zero.
const run runs[] = {{0, 0}, {1, 5}, {3, 70}, {7, 333}, {32, 64}};

TEST(shadow_steps, apply_worked_value_and_families_within_one)
{
    // Colour 200 with alpha 200: 156 by integers (SSE2), 157 through the float scale (AVX2).
    alignas(32) uint8_t px[32] = {};
    for (int i = 0; i < 8; ++i) {
        px[4 * i] = px[4 * i + 1] = px[4 * i + 2] = 200;
        px[4 * i + 3] = 200;
    }
    uint8_t shadow[8] = {0, 10, 55, 56, 100, 0, 0, 0};
    uint8_t sse[32], avx[32];
    std::copy(px, px + 32, sse);
    ks::shadow_apply_sse2(sse, shadow, 8);
    EXPECT_EQ(int(sse[0]), 156);
    EXPECT_EQ(int(sse[3]), 200);
    // Alpha 200 plus shadow 55 reaches exactly 255, and 200 plus 56 would reach 256, which
    // saturates to 255.
    EXPECT_EQ(int(sse[4 * 2 + 3]), 255);
    EXPECT_EQ(int(sse[4 * 3 + 3]), 255);
    if (!has_avx2())
        return;
    alignas(32) uint8_t aligned[32];
    std::copy(px, px + 32, aligned);
    ks::shadow_apply_avx2(aligned, shadow, 8);
    std::copy(aligned, aligned + 32, avx);
    EXPECT_EQ(int(avx[0]), 157);
    EXPECT_EQ(int(avx[4 * 4 + 3]), 255);

    std::mt19937 gen(3);
    alignas(32) static uint8_t a[4 * 512], b[4 * 512], s[512];
    for (auto& v : a)
        v = uint8_t(gen());
    for (auto& v : s)
        v = uint8_t(gen());
    for (run r : runs) {
        // Both families start from the same bytes for each run. Only the alpha bytes are held to
        // an exact formula; colour bytes need only agree within one.
        std::copy(a, a + sizeof a, b);
        uint8_t* x = a + 4 * r.offset;
        uint8_t* y = b + 4 * r.offset;
        std::vector<uint8_t> before(x, x + 4 * r.count);
        ks::shadow_apply_sse2(x, s + r.offset, r.count);
        ks::shadow_apply_avx2(y, s + r.offset, r.count);
        for (size_t i = 0; i < 4 * r.count; ++i) {
            EXPECT_LE(std::abs(int(x[i]) - int(y[i])), 1) << i;
            if (i % 4 == 3) {
                EXPECT_EQ(int(x[i]), std::min(255, int(before[i]) + int(s[r.offset + i / 4])));
            }
        }
        std::copy(b, b + sizeof b, a);
    }
}

TEST(shadow_steps, strength_and_combine)
{
    uint8_t values[] = {0, 1, 2, 100, 128, 200, 255};
    uint8_t sse[7];
    std::copy(values, values + 7, sse);
    ks::shadow_strength_sse2(sse, 7, 1.5f);
    // SSE2 strength truncates: 1 × 1.5 = 1.5 gives 1, 2 gives 3, and 200 gives 300, which clamps
    // to 255.
    EXPECT_EQ(std::vector<int>(sse, sse + 7), (std::vector<int>{0, 1, 3, 150, 192, 255, 255}));

    alignas(32) static uint8_t a[600], b[600], m[600];
    std::mt19937 gen(9);
    for (size_t i = 0; i < 600; ++i) {
        a[i] = b[i] = uint8_t(gen());
        m[i] = uint8_t(gen());
    }
    // Starting at byte 3 with 590 bytes puts both ends off any block boundary. Combine must equal
    // a saturating subtraction of the mask.
    ks::shadow_combine_sse2(a + 3, m + 3, 590);
    for (size_t i = 3; i < 593; ++i)
        ASSERT_EQ(int(a[i]), std::max(0, int(b[i]) - int(m[i]))) << i;
    if (!has_avx2())
        return;
    std::copy(b, b + 600, a);
    ks::shadow_combine_avx2(a + 3, m + 3, 590);
    for (size_t i = 3; i < 593; ++i)
        ASSERT_EQ(int(a[i]), std::max(0, int(b[i]) - int(m[i]))) << i;
    // Strength: the aligned blocks round (1.5 × 1 = 1.5 → 2, 2.5 → 2), the rest truncates.
    for (float factor : {0.3f, 1.5f, 2.5f, 256.0f}) {
        std::copy(b, b + 600, a);
        std::vector<uint8_t> scalar(b, b + 600);
        ks::shadow_strength_sse2(scalar.data() + 5, 500, factor);
        ks::shadow_strength_avx2(a + 5, 500, factor);
        for (size_t i = 5; i < 505; ++i)
            ASSERT_LE(std::abs(int(a[i]) - int(scalar[i])), 1) << i << " factor " << factor;
    }
}

} // namespace
