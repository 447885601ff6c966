/*
 * Tests the in-memory PNG save and load of ks::image_unified across four pixel backends. A fixture
 * with distinct bytes is saved, loaded into a differently set-up image, and compared row by row
 * without padding. Further cases check that empty images encode to nothing, that failed loads
 * leave width and pixels as they were, and that crossbreed images write their memory byte order. A
 * last case checks that padded FreeImage rows are packed and that one-channel targets take the
 * mean of the colours.
 */
#include "ks/image/image_unified.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using simple1 = ks::image_simple<1, unsigned char>;
using simple3 = ks::image_simple<3, unsigned char>;
using simple4 = ks::image_simple<4, unsigned char>;

// Pixel bytes of every row, without row padding.
template <class Impl>
std::vector<unsigned char> bytes_of(const ks::image_unified<Impl>& img)
{
    std::vector<unsigned char> out;
    // Only width times bytes per pixel is taken from each row, so a backend whose rows carry
    // padding still compares equal to a packed one.
    const size_t row = size_t(img.width()) * img.bytes_per_pixel();
    for (int y = 0; y < img.height(); ++y) {
        const auto* p = reinterpret_cast<const unsigned char*>(img.impl.data_row(y));
        out.insert(out.end(), p, p + row);
    }
    return out;
}

// Every byte of a 3 x 2 image different.
template <class Impl>
ks::image_unified<Impl> fixture()
{
    ks::image_unified<Impl> img(3, 2, false);
    const size_t row = size_t(img.width()) * img.bytes_per_pixel();
    for (int y = 0; y < 2; ++y) {
        auto* p = reinterpret_cast<unsigned char*>(img.impl.data_row(y));
        // Byte i of row y is 17 + 40y + 3i: row 0 gives 17, 20, 23 and so on, and row 1 starts at
        // 57. With at most 12 bytes per row, every value stays below 256 and none repeats.
        for (size_t i = 0; i < row; ++i)
            p[i] = (unsigned char)(17 + 40 * y + 3 * i);
    }
    return img;
}

template <class Impl>
class png_memory : public ::testing::Test {};
using implementations = ::testing::Types<simple3, simple4, ks::image_freeimage, ks::image_crossbreed>;
TYPED_TEST_SUITE(png_memory, implementations);

TYPED_TEST(png_memory, round_trip_gives_back_the_same_bytes)
{
    auto source = fixture<TypeParam>();
    // The source carries a tag, and the loaded image must end with none, which shows that tags do
    // not travel through the PNG.
    source.tags[QStringLiteral("Make")] = QStringLiteral("x");
    const ks::memory_plain<char> png = source.save_to_memory_fpng();
    ASSERT_FALSE(png.empty());

    // The target starts as 1 x 1 with is_tiff set, so the checks show that loading replaces the
    // size but leaves that flag alone.
    ks::image_unified<TypeParam> back(1, 1, true);
    back.is_tiff = true;
    ASSERT_TRUE(back.load_from_memory_fpng(png));
    EXPECT_EQ(back.width(), 3);
    EXPECT_EQ(back.height(), 2);
    EXPECT_EQ(bytes_of(back), bytes_of(source));
    EXPECT_TRUE(back.is_tiff); // metadata is not touched
    EXPECT_TRUE(back.tags.empty());
}

TYPED_TEST(png_memory, empty_images_and_bad_data_change_nothing)
{
    EXPECT_TRUE(ks::image_unified<TypeParam>().save_to_memory_fpng().empty());
    EXPECT_TRUE(ks::image_unified<TypeParam>(0, 4, false).save_to_memory_fpng().empty());

    auto img = fixture<TypeParam>();
    const auto before = bytes_of(img);
    EXPECT_FALSE(img.load_from_memory_fpng(ks::memory_plain<char>()));
    // The bytes open with the PNG signature, so the decoder gets past its first check and fails
    // later, on the body.
    const char junk[] = "\x89PNG\r\n\x1a\n but not really a PNG image at all";
    EXPECT_FALSE(img.load_from_memory_fpng(ks::memory_plain<char>(junk, sizeof junk)));
    EXPECT_EQ(img.width(), 3);
    EXPECT_EQ(bytes_of(img), before);
}

TEST(png_memory_layout, memory_order_goes_to_the_png_so_red_and_blue_swap_for_other_readers)
{
    ks::image_unified<ks::image_crossbreed> img(1, 1, false);
    // qRgba packs 0xAARRGGBB, which lies in little-endian memory as 50, 100, 200, 255. The PNG
    // takes those bytes as R, G, B, A, so QImage reads red 50 and blue 200.
    img.impl.setPixel(0, 0, qRgba(200, 100, 50, 255));
    const auto png = img.save_to_memory_fpng();
    QImage read;
    ASSERT_TRUE(read.loadFromData(reinterpret_cast<const uchar*>(png.data()), int(png.count()), "PNG"));
    EXPECT_EQ(read.pixel(0, 0), qRgba(50, 100, 200, 255));
}

TEST(png_memory_layout, padded_bitmap_rows_are_packed_and_narrow_images_take_what_fits)
{
    // 24-bit rows of width 3 are 9 bytes padded to 12 in FreeImage.
    ks::image_unified<ks::image_freeimage> rgb = fixture<ks::image_freeimage>();
    // After this call a row holds 9 bytes of pixels in a 12-byte line, and the saved PNG must hold
    // only the 9 bytes.
    rgb.impl.set_bytes_per_pixel(3);
    ASSERT_EQ(rgb.impl.bytes_per_line(), 12);
    const auto png = rgb.save_to_memory_fpng();
    ks::image_unified<simple3> three;
    ASSERT_TRUE(three.load_from_memory_fpng(png));
    EXPECT_EQ(bytes_of(three), bytes_of(rgb));

    // Grey images hold the mean of the three colour bytes; a grey image itself cannot be encoded.
    ks::image_unified<simple1> grey;
    ASSERT_TRUE(grey.load_from_memory_fpng(png));
    const auto colour = bytes_of(rgb);
    // Pixel 5 is the third pixel of row 1, and its colour bytes are 15 to 17 of the packed RGB
    // data. The mean is truncated by integer division.
    EXPECT_EQ(grey.impl.data()[5], (colour[15] + colour[16] + colour[17]) / 3);
    EXPECT_TRUE(grey.save_to_memory_fpng().empty());
}

} // namespace
