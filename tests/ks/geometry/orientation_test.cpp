/*
 * Checks correct_orientation on simple, crossbreed and FreeImage-backed images of many pixel
 * sizes. Each pixel of a 3 x 2 image is tagged with its id, an orientation code is applied, and
 * the ids are read back as letters. check_all_codes prepares the image once and hands a fresh copy
 * to each code, comparing the result with the expected table. Further tests check that an ICC
 * profile survives a turn, that code 8 undoes code 6, and that a 37 x 23 image lands where a plain
 * loop puts it.
 */
#include "ks/image/display_profile.h"
#include "ks/image/image_unified.h"

#include <lcms2.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// Pixel ids a..f of a 3 x 2 image, every byte of pixel id k holding k * 10 + byte index.
template <class Impl>
void write_ids(ks::image_unified<Impl>& image)
{
    if constexpr (std::is_same<Impl, ks::image_crossbreed>::value)
        image.impl.detach_pixels();
    // For example, with 4 bytes per pixel, pixel e (x 1, y 1, id 4) holds 40, 41, 42, 43. The
    // largest value is 65, for id 5 at 16 bytes per pixel, and it still fits a byte.
    const int bpp = image.bytes_per_pixel();
    for (int y = 0; y < image.height(); ++y) {
        unsigned char* row = image.impl.data_row(y);
        for (int x = 0; x < image.width(); ++x)
            for (int b = 0; b < bpp; ++b)
                row[x * bpp + b] = (unsigned char)((y * image.width() + x) * 10 + b);
    }
}

// The rows as letters, "/" between rows; "?" for a pixel whose bytes were torn apart.
template <class Impl>
std::string read_ids(const ks::image_unified<Impl>& image)
{
    const int bpp = image.bytes_per_pixel();
    std::string text;
    for (int y = 0; y < image.height(); ++y) {
        if (y)
            text += '/';
        const unsigned char* row = image.impl.data_row(y);
        for (int x = 0; x < image.width(); ++x) {
            // The id comes from the first byte alone. The loop below then requires every other
            // byte to match, so a turn that moved bytes rather than whole pixels shows as '?'.
            const int id = row[x * bpp] / 10;
            bool whole = true;
            for (int b = 0; b < bpp; ++b)
                whole = whole && row[x * bpp + b] == id * 10 + b;
            text += whole ? char('a' + id) : '?';
        }
    }
    return text;
}

// The table is indexed by code. Entries 0 and 1 are never read, because those codes are checked
// against the untouched layout. Codes 5 to 8 give three rows of two, because width and height
// swap.
const char* const expected[] = {"", "", "cba/fed", "fed/cba", "def/abc", "ad/be/cf", "cf/be/ad", "fc/eb/da", "da/eb/fc"};

ks::image_unified<ks::image_freeimage> freeimage_of(FREE_IMAGE_TYPE type, int bpp)
{
    ks::image_freeimage impl;
    // The image is three wide and two high. bpp is given in bits, so bytes_per_pixel is bpp / 8,
    // from 1 up to 16.
    impl.bitmap = FreeImage_AllocateT(type, 3, 2, bpp);
    return ks::image_unified<ks::image_freeimage>(std::move(impl));
}

template <class Image>
void check_all_codes(const char* name, Image image)
{
    write_ids(image);
    image.tags = {{"Orientation", "Rotate 90 CW"}};
    image.is_camera_raw = true;
    // Code 1, and codes outside 2..8, must leave the pixels exactly as written.
    for (int code : {0, 1, 9, -1}) {
        Image same = image;
        same.correct_orientation(code);
        EXPECT_EQ(read_ids(same), "abc/def") << name << " code " << code;
    }
    for (int code = 2; code <= 8; ++code) {
        Image turned = image;
        turned.correct_orientation(code);
        EXPECT_EQ(read_ids(turned), expected[code]) << name << " code " << code;
        // A turn must keep the tags and the raw flag set above unchanged.
        EXPECT_EQ(turned.tags, image.tags) << name;
        EXPECT_TRUE(turned.is_camera_raw) << name;
    }
}

} // namespace

TEST(correct_orientation, every_code_on_every_implementation_and_pixel_size)
{
    check_all_codes("plain 1", ks::image_unified<ks::image_simple<1, unsigned char>>(3, 2));
    check_all_codes("plain 3", ks::image_unified<ks::image_simple<3, unsigned char>>(3, 2));
    check_all_codes("plain 4", ks::image_unified<ks::image_simple<4, unsigned char>>(3, 2));
    check_all_codes("crossbreed", ks::image_unified<ks::image_crossbreed>(3, 2, false));
    check_all_codes("freeimage 8-bit", freeimage_of(FIT_BITMAP, 8));
    check_all_codes("freeimage 16-bit signed", freeimage_of(FIT_INT16, 16));
    check_all_codes("freeimage 24-bit", freeimage_of(FIT_BITMAP, 24));
    check_all_codes("freeimage 32-bit", freeimage_of(FIT_BITMAP, 32));
    check_all_codes("freeimage 48-bit", freeimage_of(FIT_RGB16, 48));
    check_all_codes("freeimage 64-bit", freeimage_of(FIT_RGBA16, 64));
    check_all_codes("freeimage 96-bit float", freeimage_of(FIT_RGBF, 96));
    check_all_codes("freeimage 128-bit float", freeimage_of(FIT_RGBAF, 128));
}

TEST(correct_orientation, keeps_the_icc_profile_and_inverse_turns_undo)
{
    for (int bpp : {32, 64}) {
        auto image = freeimage_of(bpp == 32 ? FIT_BITMAP : FIT_RGBA16, bpp);
        write_ids(image);
        cmsHPROFILE profile = cmsCreate_sRGBProfile();
        image.impl.set_icc_profile(profile);
        // The handle is closed at once, so the checks below see only what the image itself kept of
        // the profile.
        cmsCloseProfile(profile);
        const QString description = ks::monitor_profile_helper::get_profile_description(image.impl.icc_profile);
        ASSERT_FALSE(description.isEmpty());

        // Code 6 turns 3 x 2 into 2 x 3 without changing the pixel size. Code 8 applied afterwards
        // must restore the original layout.
        image.correct_orientation(6);
        EXPECT_EQ(image.width(), 2);
        EXPECT_EQ(image.bytes_per_pixel(), bpp / 8);
        ASSERT_NE(image.impl.get_icc_profile(), nullptr);
        EXPECT_GT(image.impl.get_icc_profile()->size, 0);
        EXPECT_EQ(ks::monitor_profile_helper::get_profile_description(image.impl.icc_profile), description);
        EXPECT_NE(image.impl.icc_profile_transform, nullptr);
        image.correct_orientation(8);
        EXPECT_EQ(read_ids(image), "abc/def");
    }
}

TEST(correct_orientation, large_image_matches_plain_loop)
{
    // Many bands: every result pixel comes from the right source pixel.
    ks::image_unified<ks::image_simple<4, unsigned char>> image(37, 23);
    // Each 4-byte pixel holds its own row-major index. This relies on data() being rows packed
    // without padding.
    auto* px = reinterpret_cast<uint32_t*>(image.impl.data());
    for (int i = 0; i < 37 * 23; ++i)
        px[i] = uint32_t(i);
    auto turned = image;
    turned.correct_orientation(8); // result(H-1-y, x) = source(x, y)
    ASSERT_EQ(turned.width(), 23);
    ASSERT_EQ(turned.height(), 37);
    const auto* out = reinterpret_cast<const uint32_t*>(turned.impl.data());
    for (int y = 0; y < 23; ++y)
        for (int x = 0; x < 37; ++x)
            ASSERT_EQ(out[x * 23 + (22 - y)], uint32_t(y * 37 + x)) << x << "," << y;
}
