/*
 * Tests the FreeImage-backed image type through its unified wrapper: converting to Qt images,
 * building from them, pixel access, fills, copies and bit-depth conversions. It also covers ICC
 * profile handling with LittleCMS and the error callbacks of both libraries. Small fixtures are
 * built by hand, so each test can trace expected pixel values from the values it wrote. The last
 * tests check that failed conversions leave the bitmap untouched.
 */
#include "ks/foundation/exception.h"
#include "ks/image/image_unified.h"

#include <lcms2.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using fi_image = ks::image_unified<ks::image_freeimage>;

// A 32-bit 3 x 2 image with distinct pixels, written through scan lines (row y = scan line y).
fi_image fixture32()
{
    fi_image img(3, 2, false);
    // Each pixel adds 0x01111111 in row-major order, so pixel (2,1), the sixth, holds 0x80102030 +
    // 5 * 0x01111111 = 0x85657585.
    uint32_t v = 0x80102030u;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x, v += 0x01111111u)
            reinterpret_cast<uint32_t*>(img.impl.data_row(y))[x] = v;
    return img;
}

cmsHPROFILE make_rgb_profile(double white_x, double white_y)
{
    // Every luminance is 1.0, so only the chromaticities shape the profile.
    cmsCIExyY white { white_x, white_y, 1.0 };
    cmsCIExyYTRIPLE primaries { { 0.64, 0.33, 1.0 }, { 0.21, 0.71, 1.0 }, { 0.15, 0.06, 1.0 } };
    // One gamma curve is shared by all three channels and freed once the profile is built; the
    // caller owns the returned profile and must close it.
    cmsToneCurve* gamma = cmsBuildGamma(nullptr, 2.2);
    cmsToneCurve* curves[3] = { gamma, gamma, gamma };
    cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsFreeToneCurve(gamma);
    return profile;
}

std::vector<unsigned char> profile_bytes(cmsHPROFILE profile)
{
    cmsUInt32Number n = 0;
    // The first call passes no buffer and only asks for the size in n; the second fills the buffer
    // of that size.
    cmsSaveProfileToMem(profile, nullptr, &n);
    std::vector<unsigned char> bytes(n);
    cmsSaveProfileToMem(profile, bytes.data(), &n);
    return bytes;
}

TEST(image_freeimage, to_crossbreed_from_8_32_48_and_64_bit_sources)
{
    struct row {
        const char* name;
        fi_image image;
        uint32_t expected[2][3];
    };
    std::vector<row> rows;

    fi_image grey(ks::image_freeimage(3, 2, ks::pixel_w { 0 }));
    const unsigned char levels[2][3] = { { 0, 100, 200 }, { 50, 150, 255 } };
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            grey.impl.data_row(y)[x] = levels[y][x];
    // The expected ARGB repeats the grey level in all three channels with opaque alpha, e.g. level
    // 100 gives 0xff646464.
    rows.push_back({ "8-bit", grey, {} });
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            rows.back().expected[y][x] = 0xff000000u | levels[y][x] * 0x010101u;

    rows.push_back({ "32-bit", fixture32(), {} });
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            rows.back().expected[y][x] = reinterpret_cast<uint32_t*>(rows.back().image.impl.data_row(y))[x];

    fi_image wide;
    wide.impl.bitmap = FreeImage_AllocateT(FIT_RGBA16, 3, 2);
    for (int y = 0; y < 2; ++y) {
        auto* p = reinterpret_cast<FIRGBA16*>(wide.impl.data_row(y));
        for (int x = 0; x < 3; ++x) {
            // Multiplying by 257 repeats an 8-bit value in both bytes, e.g. 111 * 257 = 0x6f6f, so
            // the 8-bit result is that value whatever the narrowing method.
            p[x].red = uint16_t((10 * x + 100 * y + 1) * 257);
            p[x].green = uint16_t((10 * x + 2) * 257);
            p[x].blue = uint16_t((100 * y + 3) * 257);
            p[x].alpha = 0xffff;
        }
    }
    rows.push_back({ "64-bit", wide, {} });
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            rows.back().expected[y][x] = ks::pixel_argb::from_argb(255, uint8_t(10 * x + 100 * y + 1), uint8_t(10 * x + 2), uint8_t(100 * y + 3));

    fi_image rgb48;
    rgb48.impl.bitmap = FreeImage_AllocateT(FIT_RGB16, 3, 2);
    for (int y = 0; y < 2; ++y) {
        auto* p = reinterpret_cast<FIRGB16*>(rgb48.impl.data_row(y));
        for (int x = 0; x < 3; ++x)
            p[x] = { uint16_t((x + 1) * 256 + 255), uint16_t(y * 256), 0xffff };
    }
    rows.push_back({ "48-bit", rgb48, {} });
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            rows.back().expected[y][x] = ks::pixel_argb::from_argb(255, uint8_t(x + 1), uint8_t(y), 255);

    for (auto& r : rows) {
        SCOPED_TRACE(r.name);
        const int bpp_before = r.image.bytes_per_pixel();
        // The tag and TIFF flag are set on the source only so that the checks below can show that
        // to_crossbreed does not carry them over.
        r.image.tags[QStringLiteral("Make")] = QStringLiteral("x");
        r.image.is_tiff = true;
        auto shown = r.image.impl.to_crossbreed();
        ASSERT_EQ(shown.width(), 3);
        ASSERT_EQ(shown.height(), 2);
        EXPECT_EQ(shown.impl.format(), QImage::Format_ARGB32);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                EXPECT_EQ(shown.impl.pixel(x, y), r.expected[y][x]) << x << "," << y;
        EXPECT_TRUE(shown.tags.empty());
        EXPECT_FALSE(shown.is_tiff);
        // The source keeps its own depth; the conversion builds a new image.
        EXPECT_EQ(r.image.bytes_per_pixel(), bpp_before);
    }
}

TEST(image_freeimage, construction_from_qimage_copies_rows_of_any_depth)
{
    QImage rgb(3, 2, QImage::Format_RGB888);
    rgb.fill(QColor(10, 20, 30));
    rgb.setPixel(2, 1, qRgb(200, 100, 50));
    fi_image img(rgb);
    ASSERT_EQ(img.bytes_per_pixel(), 4);
    // QColor(10, 20, 30) read back as opaque ARGB is 0xff0a141e; the 24-bit source is widened to 4
    // bytes per pixel.
    EXPECT_EQ(uint32_t(img.impl.get(0, 0)), 0xff0a141eu);
    EXPECT_EQ(uint32_t(img.impl.get(2, 1)), 0xffc86432u);
    // A null QImage yields an empty image rather than an error.
    EXPECT_EQ(fi_image(QImage()).width(), 0);
}

TEST(image_freeimage, get_clamps_and_asserts_four_bytes)
{
    fi_image img(100, 50, false);
    img.impl.data_row(49)[0] = 7;
    // Out-of-range coordinates are clamped: (-5, 10000) on a 100 x 50 image lands on (0, 49), the
    // first pixel of the last row.
    EXPECT_EQ(&img.impl.get(-5, 10000), reinterpret_cast<ks::pixel_argb*>(img.impl.data_row(49)));

    ks::image_freeimage grey(4, 4, ks::pixel_w { 1 });
    try {
        grey.get(0, 0);
        FAIL() << "no assertion";
    } catch (const std::string& text) {
        // The failed assertion is thrown as a std::string that starts with the assert text and
        // names the full function signature.
        EXPECT_EQ(text.rfind("assert \"bpp_==4\" failed at ", 0), 0u) << text;
        EXPECT_NE(text.find("ks::image_freeimage::get(int, int) const"), std::string::npos) << text;
    }
    // An empty image gives a view with no data instead of throwing, while a 1-byte image throws as
    // get does.
    EXPECT_EQ(ks::image_freeimage().to_image_access_argb32().data, nullptr);
    EXPECT_THROW(grey.to_image_access_argb32(), std::string);
    auto view = img.impl.to_image_access_argb32();
    EXPECT_EQ(view.width, 100);
    EXPECT_EQ(view.height, 50);
    EXPECT_EQ(&view.at(0, 49), reinterpret_cast<ks::pixel_argb*>(img.impl.data_row(49)));
}

TEST(image_freeimage, fill_constructors_fill_every_row_including_padding_rows)
{
    ks::image_freeimage grey(3, 4, ks::pixel_w { 77 });
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(grey.data_row(y)[x], 77);
    ks::image_freeimage colour(2, 2, ks::pixel_argb(0x11223344u));
    EXPECT_EQ(uint32_t(colour.get(1, 1)), 0x11223344u);
}

TEST(image_freeimage, copy_assignment_of_equal_shapes_copies_every_row)
{
    ks::image_freeimage a(5, 3, ks::pixel_w { 1 });
    ks::image_freeimage b(5, 3, ks::pixel_w { 9 });
    FIBITMAP* before = a.bitmap;
    a = b;
    // With equal shapes the existing bitmap is reused, so the pointer must not change.
    EXPECT_EQ(a.bitmap, before);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(a.data_row(y)[x], 9);
}

TEST(image_freeimage, convert_to_8_bits_averages_colour_channels)
{
    ks::image_freeimage c32(1, 1, ks::pixel_argb(ks::pixel_argb::from_argb(3, 31, 20, 10)));
    // Alpha is ignored and the colour channels are averaged with integer division: (31 + 20 + 10)
    // / 3 = 20.
    c32.convert_to_8_bits();
    EXPECT_EQ(c32.bytes_per_pixel(), 1);
    EXPECT_EQ(c32.data_row(0)[0], 20);

    ks::image_freeimage c64;
    c64.bitmap = FreeImage_AllocateT(FIT_RGBA16, 1, 1);
    auto* p = reinterpret_cast<FIRGBA16*>(c64.data());
    *p = { 65535, 65535, 65535, 0 };
    c64.convert_to_8_bits();
    // A fully transparent white 16-bit pixel still gives 255, so alpha does not weigh into the
    // grey value.
    EXPECT_EQ(c64.data_row(0)[0], 255);

    ks::image_freeimage c24(ks::image_freeimage(2, 2, false));
    c24.set_bytes_per_pixel(3);
    ASSERT_EQ(c24.bytes_per_pixel(), 3);
    // A 24-bit source has no 8-bit conversion here and throws a std::string.
    EXPECT_THROW(c24.convert_to_8_bits(), std::string);
}

TEST(image_freeimage, plain_images_from_bitmaps)
{
    ks::image_freeimage c32(2, 3, ks::pixel_argb(ks::pixel_argb::from_argb(9, 31, 20, 10)));
    c32.get(1, 2) = 0xff0a141eu;
    // A 3-channel plain image cannot be built directly from a 32-bit bitmap; this throws
    // ks::exception.
    EXPECT_THROW((ks::image_simple<3, unsigned char>(c32)), ks::exception);

    ks::image_simple<1, unsigned char> grey(c32);
    ASSERT_EQ(grey.count(), 6);
    EXPECT_EQ(grey.get(0, 0)[0], 20);
    // The pixel overwritten with 0xff0a141e also averages to (10 + 20 + 30) / 3 = 20, like the
    // fill colour.
    EXPECT_EQ(grey.get(1, 2)[0], 20);
    ks::image_simple<4, unsigned char> same(c32);
    // A 4-channel plain image copies the bytes as they are: 2 pixels of 4 bytes make the 8
    // compared bytes.
    EXPECT_EQ(std::memcmp(same.data_row(2), c32.data_row(2), 8), 0);

    ks::image_freeimage c24(c32);
    c24.set_bytes_per_pixel(3);
    ks::image_simple<3, unsigned char> rgb(c24);
    EXPECT_EQ(rgb.get(1, 2)[0], 0x1e); // FreeImage's blue-first bytes, unchanged
    ks::image_simple<4, unsigned char> widened(c24);
    // Widening 24-bit pixels to 4 channels sets every alpha byte to 255.
    for (int64_t i = 0; i < widened.count(); ++i)
        EXPECT_EQ(widened.data()[i * 4 + 3], 255);
    // Byte 2 of the blue-first layout is red, 0x0a from the pixel set above.
    EXPECT_EQ(widened.get(1, 2)[2], 0x0a);
}

TEST(image_freeimage, signed_and_complex_bitmaps_convert_through_the_standard_type)
{
    for (FREE_IMAGE_TYPE type : { FIT_INT16, FIT_INT32, FIT_COMPLEX, FIT_FLOAT }) {
        ks::image_freeimage img;
        img.bitmap = FreeImage_AllocateT(type, 4, 2);
        ASSERT_NE(img.bitmap, nullptr);
        // Each of these non-standard types must end up as a standard 4-byte bitmap of the same
        // width.
        img.convert_to_32_bits();
        EXPECT_EQ(img.bytes_per_pixel(), 4) << type;
        EXPECT_EQ(FreeImage_GetImageType(img.bitmap), FIT_BITMAP) << type;
        EXPECT_EQ(img.width(), 4);
    }
}

TEST(image_freeimage, profile_travels_with_copies_and_can_be_handed_its_own)
{
    cmsHPROFILE wide = make_rgb_profile(0.3127, 0.3290);
    ks::image_freeimage img(2, 2, ks::pixel_argb(0xff0000ffu));
    img.set_icc_profile(wide);
    // The caller closes its handle straight away, so the image must keep its own profile.
    cmsCloseProfile(wide);
    ASSERT_NE(img.icc_profile, nullptr);
    EXPECT_NE(img.icc_profile_transform, nullptr);
    EXPECT_NE(img.icc_profile_transform_reverse, nullptr);
    const auto embedded = img.get_icc_profile()->size;

    ks::image_freeimage copy(img);
    EXPECT_NE(copy.icc_profile, nullptr);
    // A copy gets its own profile and transform handles, not shared ones.
    EXPECT_NE(copy.icc_profile, img.icc_profile);
    EXPECT_NE(copy.icc_profile_transform, img.icc_profile_transform);

    // Its own handle and its own record: both used to be freed before they were read.
    img.set_icc_profile(img.icc_profile);
    // Handing the image its own handle must leave the embedded size as before.
    EXPECT_EQ(img.get_icc_profile()->size, embedded);
    img.set_icc_profile(img.get_icc_profile());
    EXPECT_EQ(img.get_icc_profile()->size, embedded);
    EXPECT_NE(img.icc_profile_transform, nullptr);

    // The cast selects the handle overload; nullptr clears the profile, and copies of such an
    // image have no profile or transform.
    img.set_icc_profile(static_cast<void*>(nullptr));
    EXPECT_EQ(img.icc_profile, nullptr);
    ks::image_freeimage bare(img);
    EXPECT_EQ(bare.icc_profile, nullptr);
    EXPECT_EQ(bare.icc_profile_transform, nullptr);

    copy = bare;
    EXPECT_EQ(copy.icc_profile, nullptr);
    EXPECT_EQ(copy.icc_profile_transform, nullptr);
}

TEST(image_freeimage, transforms_of_64_bit_pixels_keep_red_and_blue_apart)
{
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    ks::image_freeimage img;
    img.bitmap = FreeImage_AllocateT(FIT_RGBA16, 1, 1);
    img.set_icc_profile(srgb);
    ASSERT_NE(img.icc_profile_transform, nullptr);
    // A 16-bit RGBA bitmap must get a transform whose input format is TYPE_RGBA_16, matching its
    // channel order.
    EXPECT_EQ(cmsGetTransformInputFormat(img.icc_profile_transform), cmsUInt32Number(TYPE_RGBA_16));

    // Through a wider-gamut profile, pure red must stay mostly red.
    cmsHPROFILE wide = make_rgb_profile(0.3127, 0.3290);
    img.create_transform(srgb, wide, 0);
    FIRGBA16 out { 65535, 0, 0, 65535 };
    // Source and destination are the same buffer, so the alpha channel must pass through
    // untouched.
    cmsDoTransform(img.icc_profile_transform, &out, &out, 1); // in place, as loading runs it
    EXPECT_GT(out.red, 40000);
    EXPECT_LT(out.blue, 20000);
    EXPECT_EQ(out.alpha, 65535);
    cmsCloseProfile(wide);
    cmsCloseProfile(srgb);
}

TEST(image_freeimage, create_transform_reports_missing_profiles)
{
    ks::image_freeimage img(1, 1, false);
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    struct row {
        void* from;
        void* to;
        const char* text;
    } rows[] = {
        { nullptr, srgb, "create_transform from_profile is nullptr. Can't create transform!\n" },
        { srgb, nullptr, "create_transform to_profile is nullptr. Can't create transform!\n" },
    };
    for (const auto& r : rows) {
        // A valid transform is made first so each row can show that the failing call clears both
        // transforms, not just skips them.
        img.create_transform(srgb, srgb, 0);
        ASSERT_NE(img.icc_profile_transform, nullptr);
        testing::internal::CaptureStderr();
        img.create_transform(r.from, r.to, 0);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), r.text);
        EXPECT_EQ(img.icc_profile_transform, nullptr);
        EXPECT_EQ(img.icc_profile_transform_reverse, nullptr);
    }
    cmsCloseProfile(srgb);
}

TEST(image_freeimage, profile_is_d50_reads_the_header_illuminant)
{
    cmsHPROFILE profile = make_rgb_profile(0.3127, 0.3290);
    auto bytes = profile_bytes(profile);
    cmsCloseProfile(profile);

    ks::image_freeimage img(1, 1, false);
    // Without a profile the answer is false.
    EXPECT_FALSE(img.profile_is_d50());
    // The record holds flags, size and data pointer; the profile built by LittleCMS is reported as
    // D50.
    FIICCPROFILE record { 0, DWORD(bytes.size()), bytes.data() };
    img.set_icc_profile(&record);
    EXPECT_TRUE(img.profile_is_d50());

    // A D65 illuminant in the header (0.9505, 1.0, 1.089).
    const unsigned char d65[12] = { 0x00, 0x00, 0xf3, 0x54, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x16, 0xc9 };
    std::memcpy(bytes.data() + 68, d65, 12);
    record.data = bytes.data();
    // The changed bytes must still give a usable profile, so only the illuminant check changes its
    // answer.
    img.set_icc_profile(&record);
    ASSERT_NE(img.icc_profile, nullptr);
    EXPECT_FALSE(img.profile_is_d50());
}

TEST(image_freeimage, library_callbacks_write_their_lines_to_stderr)
{
    // init installs the handlers used below; the format name and number are printed as FreeImage
    // reports them, -1 for an unknown format.
    ks::image_freeimage::init();
    testing::internal::CaptureStderr();
    FreeImageErrorHandler(FIF_UNKNOWN, "no format");
    FreeImageErrorHandler(FIF_JPEG, "bad marker");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
        "\nFreeImage Error (fif=-1, format=Unknown Format): 'no format'\n"
        "\nFreeImage Error (fif=2, format=JPEG Format): 'bad marker'\n");

    // Both callbacks are installed: the libraries themselves reach them.
    testing::internal::CaptureStderr();
    const char junk[200] = "not a profile";
    // A junk buffer makes LittleCMS fail, and loading a missing file makes FreeImage fail, so both
    // installed callbacks must write to stderr.
    EXPECT_EQ(cmsOpenProfileFromMem(junk, sizeof junk), nullptr);
    FreeImage_Load(FIF_PNG, "/nonexistent/x.png", 0);
    const std::string text = testing::internal::GetCapturedStderr();
    EXPECT_NE(text.find("LCMS2 Error ("), std::string::npos) << text;
    EXPECT_NE(text.find("FreeImage Error (fif="), std::string::npos) << text;
}

TEST(image_freeimage, icc_number_helpers)
{
    EXPECT_EQ(ks::cmsAdjustEndianess32(0x11223344u), 0x44332211u);
    // 0.9642 * 65536 is about 63189.8, and 0xf6d6 = 63190, so the conversion rounds rather than
    // truncates.
    EXPECT_EQ(ks::cmsDoubleTo15Fixed16(0.9642), 0xf6d6);
    // -0x18000 is -98304, and -98304 / 65536 = -1.5.
    EXPECT_DOUBLE_EQ(ks::cms15Fixed16toDouble(-0x18000), -1.5);
    EXPECT_DOUBLE_EQ(ks::cms15Fixed16toDouble(0x10000), 1.0);
}

} // namespace

namespace {

TEST(image_freeimage, compiled_in_adobe_rgb_profile_opens_and_embeds)
{
    void* adobe = ks::load_adobe_rgb_profile();
    ASSERT_NE(adobe, nullptr);
    EXPECT_EQ(cmsGetColorSpace(adobe), cmsSigRgbData);
    ks::image_freeimage img(1, 1, ks::pixel_argb(0xffff0000u));
    img.set_icc_profile(adobe);
    cmsCloseProfile(adobe);
    EXPECT_TRUE(img.profile_is_d50());
    ASSERT_NE(img.icc_profile_transform, nullptr);
    // Adobe RGB red is outside sRGB: towards sRGB it stays red and clips.
    uint32_t pixel = 0xffff0000u;
    cmsDoTransform(img.icc_profile_transform, &pixel, &pixel, 1);
    EXPECT_EQ(ks::pixel_argb(pixel).r(), 255);
    // Blue below 60 shows the red did not shift towards blue on the way.
    EXPECT_LT(ks::pixel_argb(pixel).b(), 60);
}

} // namespace

namespace {

TEST(image_freeimage, a_conversion_freeimage_cannot_make_keeps_the_bitmap)
{
    ks::image_freeimage wide;
    wide.bitmap = FreeImage_AllocateT(FIT_RGBA16, 4, 2);
    FIBITMAP* before = wide.bitmap;
    try {
        wide.set_bytes_per_pixel(1); // FreeImage has no 8-bit conversion of 16-bit RGBA
        FAIL() << "no exception";
    } catch (const ks::exception& e) {
        EXPECT_EQ(std::string(e.what()).rfind("ERROR: ", 0), 0u);
    }
    // The throw must come before the bitmap is replaced, so the old 8-byte bitmap stays.
    EXPECT_EQ(wide.bitmap, before);
    EXPECT_EQ(wide.bytes_per_pixel(), 8);
    // A size of 5 bytes matches no pixel format and is ignored without throwing.
    wide.set_bytes_per_pixel(5); // not a pixel size: nothing happens
    EXPECT_EQ(wide.bitmap, before);
}

} // namespace
