// Loaded files that carry EXIF, GPS, IPTC and XMP saved again through the facade in every
// format it writes: the save must go through, the pixels and the profile come back, and the
// file carries only what ExifTool writes from the filtered tag map.
#include "ks/image/exiftool_worker.h"
#include "ks/image/image_save.h"
#include "ks/image/image_unified.h"
#include "support/tiff_fixtures.h"

#include <FreeImage.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <map>
#include <string>

namespace {

using fi_image = ks::image_unified<ks::image_freeimage>;

constexpr int width = 50, height = 30; // not a multiple of the JPEG blocks
constexpr unsigned dots_per_meter = 11811; // 300 dpi

struct source_kind {
    const char* name;
    const char* file;
    FREE_IMAGE_FORMAT format;
    bool sixteen_bits;
};

struct target_format {
    const char* suffix;
    bool sixteen_bits; // keeps 16 bits per channel
    int tolerance;     // largest channel difference allowed (8-bit steps)
    bool stores_icc;
    bool stores_resolution;
    bool exiftool_writes;
};

const source_kind sources[] = {
    {"jpeg", "camera.jpg", FIF_JPEG, false},
    {"tiff8", "scan8.tif", FIF_TIFF, false},
    {"tiff16", "scan16.tif", FIF_TIFF, true},
    {"png16", "scan16.png", FIF_PNG, true},
};

const target_format targets[] = {
    {"jpg", false, 6, true, true, true},
    {"png", true, 0, true, true, true},
    {"tif", true, 0, true, true, true},
    {"bmp", false, 0, false, true, false},
    {"tga", false, 0, false, false, false},
};

// Smooth ramps whose low bytes differ from pixel to pixel, so lost bits show.
uint16_t sample(int x, int y, int c)
{
    switch (c) {
    case 0:
        return uint16_t(x * 1300 + y * 17 + 7);
    case 1:
        return uint16_t(y * 2100 + x * 5 + 3);
    default:
        return uint16_t(40000 + x * 300 - y * 400 + (x * y & 0x3f));
    }
}

// The source file with the test profile and 300 dpi, then camera, GPS, IPTC and XMP tags and a
// comment written by ExifTool. Empty when it could not be made.
QString make_source(const QString& dir, const source_kind& kind, const std::vector<uint8_t>& profile)
{
    ks::image_freeimage::init();
    FIBITMAP* bitmap = kind.sixteen_bits ? FreeImage_AllocateT(FIT_RGB16, width, height) : FreeImage_Allocate(width, height, 24);
    if (!bitmap)
        return {};
    for (int y = 0; y < height; ++y) {
        BYTE* row = FreeImage_GetScanLine(bitmap, height - 1 - y);
        for (int x = 0; x < width; ++x) {
            if (kind.sixteen_bits) {
                auto* p = reinterpret_cast<FIRGB16*>(row) + x;
                p->red = sample(x, y, 0);
                p->green = sample(x, y, 1);
                p->blue = sample(x, y, 2);
            } else {
                BYTE* p = row + 3 * x;
                p[FI_RGBA_RED] = BYTE(sample(x, y, 0) >> 8);
                p[FI_RGBA_GREEN] = BYTE(sample(x, y, 1) >> 8);
                p[FI_RGBA_BLUE] = BYTE(sample(x, y, 2) >> 8);
            }
        }
    }
    FreeImage_CreateICCProfile(bitmap, const_cast<uint8_t*>(profile.data()), long(profile.size()));
    FreeImage_SetDotsPerMeterX(bitmap, dots_per_meter);
    FreeImage_SetDotsPerMeterY(bitmap, dots_per_meter);
    const QString path = dir + "/" + kind.file;
    const bool saved = FreeImage_Save(kind.format, bitmap, path.toUtf8().constData(), kind.format == FIF_JPEG ? 100 : 0);
    FreeImage_Unload(bitmap);
    if (!saved)
        return {};
    const ks::exif_tag_map tags{
        {"Make", "Kestrova"}, {"Model", "K1"}, {"Artist", "Ann Lee"}, {"ExposureTime", "1/60"}, {"DateTimeOriginal", "2024:05:01 10:00:00"},
        {"GPSLatitude", "46.5"}, {"GPSLatitudeRef", "N"}, {"GPSLongitude", "7.4"}, {"GPSLongitudeRef", "E"},
        {"IPTC:Keywords", "film"}, {"IPTC:City", "Bern"}, {"XMP-dc:Title", "Roll 12"}, {"XMP-dc:Creator", "Ann Lee"}, {"Comment", "scan note"}};
    return ks::exiftool::write_tags(path, tags) ? path : QString();
}

struct source_file {
    QString path;
    std::vector<uint8_t> profile;
};

// Each source is made once for all the targets.
const source_file& source_for(const source_kind& kind)
{
    static std::map<std::string, source_file> made;
    auto it = made.find(kind.name);
    if (it == made.end()) {
        static const QString dir = test_support::scratch_dir("image_save_loaded/sources");
        source_file file{QString(), test_support::make_profile()};
        file.path = make_source(dir, kind, file.profile);
        it = made.emplace(kind.name, file).first;
    }
    return it->second;
}

// Red, green and blue of pixel (x, y) at 8 or 16 bits per channel.
std::array<int, 3> rgb(const fi_image& image, int x, int y, int bits)
{
    if (image.bytes_per_pixel() == 8) {
        const auto* p = reinterpret_cast<const FIRGBA16*>(image.impl.data_row(y)) + x;
        const int shift = bits == 16 ? 0 : 8;
        return {p->red >> shift, p->green >> shift, p->blue >> shift};
    }
    const unsigned char* p = image.impl.data_row(y) + 4 * x;
    return {p[FI_RGBA_RED], p[FI_RGBA_GREEN], p[FI_RGBA_BLUE]};
}

int largest_difference(const fi_image& a, const fi_image& b, int bits)
{
    int largest = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const auto p = rgb(a, x, y, bits), q = rgb(b, x, y, bits);
            for (int c = 0; c < 3; ++c)
                largest = std::max(largest, std::abs(p[c] - q[c]));
        }
    return largest;
}

std::vector<uint8_t> icc_of(const fi_image& image)
{
    const FIICCPROFILE* icc = image.impl.get_icc_profile();
    if (!icc || !icc->data || icc->size <= 0)
        return {};
    const auto* bytes = static_cast<const uint8_t*>(icc->data);
    return {bytes, bytes + icc->size};
}

bool has_group(const ks::exif_tag_map& tags, const QString& group)
{
    return std::any_of(tags.begin(), tags.end(), [&](const auto& tag) { return tag.first.startsWith(group + ":"); });
}

class save_loaded : public ::testing::TestWithParam<std::tuple<source_kind, target_format>> {};

TEST_P(save_loaded, saves_reloads_and_keeps_pixels_and_profile)
{
    const source_kind& kind = std::get<0>(GetParam());
    const target_format& target = std::get<1>(GetParam());
    const source_file& source = source_for(kind);
    ASSERT_FALSE(source.path.isEmpty()) << "fixture could not be made";
    // The fixture really carries what the decoders must not pass on to the writers.
    const ks::exif_tag_map written = ks::exiftool::read_tags(source.path, true);
    for (const char* group : {"IFD0", "ExifIFD", "GPS", "IPTC", "XMP-dc"})
        ASSERT_TRUE(has_group(written, group)) << "the fixture lacks " << group;

    fi_image loaded;
    ASSERT_TRUE(loaded.load(source.path, false, false, true));
    ASSERT_EQ(loaded.bytes_per_pixel(), kind.sixteen_bits ? 8 : 4);

    const QString saved = test_support::scratch_dir(QString("image_save_loaded/%1_%2").arg(kind.name, target.suffix)) + "/saved." + target.suffix;
    QString error;
    ASSERT_TRUE(loaded.save(saved, "", -1, ks::save_libraries::FreeImage, true, true, false, &error)) << error.toStdString();

    fi_image again;
    ASSERT_TRUE(again.load(saved, false, false, true));
    ASSERT_EQ(again.width(), width);
    ASSERT_EQ(again.height(), height);
    const int bits = kind.sixteen_bits && target.sixteen_bits ? 16 : 8;
    ASSERT_EQ(again.bytes_per_pixel(), bits == 16 ? 8 : 4);
    EXPECT_LE(largest_difference(loaded, again, bits), target.tolerance);

    if (target.stores_icc) {
        EXPECT_EQ(icc_of(again), source.profile);
    } else {
        EXPECT_NE(icc_of(again), source.profile);
    }
    if (target.stores_resolution) {
        EXPECT_EQ(FreeImage_GetDotsPerMeterX(again.impl.bitmap), dots_per_meter);
        EXPECT_EQ(FreeImage_GetDotsPerMeterY(again.impl.bitmap), dots_per_meter);
    }

    // The file's metadata is what ExifTool wrote from the filtered map, nothing that
    // FreeImage's writers copied from the decoded file on their own.
    const ks::exif_tag_map tags = ks::exiftool::read_tags(saved, true);
    for (const char* group : {"ExifIFD", "GPS", "IPTC", "XMP-x", "XMP-dc"})
        EXPECT_FALSE(has_group(tags, group)) << "the saved file carries " << group;
    for (const char* tag : {"IFD0:Make", "IFD0:Artist", "PNG:Make", "PNG:Artist", "PNG:Comment", "File:Comment"})
        EXPECT_EQ(tags.count(tag), 0u) << tag;
    if (target.exiftool_writes) {
        ASSERT_EQ(tags.count("IFD0:Orientation"), 1u);
        EXPECT_EQ(tags.at("IFD0:Orientation"), "Horizontal (normal)");
    }
}

INSTANTIATE_TEST_SUITE_P(sources_and_targets, save_loaded, ::testing::Combine(::testing::ValuesIn(sources), ::testing::ValuesIn(targets)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_as_" + std::get<1>(info.param).suffix;
                         });

} // namespace
