/*
 * Tests fill, pack, unpack_rg and average_color across the image implementations, comparing
 * results with raw bytes read by small helpers. The three_cores fixture stores a core count of 3
 * in global_storage before each test and removes it afterwards. This way the operations run with
 * the same count on any machine, and later tests see no leftover setting. Several tests also check
 * how each operation treats pixel sizes it does not support, tags and flags, and QImage sharing.
 */
#include "ks/foundation/global_storage.h"
#include "ks/image/image_unified.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using grey = ks::image_unified<ks::image_simple<1, unsigned char>>;
using simple3 = ks::image_unified<ks::image_simple<3, unsigned char>>;
using simple4 = ks::image_unified<ks::image_simple<4, unsigned char>>;
using fi_image = ks::image_unified<ks::image_freeimage>;
using cb_image = ks::image_unified<ks::image_crossbreed>;

struct three_cores : ::testing::Test {
    // The key is removed in TearDown, so the override only lasts for the current test.
    void SetUp() override { ks::global_storage<std::string, int>::set("custom_core_count", 3); }
    void TearDown() override { ks::global_storage<std::string, int>::remove("custom_core_count"); }
};

grey ramp(int width, int height, int start)
{
    // Values count up from start in memory order, so pixel (x, y) holds start + y * width + x,
    // wrapping past 255. ramp(4, 3, 10) runs from 10 to 21.
    grey g(width, height);
    for (int64_t i = 0; i < g.impl.count(); ++i)
        g.impl.data()[i] = (unsigned char)(start + i);
    return g;
}

template <class Image>
uint32_t word_at(const Image& img, int x, int y)
{
    uint32_t v;
    // Reads the raw 4 bytes of pixel x in row y, independent of each type's get().
    std::memcpy(&v, img.impl.data_row(y) + 4 * x, 4);
    return v;
}

using pixel_operations = three_cores;

TEST_F(pixel_operations, fill_sets_every_pixel_of_every_implementation)
{
    grey g(5, 7);
    g.fill({ { 9 } });
    for (int64_t i = 0; i < g.impl.count(); ++i)
        ASSERT_EQ(g.impl.data()[i], 9);
    simple3 c3(4, 5);
    c3.fill({ { 1, 2, 3 } });
    EXPECT_EQ(c3.impl.get(3, 4), (ks::pixel<3, unsigned char> { { 1, 2, 3 } }));
    simple4 c4(4, 5);
    c4.fill({ { 1, 2, 3, 4 } });
    EXPECT_EQ(c4.impl.get(3, 4), (ks::pixel<4, unsigned char> { { 1, 2, 3, 4 } }));
    fi_image f(5, 7, false);
    f.fill(0x12345678u);
    EXPECT_EQ(word_at(f, 4, 6), 0x12345678u);
    EXPECT_EQ(word_at(f, 0, 0), 0x12345678u);
    cb_image q(5, 7, false);
    q.fill(0x87654321u);
    EXPECT_EQ(q.impl.pixel(4, 6), 0x87654321u);

    cb_image none;
    // Filling a null QImage-backed image must leave it null rather than create pixels.
    none.fill(0xffffffffu);
    EXPECT_TRUE(none.impl.isNull());
}

TEST_F(pixel_operations, fill_checks_the_pixel_size_first)
{
    // A 1-byte FreeImage bitmap filled with 5. fill must print the message and leave every pixel
    // at 5.
    fi_image grey_bitmap(ks::image_freeimage(3, 3, ks::pixel_w { 5 }));
    testing::internal::CaptureStdout();
    grey_bitmap.fill(0xffffffffu);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "fill does not support images with 1 bytes per pixel. Only 4 bytes per pixel are supported.\n");
    EXPECT_EQ(grey_bitmap.impl.data_row(2)[2], 5);

    // A QImage-backed image of another format is brought to ARGB32 before 4-byte writes.
    cb_image q;
    // An RGB888 QImage has no 4-byte pixels, so fill must first turn it into ARGB32.
    q.impl = QImage(3, 3, QImage::Format_RGB888);
    q.fill(0xff102030u);
    EXPECT_EQ(q.impl.format(), QImage::Format_ARGB32);
    EXPECT_EQ(q.impl.pixel(2, 2), 0xff102030u);
}

TEST_F(pixel_operations, fill_of_a_shared_qimage_backed_image_leaves_the_other_alone)
{
    cb_image a(4, 4, true);
    cb_image b;
    // After assignment the two share one QImage, so fill must detach b and leave a opaque black.
    b = a;
    b.fill(0xffffffffu);
    EXPECT_EQ(a.impl.pixel(3, 3), 0xff000000u);
    EXPECT_EQ(b.impl.pixel(3, 3), 0xffffffffu);
}

template <class Image>
void check_pack()
{
    const grey red = ramp(4, 3, 10);
    const grey green_same = ramp(4, 3, 100);
    const grey green_other = ramp(5, 3, 100);

    Image img(2, 2, true);
    img.tags[QStringLiteral("Make")] = QStringLiteral("x");
    img.is_jpeg = true;
    // pack resizes to red's 4 x 3, clears the tags and flags, and builds each pixel from red and
    // green with blue 0 and alpha 255. At (3, 2) red is 21 and green is 111.
    img.pack(red, green_same);
    ASSERT_EQ(img.width(), 4);
    ASSERT_EQ(img.height(), 3);
    EXPECT_TRUE(img.tags.empty());
    EXPECT_FALSE(img.is_jpeg);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(word_at(img, x, y), ks::pixel_argb::from_argb(255, uint8_t(10 + y * 4 + x), uint8_t(100 + y * 4 + x), 0).value);

    // When the green image is 5 wide instead of 4, the green channel comes out 0. Red still comes
    // from the ramp: 21 at (3, 2).
    img.pack(red, green_other);
    EXPECT_EQ(word_at(img, 3, 2), ks::pixel_argb::from_argb(255, 21, 0, 0).value);
}

TEST_F(pixel_operations, pack_builds_red_and_green_from_grey_images)
{
    check_pack<simple4>();
    check_pack<fi_image>();
    check_pack<cb_image>();
}

TEST_F(pixel_operations, unpack_rg_splits_red_and_green)
{
    cb_image q(3, 2, false);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            q.impl.setPixel(x, y, qRgba(10 * x + y, 50 + x, 7, 255));
    // red is already 3 x 2 and keeps its block and tags. green starts 1 x 1 and must be resized to
    // 3 x 2. At (2, 1), red is 10 * 2 + 1 = 21 and green is 50 + 2 = 52.
    grey red(3, 2), green(1, 1);
    red.tags[QStringLiteral("keep")] = QStringLiteral("me");
    const unsigned char* red_pixels = red.impl.data();
    q.unpack_rg(red, green);
    EXPECT_EQ(red.impl.data(), red_pixels); // right size already: only the pixels change
    EXPECT_EQ(red.tags.size(), 1u);
    ASSERT_EQ(green.width(), 3);
    EXPECT_EQ(red.impl.get(2, 1)[0], 21);
    EXPECT_EQ(green.impl.get(2, 1)[0], 52);

    // For a 1-byte bitmap, the grey byte goes to red and green is zeroed. The byte written at row
    // 1, column 2 must appear at get(2, 1).
    fi_image grey_bitmap(ks::image_freeimage(3, 2, ks::pixel_w { 0 }));
    grey_bitmap.impl.data_row(1)[2] = 99;
    grey_bitmap.unpack_rg(red, green);
    EXPECT_EQ(red.impl.get(2, 1)[0], 99);
    for (int64_t i = 0; i < green.impl.count(); ++i)
        EXPECT_EQ(green.impl.data()[i], 0);

    fi_image wide;
    // A 16-bit RGBA bitmap has 8 bytes per pixel. unpack_rg must refuse it with a message at the
    // start of the output and leave red unchanged.
    wide.impl.bitmap = FreeImage_AllocateT(FIT_RGBA16, 3, 2);
    testing::internal::CaptureStdout();
    wide.unpack_rg(red, green);
    const std::string said = testing::internal::GetCapturedStdout(); // the timer's line follows
    EXPECT_EQ(said.rfind("unpack_rg does not support images with 8 bytes per pixel. Only 1 or 4 bytes per pixel are supported.\n", 0), 0u) << said;
    EXPECT_EQ(red.impl.get(2, 1)[0], 99);
}

TEST_F(pixel_operations, average_color_is_the_mean_of_each_channel)
{
    cb_image one(1, 1, false);
    one.impl.setPixel(0, 0, 0x80102030u);
    // Alpha is ignored and reported as 0xff.
    EXPECT_EQ(one.average_color().value, 0xff102030u);

    cb_image two(2, 1, false);
    two.impl.setPixel(0, 0, qRgb(1, 0, 0));
    two.impl.setPixel(1, 0, qRgb(2, 255, 0));
    // Each channel is averaged with truncation: red (1 + 2) / 2 = 1 and green (0 + 255) / 2 = 127,
    // which is 0x7f.
    EXPECT_EQ(two.average_color().value, 0xff017f00u);

    // An empty image averages to opaque black.
    EXPECT_EQ(cb_image().average_color().value, 0xff000000u);

    // Read only: a shared image stays shared.
    cb_image shared;
    shared = two;
    const cb_image& view = shared;
    EXPECT_EQ(view.average_color().value, 0xff017f00u);
    EXPECT_EQ(shared.impl.constBits(), two.impl.constBits());

    cb_image rgb;
    rgb.impl = QImage(2, 2, QImage::Format_RGB888);
    rgb.impl.fill(QColor(30, 60, 90));
    // An RGB888 image is averaged too: 30, 60, 90 become 0x1e, 0x3c, 0x5a.
    EXPECT_EQ(rgb.average_color().value, 0xff1e3c5au);
}

} // namespace
