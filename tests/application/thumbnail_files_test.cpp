#include "angle_fold.h"
#include "folder_images.h"
#include "support/test_support.h"
#include "thumbnail_preview.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLocale>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

namespace {

void write_bytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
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
    qToBigEndian<quint32>(40000, fields);
    qToBigEndian<quint32>(40000, fields + 4);
    fields[8] = 8; // bit depth
    fields[9] = 6; // RGBA
    ihdr.append(fields, 13);
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    char word[4];
    qToBigEndian<quint32>(13, word);
    png.append(word, 4);
    png.append(ihdr);
    qToBigEndian<quint32>(crc32_of(ihdr), word);
    png.append(word, 4);
    return png;
}

struct default_locale {
    explicit default_locale(const QLocale& locale) { QLocale::setDefault(locale); }
    ~default_locale() { QLocale::setDefault(previous); }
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
            EXPECT_NEAR(centre.red(), c.centre.red(), 3) << c.name;
            EXPECT_NEAR(centre.green(), c.centre.green(), 3) << c.name;
            EXPECT_NEAR(centre.blue(), c.centre.blue(), 3) << c.name;
        }
    }
}

TEST(folder_images, image_files_in_natural_order_under_c_and_english)
{
    const QString dir = test_support::scratch_dir("folder_images");
    for (const char* name : {"a10.jpg", "a2.jpg", "A1.png", "b.TIF", "x.NEF", "notes.txt", "archive.tar.gz", "noext",
                             ".hidden.png", "img01.png", "img1.png"})
        write_bytes(dir + "/" + name, "x");
    QDir(dir).mkdir("folder.png");

    const std::vector<QString> expected = {"A1.png", "a2.jpg", "a10.jpg", "b.TIF", "img01.png", "img1.png", "x.NEF"};
    for (const QLocale& locale : {QLocale::c(), QLocale(QLocale::English, QLocale::UnitedStates)}) {
        default_locale scope(locale);
        std::vector<QString> paths;
        EXPECT_TRUE(append_folder_images(dir, paths));
        EXPECT_EQ(names_of(paths), expected) << locale.name().toStdString();
        EXPECT_EQ(paths.front(), QDir(dir).absoluteFilePath("A1.png"));
        // Listing the same folder again adds nothing new: every repeated path goes.
        EXPECT_TRUE(append_folder_images(dir, paths));
        EXPECT_EQ(names_of(paths), expected) << locale.name().toStdString();
        // A file that appears later takes its place in the order.
        write_bytes(dir + "/a3.jpg", "x");
        EXPECT_TRUE(append_folder_images(dir, paths));
        std::vector<QString> with_new = expected;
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
