/*
 * Checks that saving an image_unified writes the right file and nothing else. Each test saves into
 * its own scratch folder through image.save, with different formats, libraries and flags. The
 * result is then read back by means that do not use the saving code: pixels through a fresh
 * FreeImage decode, the ICC profile and tags through the exiftool command line, and leftovers
 * through a listing of the folder. The helpers in the anonymous namespace build the tagged,
 * profiled source image and provide these independent readers. The failure test sets a byte limit
 * with set_save_write_limit_for_testing to make writes fail partway, and puts it back to -1 before
 * any save that must succeed.
 */
#include "ks/image/exiftool_worker.h"
#include "ks/image/image_save.h"
#include "ks/image/image_unified.h"
#include "support/test_support.h"

#include <FreeImage.h>
#include <lcms2.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>

#include <gtest/gtest.h>

#include <iostream>
#include <set>
#include <sstream>

namespace {

using fi_image = ks::image_unified<ks::image_freeimage>;

// Returns an empty array when the file cannot be opened, so a missing target never compares equal
// to non-empty expected content.
QByteArray read_file(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The ":/" path reads from the Qt resource system. If the resource is absent, the result is an
// empty array.
QByteArray adobe_rgb_bytes()
{
    QFile f(":/data/icc/AdobeRGB1998.icc");
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A 32-bit 16 x 12 image of distinct colours carrying the Adobe RGB profile and camera tags.
fi_image source_image()
{
    // The fill argument is false, so every byte is set by the loop below. For x = 15, y = 11 the
    // bytes are 225, 220, 105, 255, which all fit in a byte, so the casts never wrap.
    fi_image image(16, 12, false);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 16; ++x) {
            unsigned char* p = image.impl.data_row(y) + x * 4;
            p[0] = (unsigned char)(x * 15);
            p[1] = (unsigned char)(y * 20);
            p[2] = (unsigned char)(255 - x * 10);
            p[3] = 255;
        }
    const QByteArray icc = adobe_rgb_bytes();
    // The profile is opened from the resource bytes and attached to the bitmap. The bytes read
    // back later through get_icc_profile() become the profile each saved file is expected to
    // carry.
    cmsHPROFILE profile = cmsOpenProfileFromMem(icc.constData(), cmsUInt32Number(icc.size()));
    image.impl.set_icc_profile(profile);
    cmsCloseProfile(profile);
    // The round-trip test expects Make, Model, Artist and Software to be missing from every saved
    // file. It also expects Orientation to come out as "Horizontal (normal)" instead of "Rotate 90
    // CW", so these tags exercise the save's tag filter.
    image.tags = {{"Make", "Kestrova"}, {"Model", "K1"}, {"Artist", "Ann"}, {"Orientation", "Rotate 90 CW"}, {"Software", "Other"}};
    return image;
}

// The ICC profile stored in a file, as ExifTool extracts it.
QByteArray icc_in_file(const QString& path)
{
    QProcess exiftool;
    // With -b, exiftool prints only the raw profile bytes. If it writes nothing within 30 seconds,
    // the result is empty, which is also what formats without a profile are expected to give.
    exiftool.start("exiftool", {"-b", "-ICC_Profile", path});
    exiftool.waitForFinished(30000);
    return exiftool.readAllStandardOutput();
}

// Top-down 32-bit pixels of a file as FreeImage decodes it on its own.
QByteArray pixels_of(const QString& path)
{
    // Returns empty when FreeImage cannot load the file, which makes the caller's size check fail.
    // FreeImage scanline 0 is the bottom row, so the loop walks from height - 1 down to 0 to
    // produce rows top first.
    FIBITMAP* b = FreeImage_Load(FreeImage_GetFileType(path.toUtf8().constData()), path.toUtf8().constData());
    if (!b)
        return {};
    FIBITMAP* c = FreeImage_ConvertTo32Bits(b);
    FreeImage_Unload(b);
    QByteArray bytes;
    for (int y = int(FreeImage_GetHeight(c)) - 1; y >= 0; --y)
        bytes.append(reinterpret_cast<const char*>(FreeImage_GetScanLine(c, y)), int(FreeImage_GetWidth(c)) * 4);
    FreeImage_Unload(c);
    return bytes;
}

QStringList folder_entries(const QString& dir)
{
    // Hidden entries are included so that dot-named temporary files show up. Sorting by name makes
    // two listings of the same folder compare equal as lists.
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// Tags that describe the file itself rather than what saving wrote into it.
bool is_file_tag(const QString& key)
{
    // exiftool reports these for any file on disk. Skipping them leaves only tags that saving
    // could have written.
    static const std::set<QString> file_tags{"FileName", "Directory", "FileSize", "FileModifyDate", "FileAccessDate",
                                             "FileInodeChangeDate", "FilePermissions", "ExifToolVersion"};
    return file_tags.count(key) > 0;
}

} // namespace

// Each format is saved twice: into out.* with the last save argument false, and into bare.* with
// it true. The tags of the bare file act as a baseline, so only tags that appear in out.* alone
// are checked against the allowed companions.
TEST(image_save, round_trips_keep_profile_and_write_only_the_filtered_tags)
{
    const QString dir = test_support::scratch_dir("image_save_round_trip");
    const fi_image image = source_image();
    const QByteArray icc = QByteArray(static_cast<const char*>(image.impl.get_icc_profile()->data), int(image.impl.get_icc_profile()->size));
    // The reference is a clone of the bitmap, flipped and saved by FreeImage directly, then
    // decoded by pixels_of like the saved files. The clone is unloaded, so the source bitmap is
    // left as it was.
    const QByteArray expected_pixels = pixels_of([&] {
        const QString p = dir + "/reference.png";
        FIBITMAP* copy = FreeImage_Clone(image.impl.bitmap);
        FreeImage_FlipVertical(copy);
        FreeImage_Save(FIF_PNG, copy, p.toUtf8().constData());
        FreeImage_Unload(copy);
        return p;
    }());
    struct row {
        const char* suffix;
        bool lossless;
        bool stores_icc;
        bool exiftool_writes;
    };
    // JPEG is lossy, so only its decoded size is compared. BMP and TGA are expected to hold no ICC
    // profile and to get no Orientation tag from exiftool.
    const row rows[] = {{"png", true, true, true}, {"jpg", false, true, true}, {"tif", true, true, true}, {"bmp", true, false, false}, {"tga", true, false, false}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.suffix);
        const QString path = dir + "/out." + r.suffix;
        const QString bare = dir + "/bare." + r.suffix;
        ASSERT_TRUE(image.save(path, "", -1, ks::save_libraries::FreeImage, true, true, false));
        ASSERT_TRUE(image.save(bare, "", -1, ks::save_libraries::FreeImage, true, true, true));
        // image is const and saved through its const save(); the Orientation check confirms the
        // save does not change its own tags.
        EXPECT_EQ(image.tags.at("Orientation"), "Rotate 90 CW") << "saving changes nothing of the image";

        const QByteArray pixels = pixels_of(path);
        ASSERT_EQ(pixels.size(), expected_pixels.size());
        if (r.lossless) {
            for (int i = 0; i < pixels.size(); i += 4) // alpha is not stored by every format
                ASSERT_EQ(pixels.mid(i, 3), expected_pixels.mid(i, 3)) << "pixel " << i / 4;
        }
        // For png, jpg and tif the embedded profile must be byte-for-byte the source profile. For
        // the others, exiftool must find none.
        EXPECT_EQ(icc_in_file(path), r.stores_icc ? icc : QByteArray());

        const ks::exif_tag_map written = ks::exiftool::read_tags(path);
        const ks::exif_tag_map without = ks::exiftool::read_tags(bare);
        // ExifImageWidth is not set on the source, but it must not show up in the written file
        // either.
        for (const char* source_tag : {"Make", "Model", "Artist", "Software", "ExifImageWidth"})
            EXPECT_EQ(written.count(source_tag), 0u) << source_tag;
        if (r.exiftool_writes) {
            ASSERT_TRUE(written.count("Orientation"));
            EXPECT_EQ(written.at("Orientation"), "Horizontal (normal)");
        }
        // Beyond the orientation, only what ExifTool itself adds to a new EXIF block.
        static const std::set<QString> companions{"Orientation", "ExifByteOrder", "XResolution", "YResolution", "ResolutionUnit", "YCbCrPositioning"};
        // A tag that is a file property, or that the bare file also has, is skipped. Every other
        // tag must be one of the companions.
        for (const auto& [key, value] : written) {
            if (is_file_tag(key) || without.count(key))
                continue;
            EXPECT_TRUE(companions.count(key)) << "unexpected tag " << key.toStdString() << "=" << value.toStdString();
        }
        // exiftool keeps a "_original" backup when it edits a file in place by default, and none
        // may remain next to the output.
        EXPECT_FALSE(QFile::exists(path + "_original"));
    }
    // Names that start with a dot would be temporary files left by saving.
    for (const QString& entry : folder_entries(dir))
        EXPECT_FALSE(entry.startsWith('.')) << "temporary file left: " << entry.toStdString();
}

TEST(image_save, failed_saves_leave_the_existing_file_untouched)
{
    const QString dir = test_support::scratch_dir("image_save_failures");
    const fi_image image = source_image();
    // The QImage-backed copy is used by the row that saves through the Qt path.
    ks::image_unified<ks::image_crossbreed> qt_image = image.to_crossbreed();
    const QByteArray old_content = "the user's earlier file";
    struct row {
        const char* name;
        QString target;
        int64_t write_limit;
        bool via_qt;
    };
    QDir().mkpath(dir + "/a_folder/inside");
    // write_limit is the byte count after which the hooked write fails. The folder and /proc rows
    // use -1 because there the target itself makes the save fail.
    const row rows[] = {
        {"PNG write fails halfway", dir + "/half.png", 300, false},
        {"TIFF write fails halfway", dir + "/half.tif", 300, false},
        {"JPEG write fails halfway", dir + "/half.jpg", 200, false},
        {"Qt PNG write fails halfway", dir + "/half_qt.png", 60, true},
        {"target is a folder", dir + "/a_folder", -1, false},
        {"folder takes no files", "/proc/self/halvaro.png", -1, false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        // The folder row and the /proc row cannot hold a pre-existing file, so the old content is
        // written only for the other rows.
        const bool plain_target = !r.target.startsWith("/proc") && !r.target.endsWith("a_folder");
        if (plain_target) {
            QFile f(r.target);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(old_content);
        }
        // The listing is taken after the old file exists, so an equal listing afterwards means no
        // temporary file was left and nothing was deleted.
        const QStringList before = folder_entries(dir);
        ks::set_save_write_limit_for_testing(r.write_limit);
        std::stringstream err;
        // std::cerr is swapped for a string stream to capture the save's error message. It is
        // restored, and the limit reset, before the expectations run.
        std::streambuf* old = std::cerr.rdbuf(err.rdbuf());
        const bool saved = r.via_qt ? qt_image.save(r.target, "", -1, ks::save_libraries::FreeImage, true, true, false)
                                    : image.save(r.target, "", -1, ks::save_libraries::FreeImage, true, true, false);
        std::cerr.rdbuf(old);
        ks::set_save_write_limit_for_testing(-1);
        EXPECT_FALSE(saved);
        EXPECT_FALSE(err.str().empty()) << "a failed save says why";
        if (plain_target) {
            EXPECT_EQ(read_file(r.target), old_content);
        }
        EXPECT_EQ(folder_entries(dir), before) << "nothing left behind";
    }
    // A failed save onto a folder must not remove that folder or anything inside it.
    EXPECT_TRUE(QDir(dir + "/a_folder/inside").exists());

    // With the limit off, the same save goes through and replaces the file.
    ASSERT_TRUE(image.save(dir + "/half.png", "", -1, ks::save_libraries::FreeImage, true, true, false));
    // The file that survived every failed attempt is now replaced by a real PNG.
    EXPECT_NE(read_file(dir + "/half.png"), old_content);
}

TEST(image_save, user_original_file_survives_and_saving_twice_replaces)
{
    const QString dir = test_support::scratch_dir("image_save_original");
    const QString path = dir + "/photo.jpg";
    {
        // A pre-existing photo.jpg_original belongs to the user and must survive both saves, even
        // though its name matches exiftool's backup naming.
        QFile f(path + "_original");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep me");
    }
    fi_image image = source_image();
    ASSERT_TRUE(image.save(path, "", 95, ks::save_libraries::FreeImage, true, true, false));
    const QByteArray first = read_file(path);
    // Flipping the first byte makes the second save differ in pixels as well as in quality, 95
    // then 50.
    image.impl.data_row(0)[0] ^= 0xFF;
    ASSERT_TRUE(image.save(path, "", 50, ks::save_libraries::FreeImage, true, true, false));
    EXPECT_NE(read_file(path), first);
    EXPECT_EQ(read_file(path + "_original"), "keep me");
    // A default-constructed image has no pixels. Saving it must fail without creating the file.
    EXPECT_FALSE(fi_image().save(dir + "/empty.png", "", -1, ks::save_libraries::FreeImage, true, true, false));
    EXPECT_FALSE(QFile::exists(dir + "/empty.png"));
}

TEST(image_save, flags_and_formats)
{
    struct row {
        int format, quality, flags;
    };
    // JPEG quality -1 and 150 give the same word, 0 gives 0x8000 alone, and 95 is ORed into the
    // low bits. PNG 95 and 120 both give 9. The TIFF and BMP values show the quality having no
    // effect there.
    const row rows[] = {{FIF_JPEG, -1, 0x8064}, {FIF_JPEG, 0, 0x8000}, {FIF_JPEG, 150, 0x8064}, {FIF_JPEG, 95, 0x8000 | 95},
                        {FIF_PNG, -1, 1}, {FIF_PNG, 5, 0x100}, {FIF_PNG, 95, 9}, {FIF_PNG, 120, 9}, {FIF_TIFF, 7, 0x4000}, {FIF_BMP, 50, 0}};
    for (const row& r : rows)
        EXPECT_EQ(ks::freeimage_save_flags(r.format, r.quality), r.flags) << r.format << " " << r.quality;

    const QString dir = test_support::scratch_dir("image_save_formats");
    const fi_image image = source_image();
    // "jpg" selects JPEG whatever the name; "PNG" selects PNG.
    ASSERT_TRUE(image.save(dir + "/named.png", "jpg", -1, ks::save_libraries::FreeImage, false, false, true));
    EXPECT_TRUE(read_file(dir + "/named.png").startsWith("\xFF\xD8"));
    ASSERT_TRUE(image.save(dir + "/named.jpg", "PNG", -1, ks::save_libraries::FreeImage, false, false, true));
    EXPECT_TRUE(read_file(dir + "/named.jpg").startsWith("\x89PNG"));
    // fpng always writes a PNG.
    ASSERT_TRUE(image.save(dir + "/fast.jpg", "", -1, ks::save_libraries::Fpng, false, false, true));
    EXPECT_TRUE(read_file(dir + "/fast.jpg").startsWith("\x89PNG"));
    const QImage fast(dir + "/fast.jpg", "PNG");
    ASSERT_FALSE(fast.isNull());
    // On a little-endian machine the source pixel at x = 3, y = 2 holds bytes 45, 40, 225, 255,
    // which read as the word 0xFFE1282D. QImage must return that word. Alpha is forced to 0xFF in
    // the expected value.
    EXPECT_EQ(fast.pixel(3, 2), 0xFF000000u | reinterpret_cast<const uint32_t*>(image.impl.data_row(2))[3]);
}

TEST(image_save, plain_images_through_qt)
{
    const QString dir = test_support::scratch_dir("image_save_plain");
    // The 3-channel bytes are stored as red, green, blue, so the first pixel must read back as
    // qRgb(10, 20, 30).
    ks::image_unified<ks::image_simple<3, unsigned char>> rgb(2, 1);
    const unsigned char bytes[] = {10, 20, 30, 40, 50, 60};
    std::memcpy(rgb.impl.data(), bytes, 6);
    ASSERT_TRUE(rgb.save(dir + "/rgb.png", "", -1, ks::save_libraries::FreeImage, true, true, false));
    const QImage read(dir + "/rgb.png");
    EXPECT_EQ(read.pixel(0, 0), qRgb(10, 20, 30));
    EXPECT_EQ(read.pixel(1, 0), qRgb(40, 50, 60));

    ks::image_unified<ks::image_simple<1, unsigned char>> grey(3, 1);
    std::memset(grey.impl.data(), 77, 3);
    ASSERT_TRUE(grey.save(dir + "/grey.png", "", -1, ks::save_libraries::FreeImage, true, true, false));
    const QImage grey_read(dir + "/grey.png");
    // A one-channel image may be saved as palette or greyscale PNG, so either Qt format is
    // accepted.
    EXPECT_TRUE(grey_read.format() == QImage::Format_Indexed8 || grey_read.format() == QImage::Format_Grayscale8);
    EXPECT_EQ(grey_read.pixel(2, 0), qRgb(77, 77, 77));
    // An image with no tags at all still gets an Orientation tag of "Horizontal (normal)".
    EXPECT_EQ(ks::exiftool::read_tags(dir + "/grey.png").at("Orientation"), "Horizontal (normal)");
}
