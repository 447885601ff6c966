/*
 * Tests free functions and a resource the window relies on: drawing a combobox icon, the save
 * filter string, the percent validator, scanning folders for image files, and the desktop entry
 * checked with desktop-file-validate. Each test builds its own input and none uses the window
 * fixture.
 */
#include "main_window_fixture.h"

#include "ks/image/freeimage_file_extensions.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>

namespace {

using namespace main_window_test;

// Paints on a black canvas of the box's size, so any pixel the drawing leaves untouched reads as
// black.
QImage paint_combobox(ks::button_combobox& box, const QImage& normal, const QImage& highlight, int icon_height)
{
    QImage canvas(box.size(), QImage::Format_ARGB32);
    canvas.fill(Qt::black);
    QPainter painter(&canvas);
    draw_button_combobox(painter, normal, highlight, &box, icon_height);
    return canvas;
}

TEST(draw_button_combobox, draws_the_icon_in_place_and_nothing_for_a_missing_picture)
{
    QWidget window;
    ks::button_combobox box(QString(), 300, 80, &window, &window);
    box.resize(40, 40);
    QImage normal(48, 44, QImage::Format_ARGB32);
    normal.fill(qRgb(10, 200, 10));
    QImage highlight(48, 44, QImage::Format_ARGB32);
    highlight.fill(qRgb(250, 250, 250));

    // 48 x 44 at height 22 in a 40 x 40 box: drawn at (5, 9), 25 x 22.
    const QImage drawn = paint_combobox(box, normal, highlight, 22);
    EXPECT_EQ(drawn.pixel(5, 9), qRgb(10, 200, 10));
    EXPECT_EQ(drawn.pixel(29, 30), qRgb(10, 200, 10));
    EXPECT_EQ(drawn.pixel(30, 20), qRgb(0, 0, 0));
    EXPECT_EQ(drawn.pixel(5, 31), qRgb(0, 0, 0));
    // With skip_next_popup set, the highlight picture is drawn instead of the normal one.
    box.skip_next_popup = true;
    EXPECT_EQ(paint_combobox(box, normal, highlight, 22).pixel(10, 20), qRgb(250, 250, 250));
    box.skip_next_popup = false;

    // A picture that did not load (and a zero icon height) draws no icon and divides nothing.
    for (int height : {22, 0}) {
        const QImage empty_drawn = paint_combobox(box, QImage(), QImage(), height);
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x)
                ASSERT_EQ(empty_drawn.pixel(x, y), qRgb(0, 0, 0)) << x << "," << y;
    }
}

TEST(save_filter, lists_the_formats_in_order_with_or_without_png)
{
    EXPECT_EQ(ks::freeimage_file_extensions::save_filter_normal(true),
              "JPEG(*.jpg *.jpeg);;PNG(*.png);;TIFF(*.tif *.tiff);;Bitmap(*.bmp);;Tagra(*.tga *.tagra)");
    EXPECT_EQ(ks::freeimage_file_extensions::save_filter_normal(false),
              "JPEG(*.jpg *.jpeg);;TIFF(*.tif *.tiff);;Bitmap(*.bmp);;Tagra(*.tga *.tagra)");
}

TEST(validator_numbers_percent, keeps_digits_stops_and_a_trailing_percent)
{
    validator_numbers_percent validator;
    // Spaces, commas and letters are dropped, and a percent sign is kept only at the end: " 12,5
    // %" becomes "125%", "%50" becomes "50".
    const std::pair<QString, QString> cases[] = {
        {" 12,5 %", "125%"}, {"abc", ""}, {"", ""}, {"1.5", "1.5"}, {"%50", "50"}, {" 7 % ", "7%"},
    };
    for (const auto& c : cases) {
        QString text = c.first;
        // Position 3 is passed in and must come back unchanged, even when the text ends up shorter
        // than that, as "" does.
        int position = 3;
        EXPECT_EQ(validator.validate(text, position), QValidator::Acceptable);
        EXPECT_EQ(text, c.second) << c.first.toStdString();
        EXPECT_EQ(position, 3);
    }
}

TEST(scan_dir, lists_image_files_and_descends_only_when_asked)
{
    const QString root = test_support::scratch_dir("scan_dir");
    QDir().mkpath(root + "/inner");
    for (const char* name : {"a.tif", "b.JPG", "notes.txt", "inner/c.png"}) {
        QFile f(root + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // The order of scan_dir's result is not checked, so both lists are sorted. notes.txt is left
    // out, and b.JPG shows the suffix match ignores case.
    QStringList flat = scan_dir(root, false);
    flat.sort();
    EXPECT_EQ(flat, (QStringList{root + "/a.tif", root + "/b.JPG"}));
    QStringList deep = scan_dir(root, true);
    deep.sort();
    EXPECT_EQ(deep, (QStringList{root + "/a.tif", root + "/b.JPG", root + "/inner/c.png"}));
    // A missing folder gives an empty list rather than an error.
    EXPECT_TRUE(scan_dir(root + "/missing", true).isEmpty());
}

TEST(desktop_entry, is_valid_and_opens_a_file_with_halvaro)
{
    const QString entry = test_support::source_dir() + "/resources/desktop/halvaro.desktop";
    const QString validator = QStandardPaths::findExecutable("desktop-file-validate");
    // The test fails rather than skips when the validator tool is not installed.
    ASSERT_FALSE(validator.isEmpty()) << "desktop-file-validate (desktop-file-utils) is missing";
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(validator, {entry});
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAll().toStdString();
    QFile file(entry);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    // Exec passes a single file with %f, and the entry must list the TIFF, JPEG and PNG types.
    EXPECT_TRUE(text.contains("\nExec=halvaro %f\n"));
    EXPECT_TRUE(text.contains("\nIcon=halvaro\n"));
    for (const char* type : {"image/tiff", "image/jpeg", "image/png"})
        EXPECT_TRUE(text.contains(type)) << type;
}

} // namespace
