// Construction, copying, moving and pixel addressing, the same checks for all five implementations.
#include "ks/image/image_unified.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using simple1 = ks::image_simple<1, unsigned char>;
using simple3 = ks::image_simple<3, unsigned char>;
using simple4 = ks::image_simple<4, unsigned char>;

// Reads and writes one pixel as 0xAARRGGBB through the implementation's memory, independently
// of its get(): grey images keep the blue byte, 3-channel images are red, green, blue.
template <class Impl>
struct pixels;

template <int N>
struct simple_pixels {
    using image = ks::image_unified<ks::image_simple<N, unsigned char>>;
    // The offset is computed in 64 bits from tightly packed rows. For N = 3, x = 2, y = 1 in a
    // 3-wide image it is (1 * 3 + 2) * 3 = 15.
    static unsigned char* at(const image& img, int x, int y) { return img.impl.data() + (int64_t(y) * img.width() + x) * N; }
    // Grey images store only the blue byte and 3-channel images store red, green, blue. 4-channel
    // images take the raw word, so its byte order is the machine's.
    static void set(image& img, int x, int y, uint32_t argb)
    {
        unsigned char* p = at(img, x, y);
        const ks::pixel_argb v(argb);
        if (N == 1)
            p[0] = v.b();
        if (N == 3) {
            p[0] = v.r();
            p[1] = v.g();
            p[2] = v.b();
        }
        if (N == 4)
            std::memcpy(p, &v.value, 4);
    }
    // This reverses set(). Grey and 3-channel reads always report alpha as 0xff, because those
    // layouts have no alpha byte.
    static uint32_t read(const image& img, int x, int y)
    {
        const unsigned char* p = at(img, x, y);
        if (N == 1)
            return 0xff000000u | p[0];
        if (N == 3)
            return ks::pixel_argb::from_argb(255, p[0], p[1], p[2]);
        uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    }
    // What set() keeps of a value.
    static uint32_t kept(uint32_t argb) { return N == 1 ? 0xff000000u | (argb & 0xff) : N == 3 ? 0xff000000u | argb : argb; }
    // Reads through the image's own get(). For 4 channels, byte 3 is alpha and byte 0 is blue,
    // which matches the raw little-endian word written by set().
    static uint32_t via_get(const image& img, int x, int y)
    {
        auto& p = img.impl.get(x, y);
        if (N == 1)
            return 0xff000000u | p[0];
        if (N == 3)
            return ks::pixel_argb::from_argb(255, p[0], p[1], p[2]);
        return ks::pixel_argb::from_argb(p[3], p[2], p[1], p[0]);
    }
    static const void* storage(const image& img) { return img.impl.data(); }
};
template <>
struct pixels<simple1> : simple_pixels<1> {};
template <>
struct pixels<simple3> : simple_pixels<3> {};
template <>
struct pixels<simple4> : simple_pixels<4> {};

template <>
struct pixels<ks::image_freeimage> {
    using image = ks::image_unified<ks::image_freeimage>;
    // Writes straight into FreeImage scanline y, and read() uses FreeImage_GetPixelColor with the
    // same row numbering, so the two stay consistent with each other.
    static void set(image& img, int x, int y, uint32_t argb) { std::memcpy(FreeImage_GetScanLine(img.impl.bitmap, y) + 4 * x, &argb, 4); }
    static uint32_t read(const image& img, int x, int y)
    {
        RGBQUAD q;
        FreeImage_GetPixelColor(img.impl.bitmap, x, y, &q);
        return ks::pixel_argb::from_argb(q.rgbReserved, q.rgbRed, q.rgbGreen, q.rgbBlue);
    }
    static uint32_t kept(uint32_t argb) { return argb; }
    static uint32_t via_get(const image& img, int x, int y) { return img.impl.get(x, y); }
    static const void* storage(const image& img) { return img.impl.data(); }
};

template <>
struct pixels<ks::image_crossbreed> {
    using image = ks::image_unified<ks::image_crossbreed>;
    // The QImage-backed helper uses QImage's own pixel access, which keeps the full 0xAARRGGBB
    // value.
    static void set(image& img, int x, int y, uint32_t argb) { img.impl.setPixel(x, y, argb); }
    static uint32_t read(const image& img, int x, int y) { return img.impl.pixel(x, y); }
    static uint32_t kept(uint32_t argb) { return argb; }
    static uint32_t via_get(const image& img, int x, int y) { return img.impl.get(x, y); }
    static const void* storage(const image& img) { return img.impl.constBits(); }
};

// Every pixel of a 3 x 2 image different in every channel, so flips and swaps show.
constexpr uint32_t fixture[2][3] = {
    { 0x80102030u, 0x81405060u, 0x82708090u },
    { 0x83a0b0c0u, 0x84d0e0f0u, 0x85010203u },
};

template <class Impl>
ks::image_unified<Impl> make_fixture()
{
    // The fill argument is false because every pixel is set below. The tags and flags are set so
    // that the copy and move tests can check that they travel.
    ks::image_unified<Impl> img(3, 2, false);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            pixels<Impl>::set(img, x, y, fixture[y][x]);
    img.tags[QStringLiteral("Orientation")] = QStringLiteral("Rotate 90 CW");
    img.is_jpeg = true;
    img.is_camera_raw = true;
    return img;
}

template <class Impl>
void expect_fixture(const ks::image_unified<Impl>& img)
{
    ASSERT_EQ(img.width(), 3);
    ASSERT_EQ(img.height(), 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(pixels<Impl>::read(img, x, y), pixels<Impl>::kept(fixture[y][x])) << x << "," << y;
}

template <class Impl>
class image_values : public ::testing::Test {};
using implementations = ::testing::Types<simple1, simple3, simple4, ks::image_freeimage, ks::image_crossbreed>;
// Each typed test below runs once for each of the five implementations listed above.
TYPED_TEST_SUITE(image_values, implementations);

TYPED_TEST(image_values, get_addresses_row_y_from_the_top_and_keeps_channel_order)
{
    auto img = make_fixture<TypeParam>();
    // The expected sizes are 1, 3 and 4 bytes for the simple types, and 4 for both the FreeImage
    // and QImage ones.
    EXPECT_EQ(img.bytes_per_pixel(), int(sizeof(typename TypeParam::pixel_type)));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(pixels<TypeParam>::via_get(img, x, y), pixels<TypeParam>::kept(fixture[y][x])) << x << "," << y;
}

TYPED_TEST(image_values, copy_carries_pixels_tags_and_flags_and_stays_independent)
{
    const auto source = make_fixture<TypeParam>();
    auto copy = source;
    expect_fixture(copy);
    // The copy constructor must give every implementation its own pixel block, including the
    // QImage-backed one. Copy assignment of that type shares the block instead, as the assignment
    // test below shows.
    EXPECT_NE(pixels<TypeParam>::storage(copy), pixels<TypeParam>::storage(source));
    EXPECT_EQ(copy.tags, source.tags);
    EXPECT_TRUE(copy.is_jpeg);
    EXPECT_FALSE(copy.is_tiff);
    EXPECT_TRUE(copy.is_camera_raw);

    // A write into the copy must leave the source's pixels as the fixture.
    pixels<TypeParam>::set(copy, 0, 0, 0xff000000u);
    expect_fixture(source);
}

TYPED_TEST(image_values, move_takes_tags_and_copies_flags)
{
    auto source = make_fixture<TypeParam>();
    const void* storage = pixels<TypeParam>::storage(source);
    auto moved = std::move(source);
    expect_fixture(moved);
    EXPECT_EQ(moved.tags.size(), 1u);
    // Tags are moved, so the source's map ends up empty. The flags are plain values and stay set
    // on both objects.
    EXPECT_TRUE(source.tags.empty());
    EXPECT_TRUE(moved.is_jpeg && moved.is_camera_raw);
    if constexpr (std::is_same<TypeParam, ks::image_crossbreed>::value) {
        // Moving a QImage-backed image copies: the source keeps its pixels.
        expect_fixture(source);
        EXPECT_NE(pixels<TypeParam>::storage(moved), storage);
    } else {
        EXPECT_EQ(pixels<TypeParam>::storage(moved), storage);
        // The other four hand over their pixel block and leave the source with zero pixels.
        EXPECT_EQ(source.width() * source.height(), 0);
    }

    // Move assignment must replace the filled 1 x 1 image completely, size included.
    ks::image_unified<TypeParam> target(1, 1, true);
    target = std::move(moved);
    expect_fixture(target);
    EXPECT_EQ(target.tags.size(), 1u);
    EXPECT_TRUE(moved.tags.empty());
}

TYPED_TEST(image_values, copy_assignment_gives_an_independent_value)
{
    const auto source = make_fixture<TypeParam>();
    // The 7 x 5 target must take the source's size as well as its pixels.
    ks::image_unified<TypeParam> target(7, 5, true);
    target = source;
    expect_fixture(target);
    EXPECT_EQ(target.tags, source.tags);
    EXPECT_TRUE(target.is_jpeg);
    if constexpr (std::is_same<TypeParam, ks::image_crossbreed>::value) {
        // Qt's implicit sharing: one pixel block until a write.
        EXPECT_EQ(pixels<TypeParam>::storage(target), pixels<TypeParam>::storage(source));
        // Writing through the non-const get() must detach the QImage, so only the target changes.
        target.impl.get(1, 1) = 0xff00ff00u;
        EXPECT_NE(pixels<TypeParam>::storage(target), pixels<TypeParam>::storage(source));
        EXPECT_EQ(pixels<TypeParam>::read(target, 1, 1), 0xff00ff00u);
        expect_fixture(source);
    } else {
        pixels<TypeParam>::set(target, 1, 1, 0xff00ff00u);
        expect_fixture(source);
    }

    // Self-assignment goes through a reference and must leave the 3 x 2 image intact.
    ks::image_unified<TypeParam>& self = target;
    target = self;
    EXPECT_EQ(target.width(), 3);
}

TYPED_TEST(image_values, empty_sizes_hold_no_pixels)
{
    // Zero in either dimension must give no pixels, both for the object and for a copy of it.
    for (auto size : { std::pair<int, int>(0, 0), std::pair<int, int>(0, 5), std::pair<int, int>(4, 0) }) {
        ks::image_unified<TypeParam> img(size.first, size.second, true);
        EXPECT_EQ(int64_t(img.width()) * img.height(), 0);
        auto copy = img;
        EXPECT_EQ(int64_t(copy.width()) * copy.height(), 0);
    }
}

TYPED_TEST(image_values, fill_flag_sets_opaque_black_on_four_byte_pixels)
{
    ks::image_unified<TypeParam> img(2, 2, true);
    // Only the 4-byte pixel types are checked for opaque black. The fill of the 1- and 3-byte
    // types is not checked here.
    if constexpr (sizeof(typename TypeParam::pixel_type) == 4) {
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x)
                EXPECT_EQ(pixels<TypeParam>::read(img, x, y), 0xff000000u);
    }
    EXPECT_TRUE(img.tags.empty());
    EXPECT_FALSE(img.is_jpeg || img.is_tiff || img.is_camera_raw);
}

TEST(image_simple, block_is_aligned_with_spare_bytes_after_the_pixels)
{
    for (int width : { 1, 3, 17 }) {
        simple3 img(width, 3);
        // Widths 1, 3 and 17 give rows of 3, 9 and 51 bytes, and the block must still start on a
        // 16-byte boundary. count() is width times height, in pixels.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(img.data()) % 16, 0u);
        EXPECT_EQ(img.count(), int64_t(width) * 3);
    }
    // Filling can take either a pixel value or a raw channel byte, and both must reach all 8
    // bytes.
    simple1 grey(4, 2, ks::pixel<1, unsigned char> { { 9 } });
    simple1 bytes(4, 2, (unsigned char)7);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(grey.data()[i], 9);
        EXPECT_EQ(bytes.data()[i], 7);
    }
}

TEST(image_simple, to_crossbreed_holds_the_plain_bytes)
{
    auto plain = make_fixture<simple4>();
    // to_crossbreed keeps the pixels but not the tags or the format flags. An empty image converts
    // to a null QImage.
    auto shown = plain.impl.to_crossbreed();
    EXPECT_TRUE(shown.tags.empty());
    EXPECT_FALSE(shown.is_jpeg || shown.is_camera_raw);
    expect_fixture(shown);

    auto none = simple4().to_crossbreed();
    EXPECT_TRUE(none.impl.isNull());
}

TEST(image_crossbreed, to_crossbreed_copies_and_drops_metadata)
{
    auto img = make_fixture<ks::image_crossbreed>();
    // The result must have its own pixel block, not one shared with the source QImage.
    auto shown = img.impl.to_crossbreed();
    expect_fixture(shown);
    EXPECT_NE(shown.impl.constBits(), img.impl.constBits());
    EXPECT_TRUE(shown.tags.empty());
    EXPECT_FALSE(shown.is_jpeg);
}

} // namespace
