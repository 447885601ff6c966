/*
 * Tests the thumbnail strip's parts: preview_size, make_preview run on a worker thread,
 * no_preview_image, fold from angle_fold, and append_folder_images' listing and order. Helpers
 * write the fixture files: plain pictures, a PNG whose header alone claims a huge size, and a
 * smooth JPEG for which a reduced decode and a full decode should agree. full_decode_preview
 * rebuilds the preview by decoding the whole file and then scaling, and largest_difference
 * compares the two pixel by pixel. Memory and time are measured around each make_preview call.
 */
#include "angle_fold.h"
#include "folder_images.h"
#include "ks/image/exiftool_worker.h"
#include "ks/image/image_unified.h"
#include "support/claimed_size_fixtures.h"
#include "support/test_support.h"
#include "support/tiff_fixtures.h"
#include "thumbnail_preview.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLocale>
#include <QtEndian>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

namespace {

void write_bytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // ASSERT in a void helper returns from the helper only; the calling test goes on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

void write_image(const QString& path, int width, int height, QColor colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    ASSERT_TRUE(image.save(path)) << path.toStdString();
}

uint32_t crc32_of(const QByteArray& bytes)
{
    // The bitwise, reflected CRC-32 that PNG chunks carry. The mask 0u - (crc & 1u) is all ones
    // when the low bit is set and zero otherwise.
    uint32_t crc = 0xFFFFFFFFu;
    for (char c : bytes) {
        crc ^= uint8_t(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A PNG whose header promises a picture too big to hold in memory; no pixel data follows.
QByteArray oversized_png()
{
    QByteArray ihdr("IHDR");
    char fields[13] = {};
    // 40000 by 40000 RGBA at 8 bits per channel would need 6.4e9 bytes.
    qToBigEndian<quint32>(40000, fields);
    qToBigEndian<quint32>(40000, fields + 4);
    fields[8] = 8; // bit depth
    fields[9] = 6; // RGBA
    // The three zero bytes left over set compression, filter and interlace to 0.
    ihdr.append(fields, 13);
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    char word[4];
    qToBigEndian<quint32>(13, word);
    png.append(word, 4);
    png.append(ihdr);
    // The CRC covers the chunk type and its data but not the length word, as PNG requires. No
    // further chunks follow, so there is no pixel data to read.
    qToBigEndian<quint32>(crc32_of(ihdr), word);
    png.append(word, 4);
    return png;
}

// The preview as the strip made it before: the whole picture decoded, then scaled_fast.
QImage full_decode_preview(const QString& path)
{
    ks::image_unified<ks::image_crossbreed> full;
    // Decodes every pixel, then scales with scaled_fast. The ordinary-file test compares
    // make_preview against this.
    full.impl = QImage(path).convertToFormat(QImage::Format_ARGB32);
    if (full.empty())
        return QImage();
    const QSize size = preview_size(full.width(), full.height());
    return full.scaled_fast(size.width(), size.height()).impl;
}

// The largest difference of any channel of any pixel; -1 when the sizes differ.
int largest_difference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return -1;
    // Any channel of any pixel counts, alpha included.
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q)),
                              std::abs(qAlpha(p) - qAlpha(q))});
        }
    return worst;
}

// Smooth everywhere, so sampling the whole picture and the decoder's reduction of it agree.
bool write_smooth_jpeg(const QString& path, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            row[x] = qRgb(30 + 190 * x / width, 220 - 170 * y / height, 70 + 120 * (x + y) / (width + height));
    }
    return image.save(path, "JPEG", 90);
}

struct default_locale {
    explicit default_locale(const QLocale& locale) { QLocale::setDefault(locale); }
    ~default_locale() { QLocale::setDefault(previous); }
    // Default-constructed before the constructor body runs, so it holds the default locale that
    // was in place before.
    QLocale previous;
};

std::vector<QString> names_of(const std::vector<QString>& paths)
{
    std::vector<QString> names;
    for (const QString& path : paths)
        names.push_back(path.mid(path.lastIndexOf('/') + 1));
    return names;
}

} // namespace

TEST(angle_fold, deviation_from_the_nearest_right_angle)
{
    struct {
        float in, out;
    } const cases[] = {
        {45.0f, 45.0f}, {315.0f, 45.0f}, {44.99f, -44.99f}, {-44.99f, 44.99f}, {720.5f, -0.5f},
        {0.0f, 0.0f},   {90.0f, 0.0f},   {93.0f, -3.0f},    {177.0f, 3.0f},    {-90.0f, 0.0f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(fold(c.in), c.out, 1e-3f) << c.in;
}

TEST(thumbnail_preview, preview_sizes)
{
    struct {
        int w, h, pw, ph;
    } const cases[] = {
        {3000, 2000, 224, 149}, {2000, 2000, 160, 160}, {1400, 1000, 224, 160},
        {1000, 3000, 53, 160},  {100000, 10, 224, 1},   {1, 100000, 1, 160},
    };
    for (const auto& c : cases)
        EXPECT_EQ(preview_size(c.w, c.h), QSize(c.pw, c.ph)) << c.w << "x" << c.h;
}

TEST(thumbnail_preview, decoded_and_scaled_or_no_preview_on_a_worker_thread)
{
    const QString dir = test_support::scratch_dir("previews");
    write_image(dir + "/wide.png", 300, 200, QColor(200, 30, 40));
    write_image(dir + "/tall.jpg", 100, 300, QColor(20, 200, 40));
    write_bytes(dir + "/corrupt.png", QByteArray("\x89PNG\r\n\x1a\nthis is no picture", 26));
    write_bytes(dir + "/oversized.png", oversized_png());

    const QImage& none = no_preview_image();
    ASSERT_EQ(none.size(), QSize(112, 80));

    struct {
        const char* name;
        QSize size;
        QColor centre; // invalid: the no-preview picture
    } const cases[] = {
        {"wide.png", QSize(224, 149), QColor(200, 30, 40)},
        {"tall.jpg", QSize(53, 160), QColor(20, 200, 40)},
        {"corrupt.png", QSize(112, 80), QColor()},
        {"oversized.png", QSize(112, 80), QColor()},
        {"missing.png", QSize(112, 80), QColor()},
    };
    for (const auto& c : cases) {
        QImage preview;
        // The strip makes its previews off the GUI thread.
        std::thread worker([&] { preview = make_preview(dir + "/" + c.name); });
        worker.join();
        ASSERT_EQ(preview.size(), c.size) << c.name;
        EXPECT_EQ(preview.format(), QImage::Format_ARGB32) << c.name;
        if (!c.centre.isValid()) {
            EXPECT_EQ(preview, none) << c.name;
        } else {
            const QColor centre = preview.pixelColor(c.size.width() / 2, c.size.height() / 2);
            // A tolerance of 3 levels allows for JPEG loss and scaling.
            EXPECT_NEAR(centre.red(), c.centre.red(), 3) << c.name;
            EXPECT_NEAR(centre.green(), c.centre.green(), 3) << c.name;
            EXPECT_NEAR(centre.blue(), c.centre.blue(), 3) << c.name;
        }
    }
}

TEST(folder_images, image_files_in_natural_order_under_c_and_english)
{
    const QString dir = test_support::scratch_dir("folder_images");
    // Only picture extensions are listed, in any case, as b.TIF and x.NEF show. A text file, a
    // double extension, a name without extension, a hidden file and a folder named like a picture
    // stay out.
    for (const char* name : {"a10.jpg", "a2.jpg", "A1.png", "b.TIF", "x.NEF", "notes.txt", "archive.tar.gz", "noext",
                             ".hidden.png", "img01.png", "img1.png"})
        write_bytes(dir + "/" + name, "x");
    QDir(dir).mkdir("folder.png");

    // Natural order: A1 and a2 sort together regardless of case, a2 comes before a10 by value, and
    // img01 comes before img1. Both locales must give the same order.
    const std::vector<QString> expected = {"A1.png", "a2.jpg", "a10.jpg", "b.TIF", "img01.png", "img1.png", "x.NEF"};
    for (const QLocale& locale : {QLocale::c(), QLocale(QLocale::English, QLocale::UnitedStates)}) {
        default_locale scope(locale);
        std::vector<QString> paths;
        EXPECT_TRUE(append_folder_images(dir, paths));
        EXPECT_EQ(names_of(paths), expected) << locale.name().toStdString();
        // Paths come back absolute.
        EXPECT_EQ(paths.front(), QDir(dir).absoluteFilePath("A1.png"));
        // Listing the same folder again adds nothing new: every repeated path goes.
        EXPECT_TRUE(append_folder_images(dir, paths));
        EXPECT_EQ(names_of(paths), expected) << locale.name().toStdString();
        // A file that appears later takes its place in the order.
        write_bytes(dir + "/a3.jpg", "x");
        EXPECT_TRUE(append_folder_images(dir, paths));
        std::vector<QString> with_new = expected;
        // The new file is placed after a2 in order, not appended at the end.
        with_new.insert(with_new.begin() + 2, "a3.jpg");
        EXPECT_EQ(names_of(paths), with_new) << locale.name().toStdString();
        QFile::remove(dir + "/a3.jpg");
    }
}

TEST(folder_images, no_folder_lists_nothing)
{
    const QString dir = test_support::scratch_dir("folder_images_none");
    // QDir("") would be the working directory: give it a picture that must not be listed.
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir));
    write_bytes(dir + "/here.png", "x");
    struct {
        const char* name;
        QString folder;
    } const cases[] = {{"empty path", QString()}, {"missing folder", dir + "/missing"}};
    for (const auto& c : cases) {
        std::vector<QString> paths = {"/kept.png"};
        EXPECT_FALSE(append_folder_images(c.folder, paths)) << c.name;
        EXPECT_EQ(paths, std::vector<QString>{"/kept.png"}) << c.name;
    }
    QDir::setCurrent(previous);
}

TEST(thumbnail_preview, headers_stating_huge_pictures_are_never_decoded)
{
    const QString dir = test_support::scratch_dir("previews_stating_huge");
    struct {
        const char* name;
        const char* file;
        QByteArray bytes;
    } const cases[] = {
        {"JPEG stating 65500 x 65500", "huge.jpg", test_support::jpeg_stating(65500, 65500)},
        {"PNG stating 100000 x 100000", "huge.png", test_support::png_stating(100000, 100000)},
        {"TIFF stating 100000 x 100000", "huge.tif", test_support::tiff_stating(100000, 100000)},
    };
    for (const auto& c : cases) {
        const QString path = dir + "/" + c.file;
        ASSERT_TRUE(test_support::write_file(path, c.bytes)) << c.name;
        const test_support::peak_memory_watch memory;
        ASSERT_TRUE(memory.started);
        QImage preview;
        const auto start = std::chrono::steady_clock::now();
        std::thread worker([&] { preview = make_preview(path); });
        worker.join();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_EQ(preview, no_preview_image()) << c.name;
        // Under one second and 256 MiB of growth, while a full decode of any of these would need
        // gigabytes.
        EXPECT_LT(seconds, 1.0) << c.name;
        EXPECT_LT(memory.growth(), uint64_t(256) << 20) << c.name;
    }
}

TEST(thumbnail_preview, ordinary_files_look_as_a_full_decode_made_them)
{
    const QString dir = test_support::scratch_dir("previews_ordinary");
    ASSERT_TRUE(write_smooth_jpeg(dir + "/24mp.jpg", 6000, 4000));
    ASSERT_TRUE(write_smooth_jpeg(dir + "/odd.jpg", 4001, 2999));
    // The preview shows what the file stores, as it always has: the decoder does not turn it.
    ASSERT_TRUE(write_smooth_jpeg(dir + "/turned.jpg", 3000, 2000));
    // The Orientation tag asks for a turn, yet the preview keeps the stored 3000 by 2000 layout,
    // as the size check against preview_size below shows.
    ASSERT_TRUE(ks::exiftool::write_tags(dir + "/turned.jpg", {{"Orientation#", "6"}}));
    ASSERT_TRUE(test_support::write_tiff16(dir + "/scan.tif", 1500, 1000, test_support::make_profile(), [](int x, int y, uint16_t* rgb) {
        rgb[0] = uint16_t(8000 + 40 * x);
        rgb[1] = uint16_t(60000 - 50 * y);
        rgb[2] = uint16_t(20000 + 10 * (x + y));
    }));

    struct {
        const char* name;
        const char* file;
        QSize stated;
        // Only reduced cases get the memory check, and tolerance 6 allows for the decoder's
        // reduction differing from full scaling. The TIFF is decoded in full and must match
        // exactly.
        bool reduced; // decoded inside the decoder at a fraction of its size
        int tolerance;
    } const cases[] = {
        {"24 MP JPEG", "24mp.jpg", QSize(6000, 4000), true, 6},
        {"JPEG of odd size", "odd.jpg", QSize(4001, 2999), true, 6},
        {"JPEG with EXIF Rotate 90 CW", "turned.jpg", QSize(3000, 2000), true, 6},
        {"16-bit TIFF", "scan.tif", QSize(1500, 1000), false, 0},
    };
    for (const auto& c : cases) {
        const QString path = dir + "/" + c.file;
        const test_support::peak_memory_watch memory;
        ASSERT_TRUE(memory.started);
        QImage preview;
        std::thread worker([&] { preview = make_preview(path); });
        worker.join();
        const uint64_t growth = memory.growth();

        const QImage before = full_decode_preview(path);
        ASSERT_EQ(before.size(), preview_size(c.stated.width(), c.stated.height())) << c.name;
        ASSERT_EQ(preview.size(), before.size()) << c.name;
        EXPECT_EQ(preview.format(), QImage::Format_ARGB32) << c.name;
        EXPECT_LE(largest_difference(preview, before), c.tolerance) << c.name;
        // Never a full-size copy: that alone would be width x height x 4 bytes.
        const uint64_t full_copy = uint64_t(c.stated.width()) * uint64_t(c.stated.height()) * 4;
        if (c.reduced) {
            EXPECT_LT(growth, full_copy / 4) << c.name << ": " << (growth >> 20) << " MiB";
        }
    }
}
