/*
 * Checks the toolkit's filters against the brute-force model in filter_reference, through each
 * image kind that has the members. Each check builds a model image, converts it with make, and
 * runs a member while local kernels and core_count objects stand for the kernel family and band
 * count. It reads the result back with take and compares it byte for byte with the model. The
 * parameterised suite crosses every filter case with both kernel families and band counts 1, 3 and
 * 8. The fixed tests cover erosion radii, band independence, one-direction passes, shared pixel
 * buffers, refusals of bad pixel sizes and radii, the artificial shadow, copy_shifted_region and
 * the stack blur.
 */
#include "image_support.h"
#include "pass_support.h"
#include "ks/filters/box_blur.h"
#include "ks/filters/shadow.h"
#include "ks/filters/shrink.h"
#include "ks/filters/stack_blur.h"
#include "ks/filters/transparent_blur.h"
#include "ks/foundation/exception.h"

#include <FreeImage.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using namespace filter_reference;

// What one filter does to a model image through the toolkit, and what the model says it must give.
struct filter_case {
    // Prefix of the generated test names; the layout test also matches it to find the one-byte
    // shrink cases.
    const char* name;
    // Bytes per pixel of the model image fed to the case, also used to locate a failing byte in
    // the message.
    int bpp;
    // Runs the member on an image kind built from the model image and returns the bytes read back.
    std::function<image(const image&, int r)> run;
    // Expected image for a kernel family and band count; the shrink and one-byte transparent
    // models ignore both.
    std::function<image(const image&, int r, family, int bands)> model;
};

// Image is deduced from the function pointer, so one through serves simple1, simple4, crossbreed
// and freeimage alike.
template <class Image>
std::function<image(const image&, int)> through(void (*call)(Image&, int))
{
    // The pointer is captured by value, so the returned function stays usable after through
    // returns.
    return [call](const image& src, int r) {
        Image img = make<Image>(src);
        call(img, r);
        // Reads back with the source's bpp, so the result has the same layout as the model and
        // compares byte for byte.
        return take(img, src.bpp);
    };
}

// Adapters that give each member the void(Image&, int) shape through takes; box always blurs in
// both directions.
template <class Image>
void box(Image& img, int r) { img.blur_box(r, true, true); }
template <class Image>
void transparent(Image& img, int r) { img.blur_transparent_adjacent(r); }
template <class Image>
void shrink_member(Image& img, int r) { img.shrink_from_transparent(r); }

// Row groups of 8 and column groups of 32 make the model's bands start on the same whole groups as
// the member's.
image box_model(const image& src, int r, family f, int bands)
{
    return box_blur(src, r, f, bands, true, true, box_row_group, box_column_group);
}
image transparent_model(const image& src, int r, family f, int bands)
{
    // The one-byte model takes neither family nor bands, so one-byte results must agree for every
    // family and core count.
    return src.bpp == 4 ? transparent_blur_bpp4(src, r, f, bands) : transparent_blur_bpp1(src, r);
}
// Erosion has no rounding, so its result must be exact whatever the family or band count.
image shrink_model(const image& src, int r, family, int) { return shrink(src, r); }

// Twelve cases; crossed with two families and three core counts they make 72 tests.
const filter_case filter_cases[] = {
    {"box_simple1", 1, through<simple1>(box<simple1>), box_model},
    {"box_simple4", 4, through<simple4>(box<simple4>), box_model},
    {"box_crossbreed", 4, through<crossbreed>(box<crossbreed>), box_model},
    {"box_freeimage", 4, through<freeimage>(box<freeimage>), box_model},
    {"transparent_simple1", 1, through<simple1>(transparent<simple1>), transparent_model},
    {"transparent_freeimage8", 1, through<freeimage>(transparent<freeimage>), transparent_model},
    {"transparent_simple4", 4, through<simple4>(transparent<simple4>), transparent_model},
    {"transparent_crossbreed", 4, through<crossbreed>(transparent<crossbreed>), transparent_model},
    {"transparent_freeimage32", 4, through<freeimage>(transparent<freeimage>), transparent_model},
    {"shrink_four_byte_template", 4, through<simple4>(ks::shrink_from_transparent_bpp4<ks::image_simple<4, unsigned char>>),
     transparent_model},
    {"shrink_simple1", 1, through<simple1>(shrink_member<simple1>), shrink_model},
    {"shrink_freeimage8", 1, through<freeimage>(shrink_member<freeimage>), shrink_model},
};

// Each parameter is one case, one kernel family and one core count.
class filters_layout : public ::testing::TestWithParam<std::tuple<filter_case, family, int>> {};

// The whole filter through its member, the band runner and the chosen kernel family, against
// the model with the band cut of "custom_core_count".
TEST_P(filters_layout, matches_model_for_kernel_family_and_core_count)
{
    auto [c, f, cores] = GetParam();
    // AVX2 runs are skipped, not failed, on processors without it.
    if (f == family::avx2 && !has_avx2())
        GTEST_SKIP() << "no AVX2";
    // Both objects live to the end of the test body, so every filter call below runs under them.
    kernels family_choice(f);
    core_count band_count(cores);
    // 261 and 37 columns are no multiple of 16 or 32, so vector blocks end inside the row; 5
    // columns are narrower than any block, so only the tail rule applies.
    struct {
        int w, h, r;
    } sizes[] = {{261, 70, 4}, {37, 19, 9}, {5, 33, 2}};
    for (auto s : sizes) {
        // The seed differs per size, e.g. 261 × 7 + 70 + 4 = 1901.
        image src = random_transparency(s.w, s.h, c.bpp, unsigned(s.w * 7 + s.h + s.r));
        // Only the one-byte shrink cases: every non-zero byte divisible by 11 becomes 0 (22 does,
        // 23 stays), adding scattered seeds for the erosion; shrink_four_byte_template does not
        // match either prefix.
        if (std::string(c.name).rfind("shrink_simple", 0) == 0 || std::string(c.name).rfind("shrink_free", 0) == 0)
            for (auto& b : src.bytes)
                b = b == 0 ? 0 : (b % 11 == 0 ? 0 : b);
        image got = c.run(src, s.r);
        // The model cuts its bands with the same count the core_count object was given.
        image want = c.model(src, s.r, f, cores);
        // A size mismatch would make the byte loop read past one of the buffers, so it stops the
        // test first.
        ASSERT_EQ(got.bytes.size(), want.bytes.size());
        // The message turns the byte index into a position: with bpp 4 and width 261, index 1050
        // is pixel 262, that is 1,1, byte 2.
        for (size_t i = 0; i < got.bytes.size(); ++i)
            ASSERT_EQ(int(got.bytes[i]), int(want.bytes[i]))
                << "size " << s.w << "x" << s.h << " pixel " << (i / c.bpp) % s.w << "," << (i / c.bpp) / s.w << " byte " << i % c.bpp;
    }
}

// Generated names join case, family and core count, as box_simple1_avx2_cores8.
INSTANTIATE_TEST_SUITE_P(filters, filters_layout,
                         ::testing::Combine(::testing::ValuesIn(filter_cases), ::testing::Values(family::sse2, family::avx2),
                                            ::testing::Values(1, 3, 8)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + name(std::get<1>(info.param)) + "_cores" +
                                    std::to_string(std::get<2>(info.param));
                         });

// Both one-byte kinds under every family and core count, widths 5 to 70 and radii 1 to 5, against
// the brute-force erosion.
TEST(shrink_from_transparent, brute_force_erosion_for_radii_1_to_5)
{
    for (family f : {family::sse2, family::avx2}) {
        if (f == family::avx2 && !has_avx2())
            continue;
        kernels family_choice(f);
        for (int cores : {1, 3, 8}) {
            core_count band_count(cores);
            for (int width : {5, 19, 43, 70})
                for (int radius = 1; radius <= 5; ++radius) {
                    image src = random_image(width, 29, 1, unsigned(width + radius));
                    // Bytes below 8 become 0, giving a few scattered transparent pixels for the
                    // erosion to grow from.
                    for (auto& b : src.bytes)
                        b = b < 8 ? 0 : b;
                    // A freeimage and a simple1 made from the same source must both give the
                    // model's bytes.
                    freeimage padded = make<freeimage>(src);
                    padded.shrink_from_transparent(radius);
                    simple1 plain = make<simple1>(src);
                    plain.shrink_from_transparent(radius);
                    image want = shrink(src, radius);
                    EXPECT_EQ(take(padded, 1).bytes, want.bytes) << name(f) << " cores " << cores << " width " << width << " r " << radius;
                    EXPECT_EQ(take(plain, 1).bytes, want.bytes) << name(f) << " cores " << cores << " width " << width << " r " << radius;
                }
        }
    }
}

// A radius far beyond the image checks both that outside the image counts as nothing and that one
// zero reaches every pixel.
TEST(shrink_from_transparent, radius_covering_the_image_clears_it_from_one_zero)
{
    image src(9, 6, 1);
    std::fill(src.bytes.begin(), src.bytes.end(), 7);
    simple1 untouched = make<simple1>(src);
    untouched.shrink_from_transparent(1000000);
    EXPECT_EQ(take(untouched, 1).bytes, src.bytes) << "the border alone shrinks nothing";
    // One zero in the last pixel; with the radius covering the whole 9 × 6 image, the expected
    // result is all 54 bytes 0.
    src.at(8, 5, 0) = 0;
    simple1 img = make<simple1>(src);
    img.shrink_from_transparent(1000000);
    EXPECT_EQ(take(img, 1).bytes, std::vector<uint8_t>(9 * 6, 0));
}

// One band on SSE2: column_block gives 16 × (40 / 16) = 32 columns rounded and 8 truncated; edges
// repeat, so row 4 matches any other.
TEST(box_blur, uniform_255_at_radius_20_through_the_member)
{
    kernels family_choice(family::sse2);
    core_count band_count(1);
    image src(40, 10, 1);
    std::fill(src.bytes.begin(), src.bytes.end(), 255);
    simple1 img = make<simple1>(src);
    img.blur_box(20, true, true);
    image got = take(img, 1);
    // Rows truncate to 254; the column pass keeps it in its 32-column block and gives 253 after.
    for (int x = 0; x < 40; ++x)
        EXPECT_EQ(int(got.at(x, 4, 0)), x < 32 ? 254 : 253) << x;
}

// The box blur must not depend on how many bands it is cut into; the 1-core result is the
// reference for 3 and 8.
TEST(box_blur, same_result_for_any_number_of_bands)
{
    // Sizes that are no multiple of the vector blocks, so that a band cut anywhere would move
    // where the blocks end and the tail rule begins.
    for (auto [w, h, bpp] : {std::tuple{261, 70, 4}, std::tuple{301, 93, 1}}) {
        // Seeds are w + h, so each size gets its own random image; the radius is 4 throughout.
        image src = random_image(w, h, bpp, unsigned(w + h));
        for (family f : {family::sse2, family::avx2}) {
            if (f == family::avx2 && !has_avx2())
                continue;
            kernels family_choice(f);
            // Empty until the first core count fills it.
            std::vector<uint8_t> first;
            for (int cores : {1, 3, 8}) {
                core_count band_count(cores);
                image got = bpp == 4 ? through<simple4>(box<simple4>)(src, 4) : through<simple1>(box<simple1>)(src, 4);
                if (first.empty())
                    first = got.bytes;
                EXPECT_EQ(got.bytes, first) << w << " x " << h << ", " << bpp << " bytes, " << name(f) << ", " << cores << " cores";
            }
        }
    }
}

// Rows only, columns only and both, each against the model, while checking what each image kind
// keeps besides its pixels.
TEST(box_blur, one_direction_and_shared_pixels)
{
    image src = random_image(50, 20, 4, 12);
    for (family f : {family::sse2, family::avx2}) {
        if (f == family::avx2 && !has_avx2())
            continue;
        kernels family_choice(f);
        core_count band_count(3);
        for (auto [rows, columns] : {std::pair{true, false}, std::pair{false, true}, std::pair{true, true}}) {
            image want = box_blur(src, 3, f, 3, rows, columns, box_row_group, box_column_group);
            simple4 plain = make<simple4>(src);
            // A tag set before the blur must still be there after it.
            plain.tags[QStringLiteral("Make")] = QStringLiteral("kept");
            plain.blur_box(3, rows, columns);
            EXPECT_EQ(take(plain, 4).bytes, want.bytes) << rows << columns;
            EXPECT_EQ(plain.tags[QStringLiteral("Make")], QStringLiteral("kept"));

            crossbreed shared = make<crossbreed>(src);
            // A QImage copy shares pixels with the image; after the blur it must still hold the
            // source bytes.
            QImage other = shared.impl;
            shared.blur_box(3, rows, columns);
            EXPECT_EQ(take(shared, 4).bytes, want.bytes) << rows << columns;
            crossbreed other_image;
            other_image.impl = other;
            EXPECT_EQ(take(other_image, 4).bytes, src.bytes) << "a QImage sharing the pixels keeps them";

            freeimage bitmap = make<freeimage>(src);
            // The member must work in the same FIBITMAP rather than putting another bitmap in its
            // place.
            FIBITMAP* own = bitmap.impl.bitmap;
            bitmap.blur_box(3, rows, columns);
            EXPECT_EQ(bitmap.impl.bitmap, own) << "the bitmap object stays the image's";
            EXPECT_EQ(take(bitmap, 4).bytes, want.bytes) << rows << columns;
        }
    }
    // With both directions off the blur must leave every byte as it was.
    simple4 img = make<simple4>(src);
    img.blur_box(3, false, false);
    EXPECT_EQ(take(img, 4).bytes, src.bytes);
}

// Refusals: each row makes its own image, calls the filter and reports what happened.
struct outcome {
    // Set from whichever of the two caught types was thrown; any other exception leaves attempt.
    std::string thrown;   // exception text or assertion string, empty when nothing was thrown
    // True only if the size and every row's bytes match the copy taken before the call.
    bool unchanged = true;
};

// Img arrives as a copy, and a second copy is kept before the call so the result can be compared
// row by row.
template <class Image>
outcome attempt(Image img, const std::function<void(Image&)>& call)
{
    Image before = img;
    outcome o;
    // Only ks::exception and thrown strings are caught; the shadow rows show failed assertions
    // arriving as strings.
    try {
        call(img);
    } catch (const ks::exception& e) {
        o.thrown = e.what();
    } catch (const std::string& assertion) {
        o.thrown = assertion;
    }
    // Sizes are compared first; rows are compared only while everything so far matched, over the
    // full bytes_per_line.
    o.unchanged = img.width() == before.width() && img.height() == before.height();
    for (int y = 0; o.unchanged && y < img.height(); ++y)
        o.unchanged = std::memcmp(row_of(img, y), row_of(before, y), size_t(img.impl.bytes_per_line())) == 0;
    return o;
}

// A 6 × 5 bitmap of the given bit depth filled with i × 37 + y over the whole pitch, wrapping in a
// byte (i 7, y 2 gives 5), so any write shows.
freeimage bitmap_of_depth(int bits)
{
    freeimage img;
    img.impl.bitmap = FreeImage_Allocate(6, 5, bits);
    for (int y = 0; y < 5; ++y) {
        unsigned char* row = FreeImage_GetScanLine(img.impl.bitmap, y);
        for (unsigned i = 0; i < FreeImage_GetPitch(img.impl.bitmap); ++i)
            row[i] = uint8_t(i * 37 + y);
    }
    return img;
}

// The same kind of pattern for a QImage in the given format, filled over bytesPerLine, then placed
// in a crossbreed.
crossbreed qimage_of(QImage::Format format)
{
    QImage q(6, 5, format);
    for (int y = 0; y < 5; ++y)
        for (int i = 0; i < q.bytesPerLine(); ++i)
            q.scanLine(y)[i] = uchar(i * 29 + y);
    crossbreed img;
    img.impl = q;
    return img;
}

// A 6 × 5 four-byte image from seed 1, used where only the pixel size and radius matter.
simple4 opaque_simple4()
{
    image m = random_image(6, 5, 4, 1);
    return make<simple4>(m);
}

struct refusal {
    const char* name;
    std::function<outcome()> run;
    // Matched as a prefix, so paths and line numbers after it in assertion text do not matter.
    const char* thrown;   // beginning of the text thrown, "" for nothing
};

// Texts the members throw for pixel sizes they refuse; the rows below expect them at the start of
// what was thrown.
const std::string box_text = "ERROR: box blur currently only available for a bpp of 1 or 4.";
const std::string transparent_text = "ERROR: blur_transparent_adjacent currently only available for a bpp of 4.";
const std::string shrink_text = "ERROR: shrink_from_transparent currently only available for a bpp of 1.";
const std::string blur_text = "ERROR: blur currently only available for a bpp of 4.";

TEST(filters, unsupported_pixel_sizes_are_refused_before_any_pixel_is_touched)
{
    auto box1 = [](auto& img) { img.blur_box(1, true, true); };
    auto transparent1 = [](auto& img) { img.blur_transparent_adjacent(1); };
    auto shrink1 = [](auto& img) { img.shrink_from_transparent(1); };
    auto stack1 = [](auto& img) { img.blur(1); };
    auto shadow = [](auto& img) { img.shadow_artificial(1.0f, 0.1f, 0.1f, 0.1f, 0.1f); };
    // Each row builds its image inside its own function, so no row sees another's changes.
    const refusal rows[] = {
        {"box_24_bit_bitmap", [&] { return attempt<freeimage>(bitmap_of_depth(24), box1); }, box_text.c_str()},
        {"box_16_bit_qimage", [&] { return attempt<crossbreed>(qimage_of(QImage::Format_RGB16), box1); }, box_text.c_str()},
        {"box_64_bit_qimage", [&] { return attempt<crossbreed>(qimage_of(QImage::Format_RGBA64), box1); }, box_text.c_str()},
        {"box_three_channels", [&] { return attempt<simple3>(simple3(6, 5), box1); }, box_text.c_str()},
        {"box_8_bit_bitmap_left_alone", [&] { return attempt<freeimage>(bitmap_of_depth(8), box1); }, ""},
        {"box_8_bit_qimage_left_alone", [&] { return attempt<crossbreed>(qimage_of(QImage::Format_Grayscale8), box1); }, ""},
        {"box_radius_0_on_24_bit", [&] { return attempt<freeimage>(bitmap_of_depth(24), [](freeimage& i) { i.blur_box(0, true, true); }); }, ""},
        {"box_radius_above_limit", [&] { return attempt<simple4>(opaque_simple4(), [](simple4& i) { i.blur_box(ks::separable_filter_max_radius + 1, true, true); }); },
         "ERROR: box blur radius"},
        {"transparent_24_bit_bitmap", [&] { return attempt<freeimage>(bitmap_of_depth(24), transparent1); }, transparent_text.c_str()},
        {"transparent_16_bit_qimage", [&] { return attempt<crossbreed>(qimage_of(QImage::Format_RGB16), transparent1); }, transparent_text.c_str()},
        {"transparent_three_channels", [&] { return attempt<simple3>(simple3(6, 5), transparent1); }, transparent_text.c_str()},
        {"transparent_8_bit_qimage_left_alone", [&] { return attempt<crossbreed>(qimage_of(QImage::Format_Grayscale8), transparent1); }, ""},
        {"transparent_radius_above_limit", [&] { return attempt<simple4>(opaque_simple4(), [](simple4& i) { i.blur_transparent_adjacent(ks::separable_filter_max_radius + 1); }); },
         "ERROR: blur_transparent_adjacent radius"},
        {"shrink_four_channels", [&] { return attempt<simple4>(opaque_simple4(), shrink1); }, shrink_text.c_str()},
        {"shrink_32_bit_bitmap", [&] { return attempt<freeimage>(bitmap_of_depth(32), shrink1); }, shrink_text.c_str()},
        {"shrink_1_bit_bitmap", [&] { return attempt<freeimage>(bitmap_of_depth(1), shrink1); }, shrink_text.c_str()},
        {"shrink_32_bit_qimage", [&] { return attempt<crossbreed>(qimage_of(QImage::Format_ARGB32), shrink1); }, shrink_text.c_str()},
        {"shrink_8_bit_qimage_left_alone", [&] { return attempt<crossbreed>(qimage_of(QImage::Format_Grayscale8), shrink1); }, ""},
        {"shrink_radius_0_on_four_channels", [&] { return attempt<simple4>(opaque_simple4(), [](simple4& i) { i.shrink_from_transparent(0); }); }, ""},
        {"blur_one_channel", [&] { return attempt<simple1>(simple1(6, 5), stack1); }, blur_text.c_str()},
        {"blur_three_channels", [&] { return attempt<simple3>(simple3(6, 5), stack1); }, blur_text.c_str()},
        {"blur_24_bit_bitmap", [&] { return attempt<freeimage>(bitmap_of_depth(24), stack1); }, blur_text.c_str()},
        {"blur_radius_above_limit", [&] { return attempt<simple4>(opaque_simple4(), [](simple4& i) { i.blur(ks::stack_blur_max_radius + 1); }); },
         "ERROR: blur radius"},
        {"shadow_one_channel", [&] { return attempt<simple1>(simple1(6, 5), shadow); }, "assert \"bytes_per_pixel()==4\" failed at "},
        {"shadow_8_bit_bitmap", [&] { return attempt<freeimage>(bitmap_of_depth(8), shadow); }, "assert \"bytes_per_pixel()==4\" failed at "},
        {"shadow_zero_strength_on_one_channel_still_asserts", [&] { return attempt<simple1>(simple1(6, 5), [](simple1& i) { i.shadow_artificial(0, 0, 0, 0, 0); }); },
         "assert \"bytes_per_pixel()==4\" failed at "},
    };
    for (const auto& row : rows) {
        outcome o = row.run();
        // Rfind from 0 returns 0 only when the thrown text starts with the expected prefix; an
        // empty prefix always matches.
        EXPECT_EQ(o.thrown.rfind(row.thrown, 0), 0u) << row.name << ": thrown \"" << o.thrown << "\"";
        // Since an empty prefix matches anything, rows expecting no refusal also require that
        // nothing was thrown.
        if (std::string(row.thrown).empty()) {
            EXPECT_TRUE(o.thrown.empty()) << row.name << ": " << o.thrown;
        }
        // Every row must leave the pixels as they were, also those that throw nothing.
        EXPECT_TRUE(o.unchanged) << row.name;
    }
}

// The artificial shadow through the member on both kernel families.
image shadow_of(const image& src, family f, float strength, float shadow_blur, float mask_blur, float shift, float spread)
{
    // Only the kernel family is chosen here; no band count is set.
    kernels family_choice(f);
    simple4 img = make<simple4>(src);
    img.shadow_artificial(strength, shadow_blur, mask_blur, shift, spread);
    return take(img, 4);
}

TEST(shadow_artificial, opaque_transparent_and_half_transparent_images)
{
    // Alpha forced to 255 everywhere: the shadow must leave such an image exactly as it was.
    image opaque = random_image(64, 48, 4, 21);
    for (size_t i = 3; i < opaque.bytes.size(); i += 4)
        opaque.bytes[i] = 255;
    // Alpha forced to 0: every byte, colour included, must come out 0.
    image clear = random_image(64, 48, 4, 22);
    for (size_t i = 3; i < clear.bytes.size(); i += 4)
        clear.bytes[i] = 0;
    image half(40, 40, 4);
    std::fill(half.bytes.begin(), half.bytes.end(), 200);
    for (family f : {family::sse2, family::avx2}) {
        if (f == family::avx2 && !has_avx2())
            continue;
        // Strength 1.5 with small blur, shift and spread fractions; the same settings are used for
        // the transparent image.
        EXPECT_EQ(shadow_of(opaque, f, 1.5f, 0.05f, 0.02f, 0.03f, 0.02f).bytes, opaque.bytes) << name(f);
        EXPECT_EQ(shadow_of(clear, f, 1.5f, 0.05f, 0.02f, 0.03f, 0.02f).bytes, std::vector<uint8_t>(clear.bytes.size(), 0)) << name(f);
        // Colour 200 with alpha 200 and a mask that takes the whole shadow: colours become
        // 200 × 200 / 255, rounded down by SSE2 (156) and to nearest in AVX2 blocks (157).
        image got = shadow_of(half, f, 1.0f, 0, 0, 0, 0);
        for (size_t i = 0; i < got.bytes.size(); ++i) {
            // Alpha bytes stay 200; colours follow the existing rounding note above.
            if (i % 4 == 3)
                ASSERT_EQ(int(got.bytes[i]), 200) << i;
            else if (f == family::sse2)
                ASSERT_EQ(int(got.bytes[i]), 156) << i;
            else
                ASSERT_TRUE(got.bytes[i] == 156 || got.bytes[i] == 157) << i;
        }
    }
    // All bytes of the 3 × 2 image are zero, and strength 0 must keep them so whatever the other
    // settings.
    image tiny(3, 2, 4);
    EXPECT_EQ(shadow_of(tiny, family::sse2, 0.0f, 0.5f, 0.5f, 0.5f, 0.5f).bytes, tiny.bytes) << "strength 0 does nothing";
}

TEST(shadow_artificial, kernel_families_within_one)
{
    if (!has_avx2())
        GTEST_SKIP() << "no AVX2";
    // Random transparency, 203 columns wide, so there are both vector blocks and tails on AVX2.
    image src = random_transparency(203, 90, 4, 5);
    // Blurs off: what differs is the kernels' own rounding of strength and apply.
    image sse = shadow_of(src, family::sse2, 1.7f, 0, 0, 0.05f, 0);
    image avx = shadow_of(src, family::avx2, 1.7f, 0, 0, 0.05f, 0);
    // Counts bytes that differ by exactly one; each may differ by at most one.
    int differing = 0;
    for (size_t i = 0; i < sse.bytes.size(); ++i) {
        ASSERT_LE(std::abs(int(sse.bytes[i]) - int(avx.bytes[i])), 1) << i;
        differing += sse.bytes[i] != avx.bytes[i];
    }
    EXPECT_GT(differing, 0) << "the AVX2 blocks round where SSE2 truncates";
}

TEST(shadow_artificial, shadow_falls_below_the_object)
{
    // An opaque square on transparency, mask moved up: the shadow shows under the square's
    // lower edge and not above its upper edge.
    image src(60, 60, 4);
    for (int y = 20; y < 40; ++y)
        for (int x = 20; x < 40; ++x)
            for (int c = 0; c < 4; ++c)
                src.at(x, y, c) = 255;
    // Strength 2, shadow blur 0.05, mask blur 0, shift 0.1, spread 0; the square covers rows and
    // columns 20 to 39.
    image got = shadow_of(src, family::sse2, 2.0f, 0.05f, 0.0f, 0.1f, 0.0f);
    // Row 42 lies two rows under the lower edge, row 17 three rows over the upper edge.
    EXPECT_GT(int(got.at(30, 42, 3)), 0) << "below the square";
    EXPECT_EQ(int(got.at(30, 17, 3)), 0) << "above the square";
    EXPECT_EQ(int(got.at(30, 42, 0)), 0) << "the shadow is black";
}

// Source values 1 to 12 in a 4 × 3 image; each result pixel comes from the source pixel moved by
// the first two arguments, the last filling what falls outside.
TEST(copy_shifted_region, shifts_and_fills)
{
    image src(4, 3, 1);
    for (int i = 0; i < 12; ++i)
        src.bytes[i] = uint8_t(i + 1);
    simple1 img = make<simple1>(src);
    // Output(x, y) = source(x, y + 1): the first row becomes 5 to 8 and the last row, with no
    // source, becomes 0.
    auto down = ks::copy_shifted_region(img, 0, 1, 4, 3, 0);
    EXPECT_EQ(take(down, 1).bytes, (std::vector<uint8_t>{5, 6, 7, 8, 9, 10, 11, 12, 0, 0, 0, 0}));
    // Output(x, y) = source(x − 1, y − 1): output 1,1 is source 0,0 = 1, and the top row and left
    // column are 9.
    auto left = ks::copy_shifted_region(img, -1, -1, 0, 0, 9);
    EXPECT_EQ(take(left, 1).bytes, (std::vector<uint8_t>{9, 9, 9, 9, 9, 1, 2, 3, 9, 5, 6, 7}));
}

TEST(stack_blur, member_on_every_four_byte_kind)
{
    image src = random_image(31, 17, 4, 8);
    simple4 plain = make<simple4>(src);
    plain.blur(4);
    // The simple4 result is the reference for the other kinds; it must differ from the source so
    // the comparison means something.
    image want = take(plain, 4);
    EXPECT_NE(want.bytes, src.bytes);
    // As with the box blur, the QImage sharing the pixels must keep the source bytes after the
    // stack blur.
    crossbreed shared = make<crossbreed>(src);
    QImage other = shared.impl;
    shared.blur(4);
    EXPECT_EQ(take(shared, 4).bytes, want.bytes);
    crossbreed other_image;
    other_image.impl = other;
    EXPECT_EQ(take(other_image, 4).bytes, src.bytes);
    freeimage bitmap = make<freeimage>(src);
    bitmap.blur(4);
    EXPECT_EQ(take(bitmap, 4).bytes, want.bytes);
}

} // namespace

namespace {

using namespace filter_reference;

// Images every filter must leave as they are, on both families and any band count.
TEST(filters, uniform_and_fully_transparent_images_are_kept)
{
    // Channels 40, 90, 140 and 190 in every pixel; in the model, four-byte rows round and column
    // tails divide in integers, both exact on a constant window.
    image uniform(70, 23, 4);
    for (size_t i = 0; i < uniform.bytes.size(); ++i)
        uniform.bytes[i] = uint8_t(40 + 50 * (i % 4));
    // Random colours with alpha 0 everywhere; the transparent-neighbourhood blur must keep both
    // the zero alpha and the colours.
    image clear = random_image(70, 23, 4, 2);
    for (size_t i = 3; i < clear.bytes.size(); i += 4)
        clear.bytes[i] = 0;
    for (family f : {family::sse2, family::avx2}) {
        if (f == family::avx2 && !has_avx2())
            continue;
        kernels family_choice(f);
        core_count band_count(3);
        // Radius 100 exceeds both sides of the 70 × 23 image, so whole windows are clamped edge
        // values.
        for (int r : {1, 20, 100}) {
            for (auto [rows, columns] : {std::pair{true, true}, std::pair{true, false}, std::pair{false, true}}) {
                simple4 img = make<simple4>(uniform);
                img.blur_box(r, rows, columns);
                EXPECT_EQ(take(img, 4).bytes, uniform.bytes) << name(f) << " box r " << r;
            }
            // Every alpha is 0, so each pixel takes the branch that writes 0.
            simple4 transparent_img = make<simple4>(clear);
            transparent_img.blur_transparent_adjacent(r);
            EXPECT_EQ(take(transparent_img, 4).bytes, clear.bytes) << name(f) << " transparent r " << r;
        }
    }
}

} // namespace
