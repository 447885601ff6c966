/*
 * Tests image loading through the FreeImage-backed facade: small files are written with FreeImage,
 * Qt, ExifTool or a DNG fixture, loaded back, and their pixels, ICC profiles, tags and log output
 * are checked. Local helpers build the bitmaps and ICC profiles, turn FreeImage's bottom-up rows
 * into top-down ones, and capture standard output and standard error so each test can search the
 * text the loader prints. Loaded 8-bit pixels are read as four bytes per pixel with red at index
 * 2, and 16-bit pixels as four words with red first. Each test writes into one scratch directory
 * shared by the whole run.
 */
#include "dng_fixture.h"
#include "ks/image/display_profile.h"
#include "ks/image/exiftool_worker.h"
#include "ks/image/image_load.h"
#include "ks/image/image_unified.h"
#include "support/test_support.h"

#include <FreeImage.h>
#include <lcms2.h>
#include <zlib.h>

#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <iostream>
#include <sstream>

namespace {

using fi_image = ks::image_unified<ks::image_freeimage>;

// Captures standard output and standard error while alive.
struct output_capture {
    // Both streams are declared before the two saved buffers, so they exist by the time the
    // initialisers below redirect cout and cerr into them.
    std::stringstream out, err;
    std::streambuf* old_out = std::cout.rdbuf(out.rdbuf());
    std::streambuf* old_err = std::cerr.rdbuf(err.rdbuf());
    ~output_capture()
    {
        // Restoring the saved buffers matters: without it, cout and cerr would point into streams
        // destroyed along with this object.
        std::cout.rdbuf(old_out);
        std::cerr.rdbuf(old_err);
    }
    // Standard output comes first, then standard error, so a search can match text from either
    // stream but never text split across them.
    std::string all() const { return out.str() + err.str(); }
};

QString scratch()
{
    // The static makes the scratch directory lookup run once per test process; every later call
    // returns the same path.
    static const QString dir = test_support::scratch_dir("image_load");
    return dir;
}

QByteArray read_file(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened yields an empty array rather than an error, so callers see a
    // short read as no data.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void write_file(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // The assertion returns from this void function on failure, so nothing is written and only the
    // current test is marked failed.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Saves a FreeImage bitmap (bottom-up, as FreeImage keeps it) and releases it.
QString save_bitmap(FIBITMAP* bitmap, FREE_IMAGE_FORMAT format, const QString& name, int flags = 0)
{
    // FreeImage is initialised first because this can be the first FreeImage call in the process;
    // the bitmap is unloaded even when saving fails, and the path is returned either way.
    ks::image_freeimage::init();
    const QString path = scratch() + "/" + name;
    EXPECT_TRUE(FreeImage_Save(format, bitmap, path.toUtf8().constData(), flags)) << name.toStdString();
    FreeImage_Unload(bitmap);
    return path;
}

// Top row y of a FreeImage bitmap.
BYTE* top_row(FIBITMAP* bitmap, int y)
{
    return FreeImage_GetScanLine(bitmap, int(FreeImage_GetHeight(bitmap)) - 1 - y);
}

QByteArray profile_bytes(cmsHPROFILE profile)
{
    // The first call, with a null buffer, only reports the size; the second fills a buffer of
    // exactly that size.
    cmsUInt32Number n = 0;
    cmsSaveProfileToMem(profile, nullptr, &n);
    QByteArray bytes(int(n), '\0');
    cmsSaveProfileToMem(profile, bytes.data(), &n);
    return bytes;
}

// Builds an RGB profile with a D65 white point, wide primaries and one gamma 2.2 curve shared by
// all three channels; the given description lets the tests recognise it after loading, and the
// caller must close the result.
cmsHPROFILE wide_gamut_profile(const char* description)
{
    cmsCIExyY white{0.3127, 0.3290, 1.0};
    cmsCIExyYTRIPLE primaries{{0.70, 0.29, 1.0}, {0.17, 0.79, 1.0}, {0.13, 0.05, 1.0}};
    cmsToneCurve* curve = cmsBuildGamma(nullptr, 2.2);
    cmsToneCurve* curves[3] = {curve, curve, curve};
    cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsFreeToneCurve(curve);
    cmsMLU* mlu = cmsMLUalloc(nullptr, 1);
    cmsMLUsetASCII(mlu, "en", "US", description);
    cmsWriteTag(profile, cmsSigProfileDescriptionTag, mlu);
    cmsMLUfree(mlu);
    return profile;
}

void attach(FIBITMAP* bitmap, QByteArray icc)
{
    // The array is taken by value because FreeImage wants a non-const pointer to the profile
    // bytes.
    FreeImage_CreateICCProfile(bitmap, icc.data(), long(icc.size()));
}

QString description_of(const fi_image& image)
{
    // Reads the description of the profile the loader kept on the image, whether embedded or
    // assigned.
    return ks::monitor_profile_helper::get_profile_description(image.impl.icc_profile);
}

QString adobe_rgb_description()
{
    // Reads the bundled Adobe RGB profile from the Qt resources so the EXIF case can be compared
    // with the exact description the loader reports for it.
    QFile f(":/data/icc/AdobeRGB1998.icc");
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    cmsHPROFILE p = cmsOpenProfileFromMem(bytes.constData(), cmsUInt32Number(bytes.size()));
    const QString d = ks::monitor_profile_helper::get_profile_description(p);
    cmsCloseProfile(p);
    return d;
}

FIBITMAP* rgb24(int w, int h, unsigned char r, unsigned char g, unsigned char b)
{
    ks::image_freeimage::init();
    // Every pixel has the same colour, so rows can be filled in stored order without mirroring.
    FIBITMAP* bitmap = FreeImage_Allocate(w, h, 24);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            BYTE* p = FreeImage_GetScanLine(bitmap, y) + x * 3;
            p[FI_RGBA_RED] = r;
            p[FI_RGBA_GREEN] = g;
            p[FI_RGBA_BLUE] = b;
        }
    return bitmap;
}

const uint16_t* words(const fi_image& image, int x, int y)
{
    // Assumes a 16-bit image with four words per pixel; for example, x 2 starts at word 8 of the
    // row.
    return reinterpret_cast<const uint16_t*>(image.impl.data_row(y)) + x * 4;
}

} // namespace

TEST(image_load, file_kinds_table)
{
    // One kind of file: a factory that writes it and returns its path, whether loading should
    // succeed, the expected bytes per pixel after loading, and a check given the image and the
    // captured log.
    struct row {
        const char* name;
        std::function<QString()> make;
        bool loads;
        int bytes_per_pixel;
        std::function<void(const fi_image&, const std::string& output)> check;
    };
    const row rows[] = {
        {"8-bit palette PNG", [] {
             // A 4 by 2 image with 8 bits per pixel and a palette; every pixel uses entry 7.
             FIBITMAP* b = FreeImage_Allocate(4, 2, 8);
             RGBQUAD* palette = FreeImage_GetPalette(b);
             palette[7] = RGBQUAD{10, 20, 30, 0}; // blue, green, red
             for (int y = 0; y < 2; ++y)
                 std::memset(FreeImage_GetScanLine(b, y), 7, 4);
             return save_bitmap(b, FIF_PNG, "palette.png");
         }, true, 4, [](const fi_image& img, const std::string&) {
             // Pixel 3 of row 1 must come back as blue 10, green 20, red 30 with full alpha: the
             // palette is expanded to four bytes per pixel.
             const unsigned char* p = img.impl.data_row(1) + 3 * 4;
             EXPECT_EQ(p[0], 10);
             EXPECT_EQ(p[1], 20);
             EXPECT_EQ(p[2], 30);
             EXPECT_EQ(p[3], 255);
         }},
        {"16-bit RGB PNG", [] {
             // Only the top-left pixel is set; the check expects the 16-bit values unchanged, with
             // an alpha word of 65535 added.
             FIBITMAP* b = FreeImage_AllocateT(FIT_RGB16, 3, 2);
             auto* top = reinterpret_cast<FIRGB16*>(top_row(b, 0));
             top[0] = FIRGB16{1000, 30000, 65535};
             return save_bitmap(b, FIF_PNG, "rgb16.png");
         }, true, 8, [](const fi_image& img, const std::string&) {
             const uint16_t* w = words(img, 0, 0);
             EXPECT_EQ(w[0], 1000);
             EXPECT_EQ(w[1], 30000);
             EXPECT_EQ(w[2], 65535);
             EXPECT_EQ(w[3], 65535);
         }},
        {"16-bit RGB TIFF", [] {
             FIBITMAP* b = FreeImage_AllocateT(FIT_RGB16, 3, 2);
             // Sets pixel 2 of the bottom row, which data_row(1) reads back in the check.
             reinterpret_cast<FIRGB16*>(top_row(b, 1))[2] = FIRGB16{4000, 5000, 6000};
             return save_bitmap(b, FIF_TIFF, "rgb16.tif");
         }, true, 8, [](const fi_image& img, const std::string&) {
             const uint16_t* w = words(img, 2, 1);
             EXPECT_EQ(w[0], 4000);
             EXPECT_EQ(w[2], 6000);
         }},
        {"16-bit grey PNG", [] {
             FIBITMAP* b = FreeImage_AllocateT(FIT_UINT16, 3, 2);
             // Each column holds x times 30000, that is 0, 30000 and 60000, the same in both rows.
             for (int y = 0; y < 2; ++y)
                 for (int x = 0; x < 3; ++x)
                     reinterpret_cast<uint16_t*>(FreeImage_GetScanLine(b, y))[x] = uint16_t(x * 30000);
             return save_bitmap(b, FIF_PNG, "grey16.png");
         }, true, 4, [](const fi_image& img, const std::string&) {
             // Byte 0 of pixel 0 against byte 0 of pixel 2: the grey ramp must still rise after
             // conversion to 8-bit colour.
             EXPECT_LT(img.impl.data_row(0)[0], img.impl.data_row(0)[8]);
         }},
        {"1-bit PNG", [] {
             FIBITMAP* b = FreeImage_Allocate(8, 2, 1);
             // A 1-bit image is refused: load returns false, bytes_per_pixel is 0 and the log
             // names the bit depth.
             return save_bitmap(b, FIF_PNG, "bits.png");
         }, false, 0, [](const fi_image& img, const std::string& output) {
             EXPECT_NE(output.find(". Unsupported bits per pixel 0"), std::string::npos) << output;
             EXPECT_EQ(img.impl.bitmap, nullptr);
         }},
        {"float PFM with samples outside 0..1", [] {
             FIBITMAP* b = FreeImage_AllocateT(FIT_RGBF, 2, 1);
             auto* p = reinterpret_cast<FIRGBF*>(FreeImage_GetScanLine(b, 0));
             // Float samples are scaled to 16 bits and clamped: 0.5 gives 32767, 2.0 gives 65535
             // and -1.0 gives 0, as the check expects.
             p[0] = FIRGBF{0.5f, 2.0f, -1.0f};
             // A NaN red sample must come back as 0, not as an arbitrary value.
             p[1] = FIRGBF{std::nanf(""), 1.0f, 0.0f};
             return save_bitmap(b, FIF_PFM, "float.pfm");
         }, true, 8, [](const fi_image& img, const std::string&) {
             const uint16_t* w = words(img, 0, 0);
             EXPECT_EQ(w[0], 32767);
             EXPECT_EQ(w[1], 65535);
             EXPECT_EQ(w[2], 0);
             EXPECT_EQ(w[3], 65535);
             EXPECT_EQ(words(img, 1, 0)[0], 0);
             EXPECT_EQ(words(img, 1, 0)[1], 65535);
         }},
        {"signed 16-bit TIFF", [] {
             FIBITMAP* b = FreeImage_AllocateT(FIT_INT16, 3, 2);
             // Signed data stays signed at 2 bytes per pixel, so -1234 must read back exactly.
             reinterpret_cast<int16_t*>(top_row(b, 0))[1] = -1234;
             return save_bitmap(b, FIF_TIFF, "signed.tif");
         }, true, 2, [](const fi_image& img, const std::string&) {
             EXPECT_EQ(reinterpret_cast<const int16_t*>(img.impl.data_row(0))[1], -1234);
         }},
        {"JPEG with an embedded wide-gamut profile", [] {
             // JPEG_QUALITYSUPERB keeps the red of 200 within 3 steps after compression, which the
             // check relies on.
             FIBITMAP* b = rgb24(8, 8, 200, 100, 50);
             cmsHPROFILE p = wide_gamut_profile("Halvaro wide test");
             attach(b, profile_bytes(p));
             cmsCloseProfile(p);
             return save_bitmap(b, FIF_JPEG, "wide.jpg", JPEG_QUALITYSUPERB);
         }, true, 4, [](const fi_image& img, const std::string& output) {
             // The embedded profile is kept and a transform is made, but the stored pixels are not
             // converted to another colour space.
             EXPECT_EQ(description_of(img), "Halvaro wide test");
             EXPECT_NE(output.find("has embedded ICC profile. Description: Halvaro wide test"), std::string::npos) << output;
             EXPECT_NE(img.impl.icc_profile_transform, nullptr);
             EXPECT_NEAR(img.impl.data_row(4)[4 * 4 + 2], 200, 3); // pixels keep their colour space
         }},
        {"JPEG whose EXIF says Adobe RGB", [] {
             // The ColorSpace# tag is written as the number 65535, which ExifTool reads back as
             // Uncalibrated; combined with InteropIndex R03, the loader must assign the Adobe RGB
             // profile.
             const QString path = save_bitmap(rgb24(8, 8, 90, 90, 90), FIF_JPEG, "adobe_exif.jpg");
             EXPECT_TRUE(ks::exiftool::write_tags(path, {{"ColorSpace#", "65535"}, {"InteropIndex", "R03"}}));
             return path;
         }, true, 4, [](const fi_image& img, const std::string& output) {
             // Shows that tags are read at load time, and that the chosen profile matches the
             // bundled Adobe RGB file.
             EXPECT_EQ(img.tags.at("ColorSpace"), "Uncalibrated");
             EXPECT_EQ(description_of(img), adobe_rgb_description());
             EXPECT_NE(output.find("has no embedded ICC profile. Trying EXIF... AdobeRGB profile detected"), std::string::npos) << output;
         }},
        {"JPEG uncalibrated without R03", [] {
             // Uncalibrated with index R98 matches neither rule, so the loader falls back to its
             // built-in sRGB and logs that.
             const QString path = save_bitmap(rgb24(8, 8, 90, 90, 90), FIF_JPEG, "uncalibrated.jpg");
             EXPECT_TRUE(ks::exiftool::write_tags(path, {{"ColorSpace#", "65535"}, {"InteropIndex", "R98"}}));
             return path;
         }, true, 4, [](const fi_image& img, const std::string& output) {
             EXPECT_EQ(description_of(img), "sRGB built-in");
             EXPECT_NE(output.find("Can't figure out color profile via EXIF! Assuming sRGB"), std::string::npos) << output;
         }},
        {"PNG with an embedded profile", [] {
             // Same as the JPEG case, but PNG: the kept profile must be larger than the 128-byte
             // ICC header.
             FIBITMAP* b = rgb24(5, 3, 10, 200, 30);
             cmsHPROFILE p = wide_gamut_profile("Halvaro PNG profile");
             attach(b, profile_bytes(p));
             cmsCloseProfile(p);
             return save_bitmap(b, FIF_PNG, "profile.png");
         }, true, 4, [](const fi_image& img, const std::string&) {
             EXPECT_EQ(description_of(img), "Halvaro PNG profile");
             const FIICCPROFILE* icc = img.impl.get_icc_profile();
             ASSERT_NE(icc, nullptr);
             EXPECT_GT(icc->size, 128);
         }},
        {"grey JPEG with a linear grey profile", [] {
             // A grey palette where entry i holds grey i, so pixel value 128 means a grey of about
             // 0.5.
             FIBITMAP* b = FreeImage_Allocate(4, 4, 8);
             RGBQUAD* palette = FreeImage_GetPalette(b);
             for (int i = 0; i < 256; ++i)
                 palette[i] = RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
             for (int y = 0; y < 4; ++y)
                 std::memset(FreeImage_GetScanLine(b, y), 128, 4);
             // A gray profile with a linear curve: the loader converts such images to sRGB instead
             // of keeping the profile.
             cmsToneCurve* linear = cmsBuildGamma(nullptr, 1.0);
             cmsHPROFILE p = cmsCreateGrayProfile(cmsD50_xyY(), linear);
             cmsFreeToneCurve(linear);
             attach(b, profile_bytes(p));
             cmsCloseProfile(p);
             return save_bitmap(b, FIF_JPEG, "grey_linear.jpg", JPEG_QUALITYSUPERB);
         }, true, 4, [](const fi_image& img, const std::string& output) {
             // Linear 0.502 encodes in sRGB as about 0.737, or 188 of 255; red and blue must match
             // because the result is grey.
             EXPECT_EQ(description_of(img), "sRGB built-in");
             EXPECT_NE(output.find("Gray profile converted to sRGB"), std::string::npos) << output;
             const unsigned char* p = img.impl.data_row(2) + 8;
             EXPECT_NEAR(p[1], 188, 4); // linear 0.5 in sRGB
             EXPECT_EQ(p[0], p[2]);
         }},
        {"profile whose illuminant is not D50", [] {
             // A wide-gamut RGB profile whose header illuminant is replaced with the d65 bytes.
             FIBITMAP* b = rgb24(4, 4, 200, 100, 50);
             cmsHPROFILE p = wide_gamut_profile("Halvaro D65 header");
             QByteArray bytes = profile_bytes(p);
             cmsCloseProfile(p);
             const unsigned char d65[12] = {0, 0, 0xF3, 0x51, 0, 1, 0, 0, 0, 1, 0x16, 0xCC};
             // Overwrites the 12 header bytes at offset 68, where an ICC header stores its
             // illuminant, so the loader's D50 check fails and it converts to sRGB.
             std::memcpy(bytes.data() + 68, d65, 12);
             attach(b, bytes);
             return save_bitmap(b, FIF_TIFF, "d65.tif");
         }, true, 4, [](const fi_image& img, const std::string& output) {
             // After conversion the stored pixels are sRGB, so the red of 200 becomes a value
             // above 200.
             EXPECT_NE(output.find("Profile does NOT have a D50 illuminant. Converting to sRGB."), std::string::npos) << output;
             EXPECT_EQ(description_of(img), "sRGB built-in");
             EXPECT_GT(img.impl.data_row(0)[2], 200); // wide-gamut red is a stronger sRGB red
         }},
    };
    // Each row writes its file, loads it while capturing the log, then runs the shared checks and
    // the row's own check.
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const QString path = r.make();
        fi_image image;
        output_capture output;
        // The loader prints while this capture is alive, so all of its messages land in text.
        const bool loaded = image.load(path, false, false, true);
        const std::string text = output.all();
        EXPECT_EQ(loaded, r.loads) << text;
        EXPECT_EQ(image.bytes_per_pixel(), r.bytes_per_pixel);
        if (r.loads) {
            EXPECT_GT(image.width(), 0);
            // Every successful load carries ICC data, even files with no embedded profile, because
            // the loader assigns one.
            ASSERT_NE(image.impl.get_icc_profile(), nullptr);
            EXPECT_GT(image.impl.get_icc_profile()->size, 0) << "every loaded bitmap carries ICC data";
        }
        // A failed load leaves the image as it was, tags included.
        EXPECT_EQ(image.tags.count("Orientation") == 1, r.loads);
        // The row's check gets the same image and log text that the shared checks used.
        r.check(image, text);
    }
}

TEST(image_load, eight_orientations_on_32_and_64_bit_files)
{
    // Stored 3 x 2: a b c / d e f. What each EXIF value shows when turned upright.
    const char* upright[] = {"", "abc/def", "cba/fed", "fed/cba", "def/abc", "ad/be/cf", "da/eb/fc", "fc/eb/da", "cf/be/ad"};
    // Each of the eight EXIF orientations is tried on an 8-bit PNG and a 16-bit TIFF.
    for (bool wide : {false, true}) {
        for (int value = 1; value <= 8; ++value) {
            // Pixel id y times 3 plus x is written into red; the other channels stay fixed, so
            // only red tells the letters a to f apart.
            FIBITMAP* b = wide ? FreeImage_AllocateT(FIT_RGB16, 3, 2) : rgb24(3, 2, 0, 0, 0);
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < 3; ++x) {
                    // For example, stored pixel (2, 1) has id 5: it holds 50000 in the 16-bit file
                    // and 200 in the 8-bit one.
                    const int id = y * 3 + x;
                    if (wide)
                        reinterpret_cast<FIRGB16*>(top_row(b, y))[x] = FIRGB16{uint16_t(id * 10000), 500, 600};
                    else
                        top_row(b, y)[x * 3 + FI_RGBA_RED] = BYTE(id * 40);
                }
            // Names give the orientation value and 32 or 64 bits per pixel, so each case writes
            // its own file.
            const QString name = QString("orient%1_%2.%3").arg(value).arg(wide ? 64 : 32).arg(wide ? "tif" : "png");
            const QString path = save_bitmap(b, wide ? FIF_TIFF : FIF_PNG, name);
            // The # suffix makes ExifTool write the raw number rather than parse a descriptive
            // text.
            ASSERT_TRUE(ks::exiftool::write_tags(path, {{"Orientation#", QString::number(value)}}));
            fi_image image;
            ASSERT_TRUE(image.load(path, false, false, true));
            ASSERT_EQ(image.bytes_per_pixel(), wide ? 8 : 4);
            std::string seen;
            // Reads the loaded image top-down into letters with rows split by '/'; for value 6
            // this must be "da/eb/fc", which means the image now has 2 columns and 3 rows.
            for (int y = 0; y < image.height(); ++y) {
                if (y)
                    seen += '/';
                for (int x = 0; x < image.width(); ++x) {
                    // 16-bit pixels keep red in word 0; 8-bit pixels keep it in byte 2. Dividing
                    // by the step used above recovers the id.
                    const int id = wide ? words(image, x, y)[0] / 10000 : image.impl.data_row(y)[x * 4 + 2] / 40;
                    seen += char('a' + id);
                }
            }
            // Compares against the table above, indexed by EXIF value; entry 0 is unused.
            EXPECT_EQ(seen, upright[value]) << name.toStdString() << " " << image.tags["Orientation"].toStdString();
            EXPECT_NE(image.impl.get_icc_profile(), nullptr);
            EXPECT_GT(image.impl.get_icc_profile()->size, 0);
        }
    }
}

TEST(image_load, tiff_turned_by_freeimage_instance_only)
{
    // A 3 by 2 TIFF tagged with orientation 6 is loaded by both facade types.
    const QString path = save_bitmap(rgb24(3, 2, 1, 2, 3), FIF_TIFF, "turn.tif");
    ASSERT_TRUE(ks::exiftool::write_tags(path, {{"Orientation#", "6"}}));
    fi_image fi;
    ASSERT_TRUE(fi.load(path, false, false, true));
    // The FreeImage instance turns the image, so its width becomes the stored height of 2.
    EXPECT_EQ(fi.width(), 2);
    EXPECT_TRUE(fi.is_tiff);
    ks::image_unified<ks::image_crossbreed> qt;
    qt.load(path, false, false, true);
    // The crossbreed instance is only checked for its orientation tag text.
    EXPECT_EQ(qt.tags.at("Orientation"), "Rotate 90 CW");
}

TEST(image_load, camera_raw_is_developed_turned_once_and_stretched)
{
    // The upper-case extension is part of the case: the file must still be treated as camera raw.
    const QString path = scratch() + "/scan.DNG";
    write_file(path, dng_fixture::make(64, 48, 6));
    fi_image image;
    output_capture capture;
    // Failure output is printed only when the load fails, so the decoder's messages can be seen.
    ASSERT_TRUE(image.load(path, false, false, true)) << capture.all();
    EXPECT_TRUE(image.is_camera_raw);
    EXPECT_FALSE(image.is_tiff);
    ASSERT_EQ(image.bytes_per_pixel(), 8);
    EXPECT_EQ(image.tags.at("Orientation"), "Rotate 90 CW");
    // The raw decoder has already turned the image, so the orientation tag must not cause a second
    // turn.
    EXPECT_EQ(image.width(), 48) << "LibRaw turned it; loading must not turn it back";
    EXPECT_EQ(image.height(), 64);

    // The same decode without the raw steps, then gamma and stretch by hand: equal.
    fi_image plain;
    // With the first flag set, the same file loads without being marked camera raw and without the
    // gamma and stretch steps, as the checks below show.
    ASSERT_TRUE(plain.load(path, true, false, true));
    EXPECT_FALSE(plain.is_camera_raw);
    ASSERT_EQ(plain.width(), 48);
    bool differs = false;
    for (int y = 0; y < 64 && !differs; ++y)
        differs = std::memcmp(plain.impl.data_row(y), image.impl.data_row(y), 48 * 8) != 0;
    // Makes sure the raw steps really changed pixels, so the equality check that follows proves
    // something.
    EXPECT_TRUE(differs) << "gamma and stretch changed nothing";
    // Applying gamma 1/2.2 and then a black and white stretch of 0.1, in that order, by hand must
    // reproduce the raw load byte for byte; each row is 48 pixels of 8 bytes.
    plain.gamma(1.0f / 2.2f);
    plain.adjust_black_white(0.1f);
    // Each of the 64 rows is compared in full: 48 pixels of 8 bytes, or 384 bytes per row.
    for (int y = 0; y < 64; ++y)
        ASSERT_EQ(std::memcmp(plain.impl.data_row(y), image.impl.data_row(y), 48 * 8), 0) << "row " << y;

    // After stretching, the red, green and blue channels must span the full 16-bit range from 0 to
    // 65535.
    uint16_t lowest = 65535, highest = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 48; ++x)
            for (int c = 0; c < 3; ++c) {
                lowest = std::min(lowest, words(image, x, y)[c]);
                highest = std::max(highest, words(image, x, y)[c]);
            }
    EXPECT_EQ(lowest, 0);
    EXPECT_EQ(highest, 65535);

    // A JPEG loaded into the same object is no camera raw and gets neither step.
    const QString jpeg = save_bitmap(rgb24(4, 4, 100, 100, 100), FIF_JPEG, "photo.jpg", JPEG_QUALITYSUPERB);
    // Loading again resets the flags from the earlier raw load, and the JPEG keeps its grey of
    // about 100.
    ASSERT_TRUE(image.load(jpeg, false, false, true));
    EXPECT_FALSE(image.is_camera_raw);
    EXPECT_TRUE(image.is_jpeg);
    EXPECT_NEAR(image.impl.data_row(1)[4], 100, 2);
}

TEST(image_load, tiny_files_claiming_huge_sizes_are_refused_quickly)
{
    // A real small image whose header is then made to claim 65500 x 65500 pixels.
    QImage small(16, 16, QImage::Format_RGB32);
    // A real 16 by 16 image is saved first, so the files differ from valid ones only in the size
    // fields.
    small.fill(Qt::gray);
    const QString jpeg_path = scratch() + "/huge.jpg";
    ASSERT_TRUE(small.save(jpeg_path, "JPEG"));
    QByteArray jpeg = read_file(jpeg_path);
    // FF C0 is the JPEG start-of-frame marker; offsets 5 and 7 from it hold the 2-byte height and
    // width.
    const int sof = jpeg.indexOf("\xFF\xC0");
    ASSERT_GT(sof, 0);
    for (int i : {5, 7}) { // height, width
        // FF DC read big-endian is 65500, the size the log must report.
        jpeg[sof + i] = char(0xFF);
        jpeg[sof + i + 1] = char(0xDC);
    }
    write_file(jpeg_path, jpeg);

    const QString png_path = scratch() + "/huge.png";
    ASSERT_TRUE(small.save(png_path, "PNG"));
    QByteArray png = read_file(png_path);
    // Offsets 16 and 20 are the IHDR width and height, stored as 4 big-endian bytes, so each
    // becomes 00 00 FF DC, or 65500.
    for (int i : {16, 20}) { // IHDR width, height
        png[i] = 0;
        png[i + 1] = 0;
        png[i + 2] = char(0xFF);
        png[i + 3] = char(0xDC);
    }
    // The IHDR CRC covers its type and 13 data bytes, 17 bytes from offset 12, and is stored
    // big-endian at offset 29; without it the PNG decoder would reject the file before the size
    // check is reached.
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(png.constData() + 12), 17);
    for (int k = 0; k < 4; ++k)
        png[29 + k] = char((crc >> (24 - 8 * k)) & 0xFF);
    write_file(png_path, png);

    for (const QString& path : {jpeg_path, png_path}) {
        fi_image image;
        output_capture capture;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(image.load(path, false, false, true));
        // Refusing within 3 seconds shows the loader rejects the size before it tries to allocate
        // or decode.
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 3.0);
        EXPECT_NE(capture.all().find("65500 x 65500 pixels"), std::string::npos) << capture.all();
        // A refused file leaves the image empty.
        EXPECT_EQ(image.width(), 0);
    }
}

TEST(image_load, truncated_files_fail_cleanly_or_load_partly)
{
    struct source {
        const char* name;
        FREE_IMAGE_FORMAT format;
    };
    // Each format the loader reads, the DNG fixture included, is cut short and loaded.
    const source sources[] = {{"t.png", FIF_PNG}, {"t.jpg", FIF_JPEG}, {"t.tif", FIF_TIFF}, {"t.bmp", FIF_BMP}, {"t.tga", FIF_TARGA}, {"t.pfm", FIF_PFM}, {"t.dng", FIF_RAW}};
    for (const source& s : sources) {
        QByteArray whole;
        if (s.format == FIF_RAW) {
            whole = dng_fixture::make(32, 24, 1);
        } else {
            // The PFM bitmap is left unfilled; only its length matters when it is cut.
            FIBITMAP* b = s.format == FIF_PFM ? FreeImage_AllocateT(FIT_RGBF, 40, 30) : rgb24(40, 30, 10, 20, 30);
            whole = read_file(save_bitmap(b, s.format, QString("whole_") + s.name));
        }
        for (double share : {0.6, 0.1}) {
            const QString path = scratch() + "/cut_" + QString::number(share) + "_" + s.name;
            // Keeps 60 and then 10 percent of the file, but at least 12 bytes; for example, a
            // 1000-byte file gives 600 and 100 bytes.
            write_file(path, whole.left(std::max(12, int(whole.size() * share))));
            fi_image image;
            output_capture capture;
            const bool loaded = image.load(path, false, false, true);
            // Either outcome is allowed: a partial load must give a real width, and a failed one
            // must leave width and bitmap agreeing.
            if (loaded) {
                EXPECT_GT(image.width(), 0) << s.name;
            } else {
                EXPECT_EQ(image.width() > 0, image.impl.bitmap != nullptr) << s.name;
            }
        }
    }
}

TEST(image_load, png_profile_reader_rejects_damage)
{
    FIBITMAP* b = rgb24(2, 2, 1, 2, 3);
    cmsHPROFILE p = cmsCreate_sRGBProfile();
    const QByteArray icc = profile_bytes(p);
    cmsCloseProfile(p);
    attach(b, icc);
    const QByteArray png = read_file(save_bitmap(b, FIF_PNG, "icc.png"));
    // The reader must return exactly the profile bytes that were attached, decompressed from the
    // iCCP chunk.
    EXPECT_EQ(ks::png_embedded_icc_profile(png), icc);

    // The index points at the chunk type, so chunk plus 4 is where the chunk data starts.
    const int chunk = png.indexOf("iCCP");
    ASSERT_GT(chunk, 0);
    QByteArray damaged = png;
    // XOR with 0x5A flips four bits of one byte, so decompression or its check fails and the
    // reader must return empty.
    damaged[chunk + 4 + 20] = char(damaged[chunk + 4 + 20] ^ 0x5A); // inside the zlib stream
    EXPECT_TRUE(ks::png_embedded_icc_profile(damaged).isEmpty());
    // Cutting 30 bytes past the chunk type ends the file inside the chunk.
    QByteArray cut = png.left(chunk + 30);
    EXPECT_TRUE(ks::png_embedded_icc_profile(cut).isEmpty());
    // Input without a PNG signature must also give an empty result.
    EXPECT_TRUE(ks::png_embedded_icc_profile("not a png").isEmpty());
}

TEST(image_load, orientation_texts_and_file_types)
{
    // Descriptive orientation texts mapped to codes; the normal text and the empty string both
    // give 0.
    const std::pair<const char*, int> texts[] = {
        {"Horizontal (normal)", 0}, {"", 0}, {"Mirror horizontal", 2}, {"Rotate 180", 3}, {"Mirror vertical", 4},
        {"Mirror horizontal and rotate 270 CW", 5}, {"Rotate 270 CW", 6}, {"Mirror horizontal and rotate 90 CW", 7},
        {"Rotate 90 CW", 8}};
    for (const auto& [text, code] : texts)
        EXPECT_EQ(ks::orientation_code(text), code) << text;

    // Exactly 42 patterns are expected, and the list includes *.hdr.
    EXPECT_EQ(ks::raw_file_patterns().size(), 42);
    EXPECT_TRUE(ks::raw_file_patterns().contains("*.hdr"));
    output_capture capture;
    // The extension is matched regardless of case, and 2 is FreeImage's value for FIF_JPEG; a path
    // with no extension gives -1.
    EXPECT_EQ(ks::FreeImage_get_file_type("/photos/A.JPG"), 2);
    EXPECT_EQ(ks::FreeImage_get_file_type("/photos/noending"), -1);
    // Only standard output is searched, for the text the type lookup prints.
    EXPECT_NE(capture.out.str().find("ending: jpg (int)ret: -1 "), std::string::npos) << capture.out.str();
}
