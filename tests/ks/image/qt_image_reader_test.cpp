/*
 * Tests reading pictures through ks::read_qimage and through image_unified<image_crossbreed> built
 * from a path. The first test saves JPEG and PNG files in a scratch folder and passes a
 * needed_size callback that records the size it is offered. It then checks the decoded size, an
 * empty reason, and that the reduced picture matches the full one sampled at area centres. The
 * second test writes turned photos and scans, a PNG, and files stating huge sizes, then checks
 * size, format flags, tags and where the red half ends up. It also checks that refusals are fast,
 * stay under a memory bound, and give the loader's own message.
 */
#include "ks/image/exiftool_worker.h"
#include "ks/image/image_unified.h"
#include "ks/image/qt_image_reader.h"
#include "support/claimed_size_fixtures.h"
#include "support/test_support.h"

#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

namespace {

// Smooth in both directions, so a decoder's reduction and a sample of the whole picture agree.
QImage gradient(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            row[x] = qRgb(20 + 200 * x / width, 230 - 180 * y / height, 60 + 100 * (x + y) / (width + height));
    }
    return image;
}

int channel_difference(QRgb a, QRgb b)
{
    // Largest gap among the three colour channels; alpha is ignored.
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

// Left half red, right half blue: a turn shows where the red half went.
QImage halves(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    // The whole picture is filled blue first, and then the columns below width / 2 are painted
    // red, which is 0 to 15 at width 32.
    image.fill(QColor(0, 0, 230));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width / 2; ++x)
            image.setPixel(x, y, qRgb(230, 0, 0));
    return image;
}

} // namespace

TEST(qt_image_reader, jpeg_reduced_inside_the_decoder_to_the_smallest_size_that_covers_the_need)
{
    const QString dir = test_support::scratch_dir("qt_image_reader");
    const QImage whole = gradient(1000, 600);
    ASSERT_TRUE(whole.save(dir + "/wide.jpg", "JPEG", 95));
    ASSERT_TRUE(gradient(1001, 601).save(dir + "/odd.jpg", "JPEG", 95));
    ASSERT_TRUE(whole.save(dir + "/wide.png"));
    // The reference is the JPEG decoded at full size, so a reduced decode is compared against the
    // same lossy data, not against the pixels before compression.
    const QImage reference = QImage(dir + "/wide.jpg");
    ASSERT_EQ(reference.size(), QSize(1000, 600));

    // stated is the size the callback must be offered, and decoded is the size that must come
    // back. For example, a need of 200 x 100 from 1000 x 600 rules out 1/8 (125 x 75) and takes
    // 1/4 (250 x 150). A need of 600 x 301 fails even at 1/2 (500 x 300), so the whole picture is
    // decoded.
    struct {
        const char* name;
        const char* file;
        QSize needed; // invalid: no need given
        QSize stated, decoded;
    } const cases[] = {
        {"1/8 covers the need", "wide.jpg", QSize(100, 60), QSize(1000, 600), QSize(125, 75)},
        {"1/4 is the smallest that covers it", "wide.jpg", QSize(200, 100), QSize(1000, 600), QSize(250, 150)},
        {"1/2 is the smallest that covers it", "wide.jpg", QSize(400, 300), QSize(1000, 600), QSize(500, 300)},
        {"the whole picture when 1/2 falls short", "wide.jpg", QSize(600, 301), QSize(1000, 600), QSize(1000, 600)},
        {"odd sizes round down", "odd.jpg", QSize(100, 60), QSize(1001, 601), QSize(125, 75)},
        {"no need given", "wide.jpg", QSize(), QSize(1000, 600), QSize(1000, 600)},
        {"only JPEGs are reduced", "wide.png", QSize(100, 60), QSize(1000, 600), QSize(1000, 600)},
    };
    for (const auto& c : cases) {
        QSize asked_with;
        ks::needed_size needed;
        if (c.needed.isValid()) {
            // The callback is assigned only when a need is given, so the "no need given" case
            // passes an empty needed_size.
            needed = [&](const QSize& stated) {
                asked_with = stated;
                return c.needed;
            };
        }
        // The reason starts non-empty, so the check that it is empty afterwards shows that
        // read_qimage cleared it.
        QString reason = "unchanged";
        const QImage image = ks::read_qimage(dir + "/" + c.file, needed, &reason);
        ASSERT_EQ(image.size(), c.decoded) << c.name;
        EXPECT_TRUE(reason.isEmpty()) << c.name;
        if (c.needed.isValid()) {
            EXPECT_EQ(asked_with, c.stated) << c.name;
        }
        // The reduced picture is the whole one, smaller: each pixel close to the middle of the
        // area it stands for.
        if (c.stated == QSize(1000, 600)) {
            int worst = 0;
            for (int y = 0; y < image.height(); y += 7)
                for (int x = 0; x < image.width(); x += 7) {
                    // Source point at the middle of the area that output pixel x stands for. For x
                    // = 0 at width 125, 1 * 1000 / 250 = 4, the middle of source columns 0 to 7.
                    const int fx = (2 * x + 1) * 1000 / (2 * image.width()), fy = (2 * y + 1) * 600 / (2 * image.height());
                    worst = std::max(worst, channel_difference(image.pixel(x, y), reference.pixel(fx, fy)));
                }
            EXPECT_LE(worst, 6) << c.name;
        }
    }
}

TEST(image_crossbreed, constructed_from_a_path_sets_the_flags_and_loads)
{
    const QString dir = test_support::scratch_dir("crossbreed_from_path");
    // Both carry "Rotate 90 CW": the JPEG is turned by a full load, the TIFF never.
    ASSERT_TRUE(halves(32, 16).save(dir + "/photo.JPG", "JPEG", 95));
    ASSERT_TRUE(halves(32, 16).save(dir + "/scan.tiff"));
    for (const char* name : {"photo.JPG", "scan.tiff"})
        ASSERT_TRUE(ks::exiftool::write_tags(dir + "/" + name, {{"Orientation#", "6"}})) << name;
    // The copy gives the same scan a .tif suffix, so both TIFF suffixes are checked.
    ASSERT_TRUE(QFile::copy(dir + "/scan.tiff", dir + "/scan.tif"));
    ASSERT_TRUE(halves(32, 16).save(dir + "/picture.png"));
    // These files state sizes far past what loading accepts. The cases below require them to be
    // refused quickly and without allocating their pixels.
    ASSERT_TRUE(test_support::write_file(dir + "/huge.jpeg", test_support::jpeg_stating(65500, 65500)));
    ASSERT_TRUE(test_support::write_file(dir + "/huge.png", test_support::png_stating(100000, 100000)));
    ASSERT_TRUE(test_support::write_file(dir + "/huge.tif", test_support::tiff_stating(100000, 100000)));

    // Where the red half must be found. A quarter turn clockwise moves the left half to the top;
    // none means the pixels are not checked.
    enum turn { none, red_on_top, red_on_left };
    const QSize nothing(0, 0);
    struct {
        const char* name;
        QString path;
        // plain is the constructor's second argument. Per the cases, a plain load reads pixels
        // without tags and without turning.
        bool plain;
        QSize size;
        bool is_jpeg, is_tiff, tags;
        turn red;
    } const cases[] = {
        {"JPEG, upper-case suffix, full load turns it", dir + "/photo.JPG", false, QSize(16, 32), true, false, true, red_on_top},
        {"JPEG, plain: pixels only", dir + "/photo.JPG", true, QSize(32, 16), true, false, false, red_on_left},
        {"TIFF, full load leaves it unturned", dir + "/scan.tiff", false, QSize(32, 16), false, true, true, red_on_left},
        {"TIFF, .tif, plain", dir + "/scan.tif", true, QSize(32, 16), false, true, false, red_on_left},
        {"PNG, full", dir + "/picture.png", false, QSize(32, 16), false, false, true, red_on_left},
        {"resource path: pixels only", ":/images/no_preview.png", false, QSize(112, 80), false, false, false, none},
        {"JPEG stating 65500 x 65500, plain", dir + "/huge.jpeg", true, nothing, true, false, false, none},
        {"JPEG stating 65500 x 65500, full", dir + "/huge.jpeg", false, nothing, true, false, false, none},
        {"PNG stating 100000 x 100000", dir + "/huge.png", true, nothing, false, false, false, none},
        {"TIFF stating 100000 x 100000", dir + "/huge.tif", true, nothing, false, true, false, none},
        {"missing file", dir + "/missing.jpg", true, nothing, true, false, false, none},
    };
    for (const auto& c : cases) {
        // Each case gets its own watch, so growth covers only that one load.
        const test_support::peak_memory_watch memory;
        ASSERT_TRUE(memory.started);
        const auto start = std::chrono::steady_clock::now();
        const ks::image_unified<ks::image_crossbreed> image(c.path, c.plain, false, true);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_EQ(QSize(image.width(), image.height()), c.size) << c.name;
        EXPECT_EQ(image.is_jpeg, c.is_jpeg) << c.name;
        EXPECT_EQ(image.is_tiff, c.is_tiff) << c.name;
        EXPECT_FALSE(image.is_camera_raw) << c.name;
        // A full load reads the tags and always has an Orientation entry; a plain one reads none.
        EXPECT_EQ(image.tags.count("Orientation") == 1, c.tags) << c.name;
        // A refused or failed load leaves a null QImage. It must finish within a second and grow
        // peak memory by less than 256 MiB (256 << 20 bytes), which is far below the stated pixel
        // counts.
        if (c.size == nothing) {
            EXPECT_TRUE(image.impl.isNull()) << c.name;
            EXPECT_LT(seconds, 1.0) << c.name;
            EXPECT_LT(memory.growth(), uint64_t(256) << 20) << c.name;
            continue;
        }
        EXPECT_EQ(image.impl.format(), QImage::Format_ARGB32) << c.name;
        if (c.red != none) {
            // For red_on_top the sample is the middle column near the top; otherwise it is column
            // 2 at half height. After the turn, 32 x 16 becomes 16 x 32 with red in the upper
            // half.
            const QColor first = image.impl.pixelColor(c.red == red_on_top ? image.width() / 2 : 2, c.red == red_on_top ? 2 : image.height() / 2);
            EXPECT_GT(first.red(), 180) << c.name;
            EXPECT_LT(first.blue(), 60) << c.name;
        }
    }

    // The reason a load gives for a header stating too much is the loader's own.
    struct {
        const char* file;
        const char* stated;
    } const refusals[] = {{"huge.jpeg", "65500 x 65500"}, {"huge.png", "100000 x 100000"}, {"huge.tif", "100000 x 100000"}};
    for (const auto& r : refusals) {
        ks::image_unified<ks::image_crossbreed> image;
        QString error;
        // Here load takes the same flags as the plain cases above and reports its reason through
        // the last argument.
        EXPECT_FALSE(image.load(dir + "/" + r.file, true, false, true, &error)) << r.file;
        EXPECT_TRUE(error.contains(QString("The image has %1 pixels").arg(r.stated))) << error.toStdString();
        EXPECT_TRUE(error.contains("more than the 4096 MiB loading accepts")) << error.toStdString();
    }
    QString error;
    ks::image_unified<ks::image_crossbreed> image;
    // A missing file also fails, and it still gives a reason.
    EXPECT_FALSE(image.load(dir + "/missing.jpg", true, false, true, &error));
    EXPECT_FALSE(error.isEmpty());
}
