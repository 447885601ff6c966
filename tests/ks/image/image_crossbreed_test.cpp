/*
 * Exercises image_crossbreed, the QImage-backed image, and its neighbours: the out-of-memory
 * message box for oversized images and its absence for empty ones, edge-clamped pixel reads,
 * colour tinting, file loading through Qt into plain and QImage-backed images, and shared_qimage
 * construction. message_box_watch closes any modal box from a 20 ms timer. The timer keeps firing
 * inside the box's own event loop, so no test blocks and each can count the boxes shown.
 */
#include "ks/image/image_unified.h"

#include "support/test_support.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using cb_image = ks::image_unified<ks::image_crossbreed>;

// Closes the next modal message box and keeps what it said.
struct message_box_watch {
    QString title, text;
    int seen = 0;
    QTimer timer;
    // The lambda captures this, so the watch must stay where it was built; done ends the modal
    // loop the constructor under test is waiting in.
    message_box_watch()
    {
        timer.setInterval(20);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                title = box->windowTitle();
                text = box->text();
                ++seen;
                box->done(QMessageBox::Ok);
            }
        });
        timer.start();
    }
};

TEST(image_crossbreed, out_of_memory_message_names_the_requested_size)
{
    message_box_watch watch;
    // Rows longer than Qt 5 accepts: the QImage stays null without trying to allocate.
    ks::image_crossbreed img(70000000, 3, ks::pixel_argb(0xffffffffu));
    EXPECT_TRUE(img.isNull());
    EXPECT_EQ(watch.seen, 1);
    EXPECT_EQ(watch.title, "Out Of Memory while creating an image.");
    // The message ends with the requested width and height.
    EXPECT_EQ(watch.text, "There seems to be not enough usable memory.\nYou can work with smaller images or use a 64-bit version of this program to avoid this problem. 70000000 3");

    // The unfilled constructor takes the same path and shows a second box.
    cb_image unfilled(70000000, 3, false);
    EXPECT_TRUE(unfilled.impl.isNull());
    EXPECT_EQ(watch.seen, 2);
}

TEST(image_crossbreed, empty_and_null_images_show_no_message)
{
    message_box_watch watch;
    ks::image_crossbreed flat(0, 5, ks::pixel_argb());
    EXPECT_TRUE(flat.isNull());
    ks::image_crossbreed target(2, 2, ks::pixel_argb());
    target = QImage();
    EXPECT_TRUE(target.isNull());
    // Lets the timer run so that a queued box would be seen.
    QApplication::processEvents();
    EXPECT_EQ(watch.seen, 0);
}

TEST(image_crossbreed, get_clamps_to_the_edges)
{
    ks::image_crossbreed img(3, 2, ks::pixel_argb(0xff000000u));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            img.setPixel(x, y, 0xff000000u | uint32_t(y * 16 + x));
    const struct {
        int x, y;
        uint32_t expected;
    } rows[] = { { -4, 7, 0xff000010u }, { 3, 0, 0xff000002u }, { 1, 1, 0xff000011u } };
    // (-4, 7) clamps to (0, 1), and (3, 0) to (2, 0).
    for (const auto& r : rows)
        EXPECT_EQ(uint32_t(img.get(r.x, r.y)), r.expected) << r.x << "," << r.y;
}

TEST(image_crossbreed, tint_multiplies_each_channel_by_its_own)
{
    QImage white(2, 2, QImage::Format_RGB32);
    white.fill(Qt::white);
    const struct {
        QColor colour;
        QRgb expected;
    } rows[] = {
        { QColor(146, 152, 148, 255), qRgba(146, 152, 148, 255) },
        { QColor(255, 255, 255, 255), qRgba(255, 255, 255, 255) },
        { QColor(255, 255, 255, 0), qRgba(255, 255, 255, 0) },
        { QColor(128, 0, 255, 255), qRgba(128, 0, 255, 255) },
    };
    for (const auto& r : rows) {
        QImage tinted = white * r.colour;
        EXPECT_EQ(tinted.format(), QImage::Format_ARGB32);
        EXPECT_EQ(tinted.pixel(1, 1), r.expected) << r.colour.name().toStdString();
    }
    QImage mid(1, 1, QImage::Format_ARGB32);
    mid.setPixel(0, 0, qRgba(201, 101, 3, 255));
    // Each channel is scaled by colour / 255: 201 * 127 / 255 is about 100.1, giving 100, and 3 *
    // 85 / 255 gives 1.
    EXPECT_EQ((mid * QColor(127, 255, 85, 255)).pixel(0, 0), qRgba(100, 101, 1, 255));
}

TEST(image_files, plain_and_qimage_backed_images_read_files_through_qt)
{
    const QString dir = test_support::scratch_dir("crossbreed_files");
    QImage source(2, 1, QImage::Format_ARGB32);
    source.setPixel(0, 0, qRgba(0, 1, 1, 255)); // red 0, green 1, blue 1
    source.setPixel(1, 0, qRgba(255, 255, 255, 128));
    ASSERT_TRUE(source.save(dir + "/two.png"));
    // Leading spaces and a trailing space and tab around the path must be trimmed before the file
    // is opened.
    const QString padded = "  " + dir + "/two.png \t";

    // One channel takes the grey value: 0 for the first pixel and 255 for the white one.
    ks::image_simple<1, unsigned char> grey(padded, false, {});
    ASSERT_EQ(grey.count(), 2);
    EXPECT_EQ(grey.get(0, 0)[0], 0);
    EXPECT_EQ(grey.get(1, 0)[0], 255);
    ks::image_simple<3, unsigned char> rgb(padded, false, {});
    EXPECT_EQ(rgb.get(0, 0), (ks::pixel<3, unsigned char> { { 0, 1, 1 } }));
    ks::image_simple<4, unsigned char> bgra(padded, false, {});
    EXPECT_EQ(bgra.get(1, 0), (ks::pixel<4, unsigned char> { { 255, 255, 255, 128 } }));

    ks::image_crossbreed q(dir + "/two.png", false, {});
    EXPECT_EQ(q.format(), QImage::Format_ARGB32);
    EXPECT_EQ(q.pixel(1, 0), qRgba(255, 255, 255, 128));

    // A missing file leaves an empty image with no pixel buffer instead of failing loudly.
    ks::image_simple<4, unsigned char> missing(dir + "/none.png", false, {});
    EXPECT_EQ(missing.width(), 0);
    EXPECT_EQ(missing.data(), nullptr);
    EXPECT_TRUE(ks::image_crossbreed(dir + "/none.png", false, {}).isNull());
}

TEST(shared_qimage, starts_transparent_and_converts)
{
    message_box_watch watch;
    ks::shared_qimage blank(QSize(3, 2), QImage::Format_ARGB32);
    EXPECT_EQ(blank.image().pixel(2, 1), 0u);
    ks::shared_qimage none(QSize(0, 0), QImage::Format_ARGB32);
    EXPECT_TRUE(none.image().isNull());
    EXPECT_EQ(blank.converted(QImage::Format_RGB888).image().format(), QImage::Format_RGB888);
    EXPECT_TRUE(ks::shared_qimage().image().isNull());
    QApplication::processEvents();
    EXPECT_EQ(watch.seen, 0);
}

} // namespace
