/*
 * Tests that an image area loads from files, QImage and FreeImage sources, the clipboard, drops
 * and file-open events, and that it walks the current folder with wrap-around. It also checks that
 * each failed load sends signal_image_load_failed with a sentence naming the file and leaves the
 * area as it was, and that the eye button switches the shown image between original and modified.
 * The fixture builds one area, spies on its load and failure signals and writes PNG files into a
 * scratch folder. Each test then drives the area and reads back image_original, image_source, the
 * spy counts or the pointer the scene item draws from.
 */
#include "widget_test_support.h"

#include "ks/widgets/button_dark.h"
#include "ks/widgets/graphics_view.h"
#include "ks/widgets/scene_image.h"
#include "ks/widgets/view_widget.h"
#include "ks/widgets/widget_image_area.h"

#include <FreeImage.h>

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileOpenEvent>
#include <QMimeData>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

using namespace widget_test;

namespace {

// Sets each pixel from its own coordinates, so two images compare equal only when every pixel
// arrived in place; for example pixel (2,3) gets red 18, green 39 and blue 25, with alpha 255 from
// qRgb.
QImage pattern(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x * 9 & 255, y * 13 & 255, (x + y) * 5 & 255));
    return image;
}

// Checks the size first, then compares pixel() values one by one, so the two images may use
// different formats as long as their ARGB values agree.
bool same_pixels(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return false;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return false;
    return true;
}

// The spies are members declared after area, so they connect once it exists and catch every signal
// from the first load on.
struct image_area : ::testing::Test {
    QString dir = test_support::scratch_dir("image_area");
    ks::widget_image_area area{nullptr, true, false, true};
    QSignalSpy loaded{&area, &ks::widget_image_area::signal_image_load};
    QSignalSpy failed{&area, &ks::widget_image_area::signal_image_load_failed};

    // Returns the pointer the scene item draws from; tests compare it with the addresses of the
    // area's images to learn which one is on screen.
    QImage* shown() const { return area.view_widget->scene_item->image; }
    // Saves into the scratch folder and returns the full path; a failed save is reported as a test
    // failure, but the path is still returned.
    QString write_png(const QString& name, const QImage& image) const
    {
        const QString path = dir + "/" + name;
        EXPECT_TRUE(image.save(path));
        return path;
    }
};

TEST_F(image_area, png_loads_once_and_the_placeholder_stands_in_transparent)
{
    // The owner writes the modified image when told of a load, as the main window does.
    QObject::connect(&area, &ks::widget_image_area::signal_image_load, [&] { area.image_display = area.image_original; });
    const QImage written = pattern(60, 40);
    const QString path = write_png("pattern.png", written);
    area.resize(300, 200);
    area.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));

    // One load sends exactly one signal_image_load carrying the path; four bytes per pixel and
    // matching pixels show the PNG arrives as 32-bit and unchanged, with no tags.
    EXPECT_TRUE(area.load_image(path));
    ASSERT_EQ(loaded.count(), 1);
    EXPECT_EQ(loaded.at(0).at(0).toString(), path);
    EXPECT_EQ(failed.count(), 0);
    EXPECT_EQ(area.image_source.bytes_per_pixel(), 4);
    EXPECT_TRUE(same_pixels(area.image_original.impl, written));
    EXPECT_TRUE(area.image_original.tags.empty());

    // With this fixture's flags the scene draws the placeholder rather than the original; it takes
    // the image's 60 by 40 size and every pixel is 0, which is transparent black.
    ASSERT_EQ(shown(), &area.image_placeholder.impl);
    EXPECT_EQ(area.image_placeholder.impl.size(), QSize(60, 40));
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x)
            ASSERT_EQ(area.image_placeholder.impl.pixel(x, y), 0u);
    save_grab(area.grab(), "image_area_placeholder");
}

TEST_F(image_area, sixteen_bit_tiff_arrives_as_its_high_bytes)
{
    FIBITMAP* b = FreeImage_AllocateT(FIT_RGB16, 5, 3);
    for (int y = 0; y < 3; ++y) {
        FIRGB16* row = reinterpret_cast<FIRGB16*>(FreeImage_GetScanLine(b, 2 - y)); // bottom-up
        for (int x = 0; x < 5; ++x)
            row[x] = FIRGB16{uint16_t(x * 12000 + 255), uint16_t(y * 20000 + 17), uint16_t(65535 - x * 300)};
    }
    const QString path = dir + "/wide.tif";
    // Saved as TIFF so that the load reads 16-bit channels.
    ASSERT_TRUE(FreeImage_Save(FIF_TIFF, b, path.toLocal8Bit().constData(), 0));
    FreeImage_Unload(b);

    // An area built with other flags; under these flags the scene item draws image_original
    // itself.
    ks::widget_image_area original_only(nullptr, false, true, true);
    ASSERT_TRUE(original_only.load_image(path));
    EXPECT_EQ(original_only.image_source.bytes_per_pixel(), 4);
    // Each channel must arrive as its high byte: at x=1, y=2 red 12255 >> 8 = 47, green 40017 >> 8
    // = 156 and blue 65235 >> 8 = 254.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            ASSERT_EQ(original_only.image_original.impl.pixel(x, y),
                      qRgb((x * 12000 + 255) >> 8, (y * 20000 + 17) >> 8, (65535 - x * 300) >> 8))
                << x << "," << y;
    EXPECT_EQ(original_only.view_widget->scene_item->image, &original_only.image_original.impl);
}

TEST_F(image_area, undecodable_input_changes_nothing_and_says_why)
{
    // A good image is loaded and shown first, so every failing case below can be checked against
    // this state; clearing the load spy makes any later load visible.
    const QImage first = pattern(30, 20);
    ASSERT_TRUE(area.load_image(write_png("first.png", first)));
    area.image_display = area.image_original;
    area.set_image(false);
    QImage* before = shown();
    loaded.clear();

    // Writes a 200 by 100 PNG, then cuts the file down to a third of its bytes so that decoding
    // fails partway.
    QFile whole(write_png("cut.png", pattern(200, 100)));
    ASSERT_TRUE(whole.open(QIODevice::ReadWrite));
    const QByteArray bytes = whole.readAll();
    whole.resize(bytes.size() / 3);
    whole.close();
    // A folder with an image extension, an empty .jpg and a text file with an unknown extension
    // each fail for a different reason.
    QDir(dir).mkdir("folder.png");
    QFile(dir + "/empty.jpg").open(QIODevice::WriteOnly);
    {
        QFile notes(dir + "/notes.xyz");
        ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
        notes.write("no picture in here");
    }

    // Every reason is a sentence of its own that names the file: the window shows it alone.
    const struct {
        const char* name;
        std::function<bool()> load;
        const char* reason_begins;
    } cases[] = {
        {"truncated_png", [&] { return area.load_image(dir + "/cut.png"); }, "cut.png is damaged or incomplete ("},
        {"folder", [&] { return area.load_image(dir + "/folder.png"); }, "folder.png is a folder"},
        {"empty_file", [&] { return area.load_image(dir + "/empty.jpg"); }, "empty.jpg is empty"},
        {"unknown_format", [&] { return area.load_image(dir + "/notes.xyz"); }, "notes.xyz is not an image format"},
        {"null_qimage", [&] { return area.load_image(QImage()); }, "The image holds no pixels"},
        {"empty_freeimage", [&] { return area.load_image(ks::image_unified<ks::image_freeimage>()); }, "The image holds no pixels"},
    };
    // Each case must return false and send exactly one non-empty failure reason with the given
    // start; the original, the source width of 30 and the shown pointer must all stay as they
    // were.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        failed.clear();
        EXPECT_FALSE(c.load());
        EXPECT_EQ(loaded.count(), 0);
        ASSERT_EQ(failed.count(), 1);
        EXPECT_FALSE(failed.at(0).at(0).toString().isEmpty());
        EXPECT_TRUE(failed.at(0).at(0).toString().startsWith(c.reason_begins)) << failed.at(0).at(0).toString().toStdString();
        EXPECT_TRUE(same_pixels(area.image_original.impl, first));
        EXPECT_EQ(area.image_source.width(), 30);
        EXPECT_EQ(shown(), before);
    }
    // The spy was cleared in each pass, so it now holds only the last case, the empty FreeImage
    // image, whose reason names no file.
    EXPECT_EQ(failed.at(0).at(0).toString(), "The image holds no pixels");

    // A path that does not exist is not a load at all.
    failed.clear();
    // A missing file and an empty path both return false without sending either signal.
    EXPECT_FALSE(area.load_image(dir + "/missing.png"));
    EXPECT_FALSE(area.load_image(QString()));
    EXPECT_EQ(failed.count(), 0);
    EXPECT_EQ(loaded.count(), 0);
}

TEST_F(image_area, previous_and_next_walk_the_folder_with_wrap)
{
    // The folder gets three images with different extensions, a text file and a symbolic link to
    // a.png; folder_files is expected to list only the three images, in name order, leaving out
    // the link.
    for (const char* name : {"a.png", "b.jpg", "c.tif"})
        write_png(name, pattern(4, 4));
    QFile(dir + "/notes.txt").open(QIODevice::WriteOnly);
    QFile::link(dir + "/a.png", dir + "/link.png");
    area.last_image_load_path = dir;
    EXPECT_EQ(area.folder_files(), (QStringList{dir + "/a.png", dir + "/b.jpg", dir + "/c.tif"}));

    // Takes the file name from the path carried by the newest load signal.
    const auto last_loaded = [&] { return QFileInfo(loaded.last().at(0).toString()).fileName(); };
    const struct {
        const char* name;
        const char* current;
        bool next;
        const char* expected; // nullptr: nothing loads
    } cases[] = {
        {"previous_wraps_to_the_end", "a.png", false, "c.tif"},
        {"previous", "c.tif", false, "b.jpg"},
        {"next", "a.png", true, "b.jpg"},
        {"next_wraps_to_the_start", "c.tif", true, "a.png"},
        {"previous_of_an_unknown_file", "gone.png", false, nullptr},
        {"next_of_an_unknown_file", "gone.png", true, "a.png"},
    };
    // current_file sets where each step starts; a name not in the folder loads nothing backward
    // but the first file forward.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        loaded.clear();
        area.current_file = c.current;
        c.next ? area.load_next() : area.load_previous();
        if (!c.expected) {
            EXPECT_EQ(loaded.count(), 0);
            continue;
        }
        ASSERT_EQ(loaded.count(), 1);
        EXPECT_EQ(last_loaded(), c.expected);
    }
}

TEST_F(image_area, dialog_paste_drop_and_open_events_load)
{
    const QString a = write_png("a.png", pattern(8, 6));
    const QString b = write_png("b.png", pattern(9, 7));
    QDir(dir).mkdir("sub");

    QString asked_start, asked_filter;
    // Replaces the file dialog with a function that records the start path and filter it gets and
    // answers a.png, so load_image() with no arguments runs without a real dialog.
    area.open_file_dialog = [&](QWidget*, const QString&, const QString& start, const QString& filter) {
        asked_start = start;
        asked_filter = filter;
        return a;
    };
    area.load_image();
    // The start path ends in a dummy file name; the filter lists the patterns from file_patterns,
    // 48 in all, starting with png and ending with xpm.
    EXPECT_TRUE(asked_start.endsWith("/dummy.file"));
    EXPECT_TRUE(asked_filter.startsWith("All Supported Image Files (*.png *.jpg *.jpeg *.jif "));
    EXPECT_TRUE(asked_filter.endsWith("*.webp *.xbm *.xpm)"));
    EXPECT_EQ(ks::widget_image_area::file_patterns().size(), 48);
    // A load through the dialog stores the folder in last_image_load_path and in QSettings, and
    // stores only the file name in current_file.
    EXPECT_EQ(area.last_image_load_path, dir);
    EXPECT_EQ(area.current_file, "a.png");
    EXPECT_EQ(QSettings().value("last_image_load_path").toString(), dir);
    ASSERT_EQ(loaded.count(), 1);

    // Pasted image data: loaded without a file name.
    QApplication::clipboard()->setImage(pattern(5, 5));
    // Image data from the clipboard loads with an empty path and clears current_file.
    area.paste_from_clipboard();
    ASSERT_EQ(loaded.count(), 2);
    EXPECT_EQ(loaded.last().at(0).toString(), QString());
    EXPECT_TRUE(area.current_file.isEmpty());
    EXPECT_EQ(area.image_source.width(), 5);

    // A pasted file URL comes first.
    QMimeData* urls = new QMimeData;
    // Both a URL and image data are set, and the load signal carries b's path; the clipboard takes
    // ownership of urls, so it is not deleted here.
    urls->setUrls({QUrl::fromLocalFile(b)});
    urls->setImageData(pattern(3, 3));
    QApplication::clipboard()->setMimeData(urls);
    area.paste_from_clipboard();
    ASSERT_EQ(loaded.count(), 3);
    EXPECT_EQ(loaded.last().at(0).toString(), b);

    // A drop loads its first file; a folder is passed over.
    const auto drop = [&](const QList<QUrl>& list) {
        QMimeData data;
        data.setUrls(list);
        // As in a real drag, the enter event is sent and must be accepted before the drop follows.
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&area, &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent e(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&area, &e);
    };
    drop({QUrl::fromLocalFile(a), QUrl::fromLocalFile(b)});
    ASSERT_EQ(loaded.count(), 4);
    EXPECT_EQ(loaded.last().at(0).toString(), a);
    // Dropping a folder URL alone leaves the load count at 4.
    drop({QUrl::fromLocalFile(dir + "/sub")});
    EXPECT_EQ(loaded.count(), 4);

    // A file-open event is reported as handled and loads b; one naming a folder is also handled
    // but loads nothing.
    QFileOpenEvent open_file(b);
    EXPECT_TRUE(QApplication::sendEvent(&area, &open_file));
    ASSERT_EQ(loaded.count(), 5);
    EXPECT_EQ(loaded.last().at(0).toString(), b);
    QFileOpenEvent open_folder(dir + "/sub");
    EXPECT_TRUE(QApplication::sendEvent(&area, &open_folder));
    EXPECT_EQ(loaded.count(), 5);
}

TEST(image_area_bar, eye_button_switches_between_original_and_modified)
{
    // Built with these flags the area has a save button, and a click on it sends signal_image_save
    // once.
    ks::widget_image_area area(nullptr, false, false, false);
    ASSERT_NE(area.button_save, nullptr);
    QSignalSpy save(&area, &ks::widget_image_area::signal_image_save);
    area.button_save->click();
    EXPECT_EQ(save.count(), 1);

    ASSERT_TRUE(area.load_image(pattern(40, 30)));
    // The modified image is solid red, unlike the original, so the pointer checks below can tell
    // the two apart.
    area.image_display = ks::image_unified<ks::image_crossbreed>(solid_image(40, 30, qRgb(255, 0, 0)));
    area.set_image(false);
    EXPECT_EQ(area.view_widget->scene_item->image, &area.image_display.impl);
    // Checking the eye button shows image_original, and unchecking it shows image_display again.
    area.button_eye->setChecked(true);
    EXPECT_EQ(area.view_widget->scene_item->image, &area.image_original.impl);
    area.button_eye->setChecked(false);
    EXPECT_EQ(area.view_widget->scene_item->image, &area.image_display.impl);

    // Holding the right mouse button on the image shows the original.
    area.view_widget->view->on_right_button(true);
    EXPECT_TRUE(area.button_eye->isChecked());
    area.view_widget->view->on_right_button(false);
    EXPECT_FALSE(area.button_eye->isChecked());

    area.resize(360, 260);
    area.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
    save_grab(area.grab(), "image_area_with_bar");
}

} // namespace
