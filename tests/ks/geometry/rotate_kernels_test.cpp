/*
 * Compares the SSE4.1 row kernel, and the AVX2 one where the processor has it, byte for byte with
 * a scalar reference. The images have 1, 3 and 4 channels and are tested with both nearest and
 * bilinear sampling. run_kernel fills a guarded buffer in two bands of rows. The parameterised
 * test checks every pixel for widths 1 to 40 at random angles, allowing only one difference: a
 * one-channel bilinear tie inside the AVX2 8-pixel steps. A second test pins down identity copies
 * and that tie rule on hand-made rows.
 */
#include "ks/foundation/simd_availability.h"
#include "ks/geometry/rotate_kernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

// Both rotation kernels against a scalar reference written here from the rules: single
// precision, each product and sum rounded by itself, edge pixels extended.
namespace {

using ks::rotation::kernel_arguments;

bool avx2_usable()
{
    return simd_availability::instance().avx2;
}

struct plain {
    int width = 0, height = 0, channels = 4;
    std::vector<uint8_t> bytes;
    plain(int w, int h, int n) : width(w), height(h), channels(n), bytes(size_t(w) * h * n) {}
    // Pixels are row-major with no padding, so pixel (x, y) starts at byte (y * width + x) *
    // channels.
    const uint8_t* at(int x, int y) const { return bytes.data() + (size_t(y) * width + x) * channels; }
};

int clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Result of one pixel and, for one channel, the unrounded bilinear value.
struct reference_pixel {
    uint8_t bytes[4] = {0, 0, 0, 0};
    float one_channel_value = 0;
};

reference_pixel reference(const plain& s, float sine, float cosine, bool bilinear, int x, int y)
{
    reference_pixel r;
    // The turn is about (width / 2, height / 2), not the middle pixel. Worked example: width 4,
    // height 2, sine 0, cosine 1, at (1, 0). dx is -1, so sx is 2 - 1 = 1 and sy is 1 - 1 = 0, the
    // same pixel.
    float cx = float(s.width) * 0.5f, cy = float(s.height) * 0.5f;
    float dy = float(y) - cy;
    float ys = dy * sine, yc = dy * cosine;
    float dx = float(x) - cx;
    float sx = cx + (ys + dx * cosine);
    float sy = cy + (yc - dx * sine);
    if (!bilinear) {
        // nearbyint follows the current rounding mode, by default half to even. The clamp repeats
        // edge pixels for positions outside the image.
        int i = clamp(int(std::nearbyint(sx)), 0, s.width - 1);
        int j = clamp(int(std::nearbyint(sy)), 0, s.height - 1);
        std::memcpy(r.bytes, s.at(i, j), size_t(s.channels));
        return r;
    }
    float x0f = std::floor(sx), y0f = std::floor(sy);
    float fx = sx - x0f, fy = sy - y0f;
    int x0 = int(x0f), y0 = int(y0f);
    // Neighbours are clamped only after the fractions are taken. Past an edge, both taps therefore
    // read the same edge pixel.
    int x1 = clamp(x0 + 1, 0, s.width - 1), y1 = clamp(y0 + 1, 0, s.height - 1);
    x0 = clamp(x0, 0, s.width - 1);
    y0 = clamp(y0, 0, s.height - 1);
    for (int c = 0; c < s.channels; ++c) {
        float p00 = s.at(x0, y0)[c], p01 = s.at(x0, y1)[c], p10 = s.at(x1, y0)[c], p11 = s.at(x1, y1)[c];
        if (s.channels == 3) {
            // Three channels round every product up on its own and cap each sum at 255. With fy
            // 0.5, p00 3 and p01 4, col0 is up(1.5) + up(2.0) = 2 + 2 = 4, where the exact value
            // is 3.5.
            auto up = [](float product) { return int(double(product) + 0.5); };
            int col0 = std::min(up((1.0f - fy) * p00) + up(fy * p01), 255);
            int col1 = std::min(up((1.0f - fy) * p10) + up(fy * p11), 255);
            r.bytes[c] = uint8_t(std::min(up((1.0f - fx) * float(col0)) + up(fx * float(col1)), 255));
            continue;
        }
        float a = (1.0f - fy) * p00, b = fy * p01;
        float col0 = a + b;
        float d = (1.0f - fy) * p10, e = fy * p11;
        float col1 = d + e;
        float left = (1.0f - fx) * col0, right = fx * col1;
        float v = left + right;
        // One channel keeps the unrounded value for the tie check and rounds half away from zero
        // with std::round. Four channels round with nearbyint instead.
        if (s.channels == 1) {
            r.one_channel_value = v;
            r.bytes[0] = uint8_t(clamp(int(std::round(v)), 0, 255));
        } else {
            r.bytes[c] = uint8_t(clamp(int(std::nearbyint(v)), 0, 255));
        }
    }
    return r;
}

struct kernel {
    const char* name;
    std::function<void(const kernel_arguments&, int, int)> run;
    int step; // pixels of the vector steps
};

std::vector<kernel> kernels()
{
    std::vector<kernel> k{{"sse41", ks::rotation::rotate_rows_sse41, 4}};
    if (avx2_usable())
        k.push_back({"avx2", ks::rotation::rotate_rows_avx2, 8});
    return k;
}

std::vector<uint8_t> run_kernel(const kernel& k, const plain& s, float sine, float cosine, bool bilinear)
{
    // Seven guard bytes of 0xcd after the result catch any store that runs past its end.
    std::vector<uint8_t> out(size_t(s.width) * s.height * s.channels + 7, 0xcd);
    kernel_arguments a;
    a.source = s.bytes.data();
    a.source_stride = int64_t(s.width) * s.channels;
    a.width = s.width;
    a.height = s.height;
    a.channels = s.channels;
    a.target = out.data();
    // The result has the same size and stride as the source.
    a.target_stride = a.source_stride;
    a.sine = sine;
    a.cosine = cosine;
    a.bilinear = bilinear;
    // Two bands, as the band runner would cut them.
    int half = s.height / 2;
    // Bands are inclusive row ranges. For height 1 the first band is rows 0 to -1, an empty range.
    k.run(a, 0, half - 1);
    k.run(a, half, s.height - 1);
    for (size_t i = out.size() - 7; i < out.size(); ++i)
        EXPECT_EQ(out[i], 0xcd) << "wrote past the result";
    out.resize(out.size() - 7);
    return out;
}

struct case_row {
    const char* name;
    int channels;
    bool bilinear;
};

class rotation_kernels : public ::testing::TestWithParam<case_row> {};

TEST_P(rotation_kernels, match_scalar_reference)
{
    const case_row row = GetParam();
    // The seed differs per case but is fixed, so a failure repeats on every run.
    std::mt19937 random(1234u + unsigned(row.channels) * 7u + (row.bilinear ? 1u : 0u));
    std::uniform_real_distribution<float> angle_degrees(-190.0f, 190.0f);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int width = 1; width <= 40; ++width) {
        // Heights run from 1 to 23: width 3 gives 22 and width 23 gives 1.
        int height = 1 + (width * 7) % 23;
        plain s(width, height, row.channels);
        for (auto& b : s.bytes)
            b = uint8_t(byte(random));
        for (int trial = 0; trial < 3; ++trial) {
            float radians = float(double(angle_degrees(random) / 180.0f) * 3.141592653589793);
            float sine = std::sin(radians), cosine = std::cos(radians);
            for (const kernel& k : kernels()) {
                std::vector<uint8_t> got = run_kernel(k, s, sine, cosine, row.bilinear);
                // Columns before vector_end are done in whole vector steps, and at least one
                // column is always left after them. For width 18 and step 8, vector_end is 8 * (17
                // / 8) = 16.
                const int vector_end = k.step * ((width - 1) / k.step);
                for (int y = 0; y < height; ++y) {
                    for (int x = 0; x < width; ++x) {
                        reference_pixel want = reference(s, sine, cosine, row.bilinear, x, y);
                        const uint8_t* have = got.data() + (size_t(y) * width + x) * row.channels;
                        // This mismatch is accepted only when the exact value ends in .5 and the
                        // kernel rounded it to the even neighbour.
                        if (row.channels == 1 && row.bilinear && k.step == 8 && x < vector_end && have[0] != want.bytes[0]) {
                            // The 8-pixel steps round one-channel ties to even.
                            float v = want.one_channel_value;
                            ASSERT_EQ(v - std::floor(v), 0.5f) << k.name << " w" << width << " (" << x << "," << y << ")";
                            ASSERT_EQ(have[0], uint8_t(std::nearbyint(v)));
                            continue;
                        }
                        ASSERT_EQ(0, std::memcmp(have, want.bytes, size_t(row.channels)))
                            << k.name << " width " << width << " pixel (" << x << "," << y << ") angle " << radians;
                    }
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(all, rotation_kernels,
    ::testing::Values(case_row{"four_bilinear", 4, true}, case_row{"four_nearest", 4, false},
                      case_row{"one_bilinear", 1, true}, case_row{"one_nearest", 1, false},
                      case_row{"three_bilinear", 3, true}, case_row{"three_nearest", 3, false}),
    [](const ::testing::TestParamInfo<case_row>& info) { return std::string(info.param.name); });

// Positions that fall on pixel centres (no turn) give the source back on every path, and
// one-channel ties at k + 0.5 round to even only in the 8-pixel steps.
TEST(rotation_kernels_rounding, centres_and_one_channel_ties)
{
    for (int channels : {1, 3, 4}) {
        plain s(19, 5, channels);
        // The values 11, 48, 85 and so on wrap modulo 256, so neighbouring bytes differ.
        for (size_t i = 0; i < s.bytes.size(); ++i)
            s.bytes[i] = uint8_t(i * 37 + 11);
        // Sine 0 and cosine 1 map each pixel onto its own centre, so both filters must copy the
        // source exactly.
        for (const kernel& k : kernels())
            for (bool bilinear : {false, true})
                EXPECT_EQ(run_kernel(k, s, 0.0f, 1.0f, bilinear), s.bytes) << k.name << " channels " << channels;
    }
    // A half scale along x (sine 0, cosine 0.5) on one row puts even columns exactly halfway
    // between a 2 and a 3: 2.5 is 2 in the AVX2 8-pixel steps (columns 0 to 15), 3 elsewhere.
    plain t(18, 1, 1);
    for (int x = 0; x < 18; ++x)
        t.bytes[size_t(x)] = uint8_t(x % 2 == 0 ? 2 : 3);
    for (const kernel& k : kernels()) {
        // Worked example: cx is 9, so column 0 samples x = 9 + (0 - 9) * 0.5 = 4.5, halfway
        // between t[4] = 2 and t[5] = 3. sy works out to 0, the only row.
        std::vector<uint8_t> got = run_kernel(k, t, 0.0f, 0.5f, true);
        for (int x = 0; x < 18; x += 2) {
            // Column 16 lies past vector_end, which is 16 for width 18, so even the AVX2 kernel
            // gives 3 there.
            int want = (k.step == 8 && x < 16) ? 2 : 3;
            EXPECT_EQ(got[size_t(x)], want) << k.name << " x " << x;
        }
    }
}

} // namespace
