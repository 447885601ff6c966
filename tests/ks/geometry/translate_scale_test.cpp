/*
 * Tests translated, scaled_fast, scaled_and_translated_fast and scaled_bilinear through
 * image_unified over four backends: plain one-byte grey, plain four-byte, FreeImage-backed and
 * QImage-backed images. Helpers build grey images from byte lists and FreeImage images filled with
 * one ARGB value. The FreeImage images also carry a Model tag and is_tiff, so each check can see
 * which metadata a result keeps. Checks cover pixel placement, the size used when 0 or less is
 * requested, unsupported pixel sizes raising ks::exception with a given message prefix, and equal
 * results for different core counts.
 */
#include "ks/foundation/exception.h"
#include "ks/foundation/global_storage.h"
#include "ks/image/image_unified.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

// Translation and the scaling operations through the image facade: sizes, defaults, metadata
// of the results and the pixel sizes each type takes.
namespace {

using grey_image = ks::image_unified<ks::image_simple<1, unsigned char>>;
using plain4 = ks::image_unified<ks::image_simple<4, unsigned char>>;
using fi_image = ks::image_unified<ks::image_freeimage>;
using qt_image = ks::image_unified<ks::image_crossbreed>;

// Fills row-major from values, which must hold at least w * h entries; the tests index the result
// as y * w + x.
grey_image grey(int w, int h, const std::vector<uint8_t>& values)
{
    grey_image image(w, h, false);
    for (int i = 0; i < w * h; ++i)
        image.impl.data()[i] = values[size_t(i)];
    return image;
}

std::vector<uint8_t> values_of(const grey_image& image)
{
    return std::vector<uint8_t>(image.impl.data(), image.impl.data() + image.impl.count());
}

// Only a size other than 4 is set explicitly. The tag and is_tiff let tests check whether a result
// keeps metadata.
fi_image freeimage(int w, int h, uint32_t value, int bytes_per_pixel = 4)
{
    fi_image image;
    image.impl = ks::image_freeimage(w, h, ks::pixel_argb(value));
    if (bytes_per_pixel != 4)
        image.impl.set_bytes_per_pixel(bytes_per_pixel);
    image.tags[QStringLiteral("Model")] = QStringLiteral("X");
    image.is_tiff = true;
    return image;
}

// Passes only when a ks::exception is thrown whose message starts with text, since rfind at 0 is a
// prefix test. A return without throwing is recorded as a failure.
void expect_error(const std::function<void()>& call, const std::string& text)
{
    try {
        call();
        ADD_FAILURE() << "no exception, expected " << text;
    } catch (const ks::exception& e) {
        EXPECT_EQ(std::string(e.what()).rfind(text, 0), 0u) << e.what();
    }
}

// One-byte background of 0 for the translation checks.
const ks::pixel<1, unsigned char> z{{0}};

TEST(translated, shifts)
{
    struct row {
        const char* name;
        int w, h, dx, dy;
        std::vector<uint8_t> want; // source is 1, 2, 3 (a row or a column); background 0
    };
    // Output pixel (x, y) reads source (x + dx, y - dy): dx = 1 gives {2, 3, 0} while dy = 1 gives
    // {0, 1, 2}. A shift of the full size or more, including the lowest int, leaves only
    // background.
    const row rows[] = {
        {"left", 3, 1, 1, 0, {2, 3, 0}},
        {"right", 3, 1, -1, 0, {0, 1, 2}},
        {"down", 1, 3, 0, 1, {0, 1, 2}},
        {"up", 1, 3, 0, -1, {2, 3, 0}},
        {"beyond_width", 3, 1, 3, 0, {0, 0, 0}},
        {"beyond_height", 1, 3, 0, -7, {0, 0, 0}},
        {"int_min", 3, 1, -2147483647 - 1, 0, {0, 0, 0}},
    };
    for (const row& r : rows) {
        grey_image image = grey(r.w, r.h, {1, 2, 3});
        // is_jpeg is set so each result can be checked to have it cleared.
        image.is_jpeg = true;
        const grey_image moved = image.translated(r.dx, r.dy, z);
        EXPECT_EQ(values_of(moved), r.want) << r.name;
        EXPECT_FALSE(moved.is_jpeg) << r.name;
    }
    grey_image image = grey(3, 1, {1, 2, 3});
    image.tags[QStringLiteral("Make")] = QStringLiteral("K");
    // A zero shift keeps both values and tags.
    const grey_image same = image.translated(0, 0, z);
    EXPECT_EQ(values_of(same), values_of(image));
    EXPECT_EQ(same.tags, image.tags);
}

TEST(translated, bands_and_image_types)
{
    std::mt19937 random(3);
    std::vector<uint8_t> values(57 * 41);
    for (auto& v : values)
        v = uint8_t(random());
    const grey_image image = grey(57, 41, values);
    std::vector<uint8_t> results[2];
    int i = 0;
    for (int cores : {1, 7}) {
        // The results with 1 and 7 cores must match byte for byte; the setting is removed
        // afterwards so later tests run with the default count.
        ks::global_storage<std::string, int>::set("custom_core_count", cores);
        results[i++] = values_of(image.translated(-5, 9, ks::pixel<1, unsigned char>{{200}}));
    }
    ks::global_storage<std::string, int>::remove("custom_core_count");
    EXPECT_EQ(results[0], results[1]);
    for (int y = 0; y < 41; ++y)
        for (int x = 0; x < 57; ++x) {
            // With dx = -5 and dy = 9, pixel (x, y) reads source (x - 5, y - 9); anything outside
            // takes the background 200.
            const bool inside = x - 5 >= 0 && y - 9 >= 0;
            ASSERT_EQ(results[0][size_t(y) * 57 + x], inside ? values[size_t(y - 9) * 57 + x - 5] : 200) << x << "," << y;
        }

    fi_image fi = freeimage(4, 3, 0xff112233u);
    // Pixel (0, 1) reads source (1, 0), inside; (0, 0) reads (1, -1) and (3, 1) reads (4, 0), both
    // outside. The FreeImage result keeps 4 bytes per pixel but drops the tags.
    const fi_image moved = fi.translated(1, 1, ks::pixel_argb(0x80000000u));
    EXPECT_EQ(moved.bytes_per_pixel(), 4);
    EXPECT_TRUE(moved.tags.empty());
    EXPECT_EQ(moved.impl.get(0, 0).value, 0x80000000u);
    EXPECT_EQ(moved.impl.get(0, 1).value, 0xff112233u);
    EXPECT_EQ(moved.impl.get(3, 1).value, 0x80000000u);
    expect_error([] { (void)freeimage(4, 3, 0, 3).translated(1, 0, ks::pixel_argb(0)); }, "ERROR: ");
}

TEST(scaled_fast, sizes_and_defaults)
{
    const grey_image image = grey(3, 2, {1, 2, 3, 4, 5, 6});
    // For the grey image a request of 0 x 0 gives 1 x 1 holding the first source pixel, 1.
    const grey_image one = image.scaled_fast(0, 0);
    EXPECT_EQ(one.width(), 1);
    EXPECT_EQ(one.height(), 1);
    EXPECT_EQ(values_of(one), std::vector<uint8_t>{1});

    // A source of zero width comes back as a copy, still flagged is_jpeg.
    grey_image empty(0, 5, false);
    empty.is_jpeg = true;
    EXPECT_TRUE(empty.scaled_fast(4, 4).is_jpeg); // returned as a copy

    const fi_image fi = freeimage(5, 5, 0xff0000ffu);
    // Here 0 and -3 give 10 x 10, and the enlarged result has no tags.
    const fi_image ten = fi.scaled_fast(0, -3);
    EXPECT_EQ(ten.width(), 10);
    EXPECT_EQ(ten.height(), 10);
    EXPECT_TRUE(ten.tags.empty());
    EXPECT_EQ(ten.impl.get(9, 9).value, 0xff0000ffu);
    const fi_image narrow = freeimage(2, 100, 0xff000000u);
    // A 2 x 100 source asked for 50 x 50 keeps its tags and a width of 2.
    EXPECT_EQ(narrow.scaled_fast(50, 50).tags, narrow.tags);
    EXPECT_EQ(narrow.scaled_fast(50, 50).width(), 2);
    const fi_image grey8 = freeimage(6, 6, 0xff808080u, 1);
    EXPECT_EQ(grey8.scaled_fast(3, 3).bytes_per_pixel(), 1);
    expect_error([] { (void)freeimage(6, 6, 0, 3).scaled_fast(3, 3); }, "ERROR: only 1 and 4 BPP supported");

    // A QImage-backed image of 8 bits is scaled as ARGB32.
    QImage g8(8, 8, QImage::Format_Grayscale8);
    g8.fill(90);
    // The grey value 90 appears in all three colour channels of the 32-bit result.
    const qt_image small = qt_image(g8).scaled_fast(4, 2);
    EXPECT_EQ(small.impl.depth(), 32);
    EXPECT_EQ(small.impl.pixel(3, 1), qRgb(90, 90, 90));
}

TEST(scaled_and_translated_fast, defaults_guards_and_timer_label)
{
    const grey_image image = grey(2, 2, {1, 2, 3, 4});
    // For the grey image zero sizes and offsets return the source values unchanged.
    const grey_image two = image.scaled_and_translated_fast(0, 0, 0, 0, 1.0f, false);
    EXPECT_EQ(values_of(two), (std::vector<uint8_t>{1, 2, 3, 4}));
    // Offset 1 on a 2 x 2 result: column 0 reads source column 1 and column 1 falls outside,
    // staying 0.
    const grey_image shifted = image.scaled_and_translated_fast(1, 0, 2, 2, 1.0f, false);
    EXPECT_EQ(values_of(shifted), (std::vector<uint8_t>{2, 0, 4, 0}));

    // The white 2 x 2 source gives a 10-wide result whose pixel (5, 5), outside the source at
    // scale 1, reads 0xff000000 rather than the fill.
    const fi_image black = freeimage(2, 2, 0xffffffffu).scaled_and_translated_fast(0, 0, 0, 0, 1.0f, false);
    EXPECT_EQ(black.width(), 10);
    EXPECT_EQ(black.bytes_per_pixel(), 4);
    EXPECT_EQ(black.impl.get(5, 5).value, 0xff000000u);
    expect_error([] { (void)freeimage(6, 6, 0, 3).scaled_and_translated_fast(0, 0, 4, 4, 1.0f, false); }, "ERROR: only 1 and 4 BPP supported");

    // Unsampled pixels of a FreeImage result are 0; centring puts the source centre on the
    // result centre at scale 1.
    const fi_image fi = freeimage(4, 4, 0xff445566u);
    // Centring 4 x 4 in 8 x 8 offsets by (8 - 4) / 2 = 2. The source then covers 2..5, so (0, 0)
    // and (6, 6) stay 0.
    const fi_image centred = fi.scaled_and_translated_fast(0, 0, 8, 8, 1.0f, true);
    EXPECT_EQ(centred.impl.get(0, 0).value, 0u);
    EXPECT_EQ(centred.impl.get(2, 2).value, 0xff445566u);
    EXPECT_EQ(centred.impl.get(5, 5).value, 0xff445566u);
    EXPECT_EQ(centred.impl.get(6, 6).value, 0u);

    // Standard output must contain the method signature and the result size followed by a space
    // and a tab. For -1 x 0 that size is 10x10, the size after the defaults.
    for (auto [w, h, label] : {std::tuple<int, int, const char*>{640, 480, " 640x480"}, {-1, 0, " 10x10"}}) {
        testing::internal::CaptureStdout();
        const fi_image out = fi.scaled_and_translated_fast(0, 0, w, h, 1.0f, false);
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_NE(printed.find(std::string("scaled_and_translated_fast(int, int, int, int, float, bool) const") ), std::string::npos) << printed;
        EXPECT_NE(printed.find(std::string(label) + " \t"), std::string::npos) << printed;
    }
}

TEST(scaled_bilinear, paths_sizes_and_pixel_sizes)
{
    // 4 x 1 -> 2 x 1 on a QImage-backed image: the mean per channel, halves away from zero.
    QImage row(4, 1, QImage::Format_ARGB32);
    const QRgb px[4] = {qRgba(10, 20, 30, 40), qRgba(11, 20, 31, 41), qRgba(0, 0, 0, 255), qRgba(255, 255, 255, 255)};
    for (int x = 0; x < 4; ++x)
        row.setPixel(x, 0, px[x]);
    // Means per channel: (10 + 11) / 2 = 10.5 gives 11, (0 + 255) / 2 = 127.5 gives 128, and alpha
    // (40 + 41) / 2 gives 41.
    const qt_image half = qt_image(row).scaled_bilinear(2, 1);
    EXPECT_EQ(half.impl.pixel(0, 0), qRgba(11, 20, 31, 41));
    EXPECT_EQ(half.impl.pixel(1, 0), qRgba(128, 128, 128, 255));

    // Equal sizes reproduce the source; sizes of 0 or less become 10 before the path choice.
    const grey_image image = grey(3, 2, {9, 8, 7, 6, 5, 4});
    EXPECT_EQ(values_of(image.scaled_bilinear(3, 2)), values_of(image));
    // Sizes 0 and -1 both become 10, and the corner pixel keeps the source's first value, 9.
    const grey_image ten = image.scaled_bilinear(0, -1);
    EXPECT_EQ(ten.width(), 10);
    EXPECT_EQ(ten.height(), 10);
    EXPECT_EQ(ten.impl.data()[0], 9);

    // 100 x 50 -> 50 x 100: one side grows, so both are interpolated; columns are sampled at
    // every second source column without averaging.
    plain4 wide(100, 50, false);
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 100; ++x)
            for (int c = 0; c < 4; ++c)
                wide.impl.get(x, y)[c] = uint8_t(x);
    // Column x of the result reads source column 2x exactly, so its value is 2 * x.
    const plain4 tall = wide.scaled_bilinear(50, 100);
    for (int x = 0; x < 50; ++x)
        EXPECT_EQ(tall.impl.get(x, 37)[0], 2 * x);

    const fi_image grey8 = freeimage(6, 6, 0xff808080u, 1);
    EXPECT_EQ(grey8.scaled_bilinear(3, 3).bytes_per_pixel(), 1);
    EXPECT_EQ(grey8.scaled_bilinear(12, 12).bytes_per_pixel(), 1);
    // Enlarging 5 x 4 to 11 x 9 keeps the uniform fill out to the last corner and drops the tags.
    const fi_image big = freeimage(5, 4, 0xff203040u).scaled_bilinear(11, 9);
    EXPECT_EQ(big.impl.get(10, 8).value, 0xff203040u);
    EXPECT_TRUE(big.tags.empty());
    expect_error([] { (void)freeimage(6, 6, 0, 3).scaled_bilinear(3, 3); }, "ERROR: ");

    // An empty source gives the result as created: opaque white for a QImage-backed image.
    const qt_image blank = qt_image().scaled_bilinear(2, 2);
    EXPECT_EQ(blank.impl.pixel(1, 1), 0xffffffffu);
}

} // namespace
