/*
 * Checks image rotation both through the image_unified facade and through its kernels, against a
 * scalar reference built from the same rules. image_from copies plain bytes into a simple,
 * crossbreed or FreeImage image, rotated turns it by degrees, and plain_from reads it back. Each
 * path is compared pixel for pixel, once with 7 and once with 1 thread configured. The kernel
 * choice and core count are shared settings, so the fixture restores them after each case and the
 * clockwise test resets them by hand. Further tests cover span functions, rounding ties, the AVX2
 * gather limit, zero angles and refused pixel sizes.
 */
#include "ks/foundation/simd_availability.h"
#include "ks/foundation/exception.h"
#include "ks/foundation/global_storage.h"
#include "ks/geometry/rotate_kernels.h"
#include "ks/image/image_unified.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <type_traits>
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
    // Pixels are row-major with no padding: pixel (x, y) starts at byte (y * width + x) *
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
    // The centre is (width / 2, height / 2). For example, a 6 x 4 image turns about (3, 2), a
    // point between pixels rather than on one.
    float cx = float(s.width) * 0.5f, cy = float(s.height) * 0.5f;
    float dy = float(y) - cy;
    float ys = dy * sine, yc = dy * cosine;
    float dx = float(x) - cx;
    float sx = cx + (ys + dx * cosine);
    float sy = cy + (yc - dx * sine);
    if (!bilinear) {
        // nearbyint rounds half to even in the default mode. Clamping repeats the edge pixels
        // wherever the position falls outside the source.
        int i = clamp(int(std::nearbyint(sx)), 0, s.width - 1);
        int j = clamp(int(std::nearbyint(sy)), 0, s.height - 1);
        std::memcpy(r.bytes, s.at(i, j), size_t(s.channels));
        return r;
    }
    float x0f = std::floor(sx), y0f = std::floor(sy);
    float fx = sx - x0f, fy = sy - y0f;
    int x0 = int(x0f), y0 = int(y0f);
    // Neighbours are clamped after the fractions are taken, so outside the image both taps read
    // the same edge pixel and the edge is extended.
    int x1 = clamp(x0 + 1, 0, s.width - 1), y1 = clamp(y0 + 1, 0, s.height - 1);
    x0 = clamp(x0, 0, s.width - 1);
    y0 = clamp(y0, 0, s.height - 1);
    for (int c = 0; c < s.channels; ++c) {
        float p00 = s.at(x0, y0)[c], p01 = s.at(x0, y1)[c], p10 = s.at(x1, y0)[c], p11 = s.at(x1, y1)[c];
        if (s.channels == 3) {
            // Each product is rounded up on its own. With fy 0.25 and both taps 10, col0 is
            // up(7.5) + up(2.5) = 8 + 3 = 11, not the exact 10. Sums are capped at 255.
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
        // One channel keeps the unrounded value so the AVX2 tie exception can be checked, and
        // rounds half away from zero. Four channels use nearbyint.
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
    // This is the number of pixels one vector step handles: 4 for SSE4.1 and 8 for AVX2.
    int step; // pixels of the vector steps
};

std::vector<kernel> kernels()
{
    // SSE4.1 is always first, so the span test takes it as its reference. AVX2 is added only when
    // the processor reports it.
    std::vector<kernel> k{{"sse41", ks::rotation::rotate_rows_sse41, 4}};
    if (avx2_usable())
        k.push_back({"avx2", ks::rotation::rotate_rows_avx2, 8});
    return k;
}

std::vector<uint8_t> run_kernel(const kernel& k, const plain& s, float sine, float cosine, bool bilinear)
{
    // Seven guard bytes of 0xcd after the result detect any store past the end.
    std::vector<uint8_t> out(size_t(s.width) * s.height * s.channels + 7, 0xcd);
    kernel_arguments a;
    a.source = s.bytes.data();
    a.source_stride = int64_t(s.width) * s.channels;
    a.width = s.width;
    a.height = s.height;
    a.channels = s.channels;
    a.target = out.data();
    a.target_stride = a.source_stride;
    a.sine = sine;
    a.cosine = cosine;
    a.bilinear = bilinear;
    // Two bands, as the band runner would cut them.
    int half = s.height / 2;
    // Bands are inclusive row ranges. When height is 1 the first band is rows 0 to -1 and so
    // empty.
    k.run(a, 0, half - 1);
    k.run(a, half, s.height - 1);
    for (size_t i = out.size() - 7; i < out.size(); ++i)
        EXPECT_EQ(out[i], 0xcd) << "wrote past the result";
    out.resize(out.size() - 7);
    return out;
}

// Images of the five types holding the same plain pixels, rotated through the facade.
template <class Impl>
ks::image_unified<Impl> image_from(const plain& s)
{
    // Each kind is made at the source size first, and the rows are then copied through data_row.
    // The copy assumes the image stores channels bytes per pixel, which is 4 for the crossbreed
    // and FreeImage cases below.
    ks::image_unified<Impl> image;
    if constexpr (std::is_same<Impl, ks::image_crossbreed>::value)
        image = ks::image_unified<Impl>(QImage(s.width, s.height, QImage::Format_ARGB32));
    else if constexpr (std::is_same<Impl, ks::image_freeimage>::value)
        image.impl = ks::image_freeimage(s.width, s.height, ks::pixel_argb(0));
    else
        image = ks::image_unified<Impl>(s.width, s.height, false);
    for (int y = 0; y < s.height; ++y)
        std::memcpy(image.impl.data_row(y), s.at(0, y), size_t(s.width) * s.channels);
    return image;
}

template <class Impl>
plain plain_from(const ks::image_unified<Impl>& image)
{
    // The pixel size read back becomes the channel count, so a result whose pixel size changed
    // fails the byte comparison.
    plain p(image.width(), image.height(), image.bytes_per_pixel());
    for (int y = 0; y < p.height; ++y)
        std::memcpy(p.bytes.data() + size_t(y) * p.width * p.channels, image.impl.data_row(y), size_t(p.width) * p.channels);
    return p;
}

struct case_row {
    const char* name;
    int channels;
    bool bilinear;
    // The rotate function takes the angle in degrees and a flag choosing bilinear over nearest
    // sampling.
    std::function<plain(const plain&, float, bool)> rotate;
};

template <class Impl>
std::function<plain(const plain&, float, bool)> rotate_as()
{
    // The function builds an image of the given kind, turns it through the facade and reads the
    // result back as plain bytes.
    return [](const plain& s, float angle, bool bilinear) { return plain_from(image_from<Impl>(s).rotated(angle, bilinear)); };
}

class rotation_paths : public ::testing::TestWithParam<case_row> {
protected:
    // The kernel choice and the stored core count are process-wide. Resetting them here keeps the
    // next case, and other tests, on the automatic kernel with no core count stored.
    void TearDown() override
    {
        ks::rotation::force_kernel_for_tests(ks::rotation::kernel_choice::automatic);
        ks::global_storage<std::string, int>::remove("custom_core_count");
    }
};

// Both paths against the reference, for widths 1 to 40 at random angles, cut into bands by 1
// and by 7 threads.
TEST_P(rotation_paths, match_scalar_reference)
{
    const case_row row = GetParam();
    // The seed is fixed per case, so the random images and angles repeat on every run.
    std::mt19937 random(1234u + unsigned(row.channels) * 7u + (row.bilinear ? 1u : 0u));
    std::uniform_real_distribution<float> angle_degrees(-190.0f, 190.0f);
    std::uniform_int_distribution<int> byte(0, 255);
    struct path {
        const char* name;
        ks::rotation::kernel_choice choice;
        int step;
    };
    // Each path forces one kernel. Its step is the pixel width of that kernel's vector steps.
    std::vector<path> paths{{"sse41", ks::rotation::kernel_choice::sse41, 4}};
    if (avx2_usable())
        paths.push_back({"avx2", ks::rotation::kernel_choice::avx2, 8});
    for (int width = 1; width <= 40; ++width) {
        // Heights run from 1 to 23: for example, width 3 gives 22 and width 23 gives 1.
        const int height = 1 + (width * 7) % 23;
        plain s(width, height, row.channels);
        for (auto& b : s.bytes)
            b = uint8_t(byte(random));
        const float degrees = angle_degrees(random);
        // The facade gets degrees and the reference gets the same angle in radians, through the
        // sine and cosine computed here.
        const float radians = float(double(degrees / 180.0f) * 3.141592653589793);
        const float sine = std::sin(radians), cosine = std::cos(radians);
        for (const path& p : paths) {
            ks::rotation::force_kernel_for_tests(p.choice);
            // The 7-thread result is kept and must equal the 1-thread one byte for byte, so where
            // the bands are cut may not change any pixel.
            ks::global_storage<std::string, int>::set("custom_core_count", 7);
            const plain got = row.rotate(s, degrees, row.bilinear);
            ks::global_storage<std::string, int>::set("custom_core_count", 1);
            ASSERT_EQ(row.rotate(s, degrees, row.bilinear).bytes, got.bytes) << p.name << " width " << width << ": 1 and 7 threads differ";
            ASSERT_EQ(got.width, width);
            ASSERT_EQ(got.height, height);
            // vector_end leaves at least one column after the vector steps. For width 18 and step
            // 8 it is 16, and for width 8 it is 0.
            const int vector_end = p.step * ((width - 1) / p.step);
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x) {
                    const reference_pixel want = reference(s, sine, cosine, row.bilinear, x, y);
                    const uint8_t* have = got.at(x, y);
                    // A mismatch passes only for a one-channel bilinear value ending in exactly .5
                    // that the AVX2 steps rounded to even.
                    if (row.channels == 1 && row.bilinear && p.step == 8 && x < vector_end && have[0] != want.bytes[0]) {
                        // The 8-pixel steps round one-channel ties to even.
                        const float v = want.one_channel_value;
                        ASSERT_EQ(v - std::floor(v), 0.5f) << p.name << " width " << width << " (" << x << "," << y << ")";
                        ASSERT_EQ(have[0], uint8_t(std::nearbyint(v)));
                        continue;
                    }
                    ASSERT_EQ(0, std::memcmp(have, want.bytes, size_t(row.channels)))
                        << p.name << " width " << width << " pixel (" << x << "," << y << ") angle " << degrees;
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(all, rotation_paths,
    ::testing::Values(case_row{"plain4_bilinear", 4, true, rotate_as<ks::image_simple<4, unsigned char>>()},
        case_row{"plain4_nearest", 4, false, rotate_as<ks::image_simple<4, unsigned char>>()},
        case_row{"qimage_bilinear", 4, true, rotate_as<ks::image_crossbreed>()},
        case_row{"freeimage_bilinear", 4, true, rotate_as<ks::image_freeimage>()},
        case_row{"freeimage_nearest", 4, false, rotate_as<ks::image_freeimage>()},
        case_row{"plain1_bilinear", 1, true, rotate_as<ks::image_simple<1, unsigned char>>()},
        case_row{"plain1_nearest", 1, false, rotate_as<ks::image_simple<1, unsigned char>>()},
        case_row{"plain3_bilinear", 3, true, rotate_as<ks::image_simple<3, unsigned char>>()},
        case_row{"plain3_nearest", 3, false, rotate_as<ks::image_simple<3, unsigned char>>()}),
    [](const ::testing::TestParamInfo<case_row>& info) { return std::string(info.param.name); });

// The span functions against the SSE4.1 row kernel on an image large enough for the steps whose
// neighbours all lie inside, over whole rows and odd spans, from four-byte pixels and from
// wide pixels whose high bytes are those four bytes (the low bytes must not matter).
TEST(rotation_spans, match_the_row_kernel_on_narrow_and_wide_sources)
{
    // The SSE4.1 row kernel's bilinear four-channel output serves as the expected result for every
    // span.
    const kernel reference_kernel = kernels().front();
    plain s(203, 131, 4);
    std::mt19937 random(77);
    for (auto& b : s.bytes)
        b = uint8_t(random());
    // Each wide pixel is four 16-bit little-endian words: red, green, blue, alpha. The high byte
    // of each word is the narrow byte and the low byte is random. For example, narrow blue at byte
    // i goes to word 2, which is wide bytes 2i + 4 (random) and 2i + 5 (blue).
    std::vector<uint8_t> wide(s.bytes.size() * 2);
    for (size_t i = 0; i < s.bytes.size(); i += 4) {
        // Blue, green, red, alpha bytes to red, green, blue, alpha words.
        const int word_of_byte[4] = {2, 1, 0, 3};
        for (int c = 0; c < 4; ++c) {
            wide[2 * i + 2 * size_t(word_of_byte[c])] = uint8_t(random());
            wide[2 * i + 2 * size_t(word_of_byte[c]) + 1] = s.bytes[i + size_t(c)];
        }
    }
    std::vector<std::pair<const char*, ks::rotation::span_function>> spans{{"sse41", ks::rotation::rotate_span_sse41}};
    if (avx2_usable())
        spans.push_back({"avx2", ks::rotation::rotate_span_avx2});
    for (float degrees : {3.7f, -0.2f, 12.5f, -95.0f, 181.0f}) {
        const float radians = float(double(degrees / 180.0f) * 3.141592653589793);
        const float sine = std::sin(radians), cosine = std::cos(radians);
        const std::vector<uint8_t> want = run_kernel(reference_kernel, s, sine, cosine, true);
        if (avx2_usable()) {
            // For bilinear four-channel pixels, the AVX2 rows must match SSE4.1 exactly, with no
            // tie allowance.
            ASSERT_EQ(run_kernel(kernels().back(), s, sine, cosine, true), want) << "avx2 rows, angle " << degrees;
        }
        for (const auto& [name, span] : spans) {
            for (bool is_wide : {false, true}) {
                kernel_arguments a;
                a.source = is_wide ? wide.data() : s.bytes.data();
                // A wide pixel takes eight bytes. The span output is compared as four bytes per
                // pixel for both kinds of source.
                a.source_stride = int64_t(s.width) * (is_wide ? 8 : 4);
                a.width = s.width;
                a.height = s.height;
                a.sine = sine;
                a.cosine = cosine;
                a.wide_source = is_wide;
                // Ranges are half-open: {17, 18} is a single pixel and {0, 203} a whole row.
                for (auto [x_begin, x_end] : {std::pair{0, 203}, {5, 22}, {17, 18}, {100, 203}}) {
                    // Every 13th row is checked: 0, 13, and so on up to 130.
                    for (int y = 0; y < s.height; y += 13) {
                        // Four guard bytes follow the span, and the last of them must still hold
                        // 0xcd.
                        std::vector<uint8_t> got(size_t(x_end - x_begin) * 4 + 4, 0xcd);
                        span(a, y, x_begin, x_end, got.data());
                        ASSERT_EQ(got.back(), 0xcd) << "wrote past the span";
                        // The span must equal row y of the row kernel's result, starting at column
                        // x_begin.
                        ASSERT_EQ(0, std::memcmp(got.data(), want.data() + (size_t(y) * s.width + size_t(x_begin)) * 4, got.size() - 4))
                            << name << (is_wide ? " wide" : " narrow") << " angle " << degrees << " row " << y << " from " << x_begin;
                    }
                }
            }
        }
    }
}

// Positions that fall on pixel centres (no turn) give the source back on every path, and
// one-channel ties at k + 0.5 round to even only in the 8-pixel steps.
TEST(rotation_kernels_rounding, centres_and_one_channel_ties)
{
    for (int channels : {1, 3, 4}) {
        plain s(19, 5, channels);
        for (size_t i = 0; i < s.bytes.size(); ++i)
            s.bytes[i] = uint8_t(i * 37 + 11);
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
        // Worked example: cx is 9, so column 0 samples x = 4.5, between t[4] = 2 and t[5] = 3. The
        // centre cy of 0.5 makes sy exactly 0.
        std::vector<uint8_t> got = run_kernel(k, t, 0.0f, 0.5f, true);
        for (int x = 0; x < 18; x += 2) {
            // Column 16 is not before vector_end, which is 8 * (17 / 8) = 16, so even the AVX2
            // kernel gives 3 there.
            int want = (k.step == 8 && x < 16) ? 2 : 3;
            EXPECT_EQ(got[size_t(x)], want) << k.name << " x " << x;
        }
    }
}

// The AVX2 gathers take 32-bit indices: images whose last index would pass 2^31 - 1 go the
// SSE4.1 way.
TEST(rotation_kernels_rounding, gather_index_limit)
{
    struct row {
        const char* name;
        int width, height, channels;
        bool fits;
    };
    // The limit follows the pixel count, not the byte count. 46340 squared is 2,147,395,600, under
    // 2^31 - 1, while 46341 squared is 2,147,488,281, over it. Four channels at 40000 squared,
    // 1.6e9 pixels, still fit even though their byte count is 6.4e9.
    const row rows[] = {
        {"four_channels_40000_square", 40000, 40000, 4, true},
        {"four_channels_50000_square", 50000, 50000, 4, false},
        {"one_channel_46340_square", 46340, 46340, 1, true},
        {"one_channel_46341_square", 46341, 46341, 1, false},
        {"three_channels", 30000, 30000, 3, true},
    };
    for (const row& r : rows) {
        // Only sizes and stride are filled in; no pixels are allocated.
        kernel_arguments a;
        a.width = r.width;
        a.height = r.height;
        a.channels = r.channels;
        a.source_stride = int64_t(r.width) * r.channels;
        EXPECT_EQ(ks::rotation::gather_indices_fit(a), r.fits) << r.name;
    }
}

TEST(rotated, zero_angle_is_a_copy_with_tags_and_profile)
{
    ks::image_unified<ks::image_freeimage> image;
    image.impl = ks::image_freeimage(6, 4, ks::pixel_argb(0xff102030u));
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    image.impl.set_icc_profile(srgb);
    cmsCloseProfile(srgb);
    image.tags[QStringLiteral("Make")] = QStringLiteral("Kestrova");
    image.is_jpeg = true;
    image.is_camera_raw = true;
    // Both signs of zero give a plain copy, with tags, format flags and the ICC profile carried
    // over.
    for (float zero : {0.0f, -0.0f}) {
        const auto copy = image.rotated(zero, true);
        EXPECT_EQ(copy.tags, image.tags);
        EXPECT_TRUE(copy.is_jpeg && copy.is_camera_raw && !copy.is_tiff);
        ASSERT_NE(copy.impl.get_icc_profile(), nullptr);
        EXPECT_GT(copy.impl.get_icc_profile()->size, 0u);
    }
    // Only an exact zero copies. 0.5 and 360 are real turns, which drop tags, flags and profile
    // but keep the size and the pixel size.
    for (float angle : {0.5f, 360.0f}) {
        const auto turned = image.rotated(angle, true);
        EXPECT_TRUE(turned.tags.empty());
        EXPECT_FALSE(turned.is_jpeg || turned.is_camera_raw);
        EXPECT_TRUE(turned.impl.get_icc_profile() == nullptr || turned.impl.get_icc_profile()->size == 0);
        EXPECT_EQ(turned.width(), 6);
        EXPECT_EQ(turned.height(), 4);
        EXPECT_EQ(turned.bytes_per_pixel(), 4);
        EXPECT_EQ(turned.impl.get(3, 2).value, 0xff102030u); // uniform stays uniform
    }
}

// A positive angle turns the content clockwise as displayed: a bright top band of a square
// ends up along the right-hand edge after a quarter turn, and the size stays as it was.
TEST(rotated, positive_angle_turns_clockwise)
{
    // Each kernel is forced in turn so both give the same direction of turn.
    for (auto choice : {ks::rotation::kernel_choice::sse41, ks::rotation::kernel_choice::avx2}) {
        ks::rotation::force_kernel_for_tests(choice);
        ks::image_unified<ks::image_simple<1, unsigned char>> image(30, 30, false);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 30; ++x)
                image.impl.get(x, y)[0] = y < 6 ? 255 : 0;
        for (bool bilinear : {false, true}) {
            const auto turned = image.rotated(90.0f, bilinear);
            // With sine 1 and cosine 0, (28, 15) has dx 13 and dy 0, so sy is 15 - 13 = 2, inside
            // the bright band. (1, 15) samples row 29 and (15, 1) samples column 1 of row 15, both
            // dark.
            EXPECT_EQ(turned.impl.get(28, 15)[0], 255) << "right edge";
            EXPECT_EQ(turned.impl.get(1, 15)[0], 0) << "left edge";
            EXPECT_EQ(turned.impl.get(15, 1)[0], 0) << "top edge";
        }
        // Wider than high: the size is kept and uncovered strips repeat the edge pixels.
        ks::image_unified<ks::image_simple<1, unsigned char>> wide(40, 10, false);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 40; ++x)
                wide.impl.get(x, y)[0] = 77;
        const auto turned = wide.rotated(90.0f, true);
        EXPECT_EQ(turned.width(), 40);
        EXPECT_EQ(turned.height(), 10);
        for (int x = 0; x < 40; ++x)
            EXPECT_EQ(turned.impl.get(x, 5)[0], 77);
    }
    // A plain TEST has no TearDown, so the forced kernel is reset by hand here.
    ks::rotation::force_kernel_for_tests(ks::rotation::kernel_choice::automatic);
}

TEST(rotated, pixel_sizes)
{
    // A 24-bit FreeImage bitmap is refused before any pixel is read.
    ks::image_unified<ks::image_freeimage> rgb;
    rgb.impl = ks::image_freeimage(8, 8, ks::pixel_argb(0xff000000u));
    rgb.impl.set_bytes_per_pixel(3);
    ASSERT_EQ(rgb.bytes_per_pixel(), 3);
    try {
        (void)rgb.rotated(10.0f, true);
        ADD_FAILURE() << "24-bit bitmap accepted";
    } catch (const ks::exception& e) {
        // rfind from position 0 matches only at the start, so this checks that the message begins
        // with the prefix.
        EXPECT_EQ(std::string(e.what()).rfind("ERROR: ", 0), 0u) << e.what();
    }
    // An 8-bit QImage is rotated as ARGB32.
    QImage grey(12, 9, QImage::Format_Grayscale8);
    grey.fill(200);
    ks::image_unified<ks::image_crossbreed> image(grey);
    const auto turned = image.rotated(30.0f, true);
    // An 8-bit grey source gives a 32-bit result. The uniform grey of 200 comes back with equal
    // red, green and blue.
    EXPECT_EQ(turned.impl.depth(), 32);
    EXPECT_EQ(turned.impl.pixel(6, 4), qRgb(200, 200, 200));
}

} // namespace
