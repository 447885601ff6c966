/*
 * Checks the skin pictures that skin_art draws against the copies committed under resources/ and
 * the copies compiled into the resource bundle, then probes the compiled-in pictures directly:
 * their sizes, chosen pixel colours, icon kinds, fader strip frames, tint wheel hues and
 * saturation crescent, plus the window icon and fonts. drawn() draws everything once and the first
 * two tests share the result. The other tests load by resource path through decoded(), which
 * converts every picture to ARGB32. Committed files are found through test_support::source_dir(),
 * and compiled-in ones need the resource bundle linked into the test binary.
 */
#include "skin_art.h"
#include "support/test_support.h"

#include <QFile>
#include <QFontDatabase>
#include <QIcon>
#include <QImage>
#include <QRawFont>

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace {

// The function-local static runs draw_all only on the first call; every later call and every test
// gets that same vector.
const std::vector<skin_art::art_file>& drawn()
{
    static const std::vector<skin_art::art_file> files = skin_art::draw_all();
    return files;
}

// Converting to ARGB32 makes pixel() values and image equality independent of the format a file
// decodes into. A missing file gives a null image, which callers test with isNull().
QImage decoded(const QString& file)
{
    return QImage(file).convertToFormat(QImage::Format_ARGB32);
}

// The resource name under which the application loads a picture.
QString resource_name(const QString& path)
{
    // Every path under icons/ maps to the single ":/icons.icns" resource; any other path maps to
    // ":/" + path, e.g. "gui/button/dark_normal.png" becomes ":/gui/button/dark_normal.png".
    return path.startsWith("icons/") ? QStringLiteral(":/icons.icns") : ":/" + path;
}

// Both sides of each comparison are ARGB32, so equality turns only on size and pixels. The
// committed copy is checked against the drawing, and so is the compiled-in copy.
TEST(skin_art, committed_and_compiled_in_pictures_equal_the_drawing)
{
    // An empty drawing list would let the loop below pass without checking anything.
    ASSERT_FALSE(drawn().empty());
    for (const auto& f : drawn()) {
        SCOPED_TRACE(f.path.toStdString());
        const QImage want = f.image.convertToFormat(QImage::Format_ARGB32);
        const QImage committed = decoded(test_support::source_dir() + "/resources/" + f.path);
        // A missing committed file stops the test here, before it is compared.
        ASSERT_FALSE(committed.isNull());
        EXPECT_TRUE(committed == want) << "rerun the skin_art target and commit its output";
        // For icon paths this reads whatever QImage decodes from the one ":/icons.icns" resource.
        const QImage compiled_in = decoded(resource_name(f.path));
        EXPECT_TRUE(compiled_in == want);
    }
}

TEST(skin_art, resource_lists_match_the_committed_ones)
{
    // Each pair holds a resource list name and its expected text; the whole committed file must
    // match that text exactly.
    for (const auto& qrc : skin_art::resource_files(drawn())) {
        QFile committed(test_support::source_dir() + "/resources/" + qrc.first);
        ASSERT_TRUE(committed.open(QIODevice::ReadOnly)) << qrc.first.toStdString();
        EXPECT_EQ(committed.readAll().toStdString(), qrc.second.toStdString());
    }
}

TEST(skin_art, sizes)
{
    const std::map<QString, QSize> sizes = {
        {":/gui/button/dark_normal.png", {9, 9}},
        {":/gui/button/dark_pressed.png", {9, 9}},
        {":/gui/button/blank_normal.png", {9, 9}},
        {":/gui/button/blank_pressed.png", {9, 9}},
        {":/gui/button/header_normal.png", {9, 9}},
        {":/gui/button/header_pressed.png", {9, 9}},
        {":/gui/checkbox/unchecked.png", {16, 16}},
        {":/gui/checkbox/checked.png", {16, 16}},
        {":/gui/checkbox/disabled_unchecked.png", {16, 16}},
        {":/gui/checkbox/disabled_checked.png", {16, 16}},
        {":/gui/combobox/arrow.png", {24, 24}},
        {":/gui/fader/slider_knob.png", {40, 40}},
        {":/gui/fader/fader_normal_center_mark_vertical.png", {4840, 250}},
        {":/gui/fader/fader_normal_no_center_mark_vertical.png", {4840, 250}},
        {":/gui/graphics_view/background.png", {20, 20}},
        {":/images/border.png", {9, 9}},
        {":/images/border_topflat.png", {9, 9}},
        {":/images/logo.png", {458, 140}},
        {":/images/no_preview.png", {112, 80}},
        {":/images/load.png", {48, 44}},
        {":/images/icon_export.png", {40, 55}},
        {":/images/master_xy_background.png", {242, 242}},
        {":/images/global_saturation_background.png", {150, 206}},
        {":/icons.icns", {256, 256}},
    };
    // A missing resource decodes to a null image, whose size then fails the comparison.
    for (const auto& s : sizes)
        EXPECT_EQ(QImage(s.first).size(), s.second) << s.first.toStdString();
    // the absent pictures stay absent: the code that names them draws nothing
    for (const char* absent : {":/images/background_drop.png", ":/images/background_show_buttons.png", ":/images/Head.png"})
        EXPECT_FALSE(QFile::exists(absent)) << absent;
}

// One probe: a label for failure messages, a resource path, the pixel position, and the expected
// colour including alpha.
struct pixel_case {
    const char* name;
    const char* file;
    int x, y;
    QRgb argb;
};

TEST(skin_art, skin_colours)
{
    const pixel_case cases[] = {
        {"dark face centre", ":/gui/button/dark_normal.png", 4, 4, qRgba(36, 36, 36, 255)},
        {"dark face outline", ":/gui/button/dark_normal.png", 0, 4, qRgba(0, 0, 0, 255)},
        {"dark face top line", ":/gui/button/dark_normal.png", 4, 1, qRgba(76, 76, 76, 255)},
        {"dark face left line", ":/gui/button/dark_normal.png", 1, 4, qRgba(55, 55, 55, 255)},
        {"dark face right line", ":/gui/button/dark_normal.png", 7, 4, qRgba(35, 35, 35, 255)},
        {"dark face bottom line", ":/gui/button/dark_normal.png", 4, 7, qRgba(33, 33, 33, 255)},
        {"pressed corner", ":/gui/button/dark_pressed.png", 0, 0, qRgba(0, 0, 0, 73)},
        {"pressed far corner", ":/gui/button/dark_pressed.png", 8, 8, qRgba(0, 0, 0, 73)},
        {"pressed next to corner", ":/gui/button/dark_pressed.png", 1, 0, qRgba(0, 0, 0, 230)},
        {"pressed next to corner below", ":/gui/button/dark_pressed.png", 0, 7, qRgba(0, 0, 0, 230)},
        {"pressed top line", ":/gui/button/dark_pressed.png", 4, 1, qRgba(35, 35, 35, 255)},
        {"pressed centre", ":/gui/button/dark_pressed.png", 4, 4, qRgba(15, 15, 15, 255)},
        {"header top edge", ":/gui/button/header_normal.png", 4, 0, qRgba(21, 21, 21, 255)},
        {"header top line", ":/gui/button/header_normal.png", 4, 1, qRgba(93, 95, 94, 255)},
        {"header left line", ":/gui/button/header_normal.png", 1, 4, qRgba(83, 85, 84, 255)},
        {"header centre", ":/gui/button/header_normal.png", 4, 4, qRgba(48, 50, 49, 255)},
        {"header bottom line", ":/gui/button/header_normal.png", 4, 7, qRgba(40, 41, 40, 255)},
        {"header pressed corner", ":/gui/button/header_pressed.png", 8, 0, qRgba(0, 0, 0, 73)},
        {"header pressed centre", ":/gui/button/header_pressed.png", 4, 4, qRgba(26, 26, 26, 255)},
        {"checkerboard top left", ":/gui/graphics_view/background.png", 0, 0, qRgba(128, 128, 128, 255)},
        {"checkerboard top right", ":/gui/graphics_view/background.png", 10, 9, qRgba(255, 255, 255, 255)},
        {"checkerboard bottom left", ":/gui/graphics_view/background.png", 9, 10, qRgba(255, 255, 255, 255)},
        {"checkerboard bottom right", ":/gui/graphics_view/background.png", 19, 19, qRgba(128, 128, 128, 255)},
        {"check box border", ":/gui/checkbox/unchecked.png", 0, 8, qRgba(99, 99, 99, 255)},
        {"check box field", ":/gui/checkbox/unchecked.png", 8, 3, qRgba(38, 38, 38, 255)},
        {"disabled check box border", ":/gui/checkbox/disabled_checked.png", 15, 8, qRgba(75, 75, 75, 255)},
        {"wheel corner", ":/images/master_xy_background.png", 0, 0, qRgba(0, 0, 0, 0)},
        {"wheel corner bottom right", ":/images/master_xy_background.png", 241, 241, qRgba(0, 0, 0, 0)},
    };
    // Comparing #AARRGGBB strings makes a failure print readable colours instead of raw integers.
    for (const pixel_case& c : cases) {
        QImage image = decoded(c.file);
        ASSERT_FALSE(image.isNull()) << c.name;
        QRgb got = image.pixel(c.x, c.y);
        EXPECT_EQ(QColor::fromRgba(got).name(QColor::HexArgb).toStdString(),
                  QColor::fromRgba(c.argb).name(QColor::HexArgb).toStdString())
            << c.name;
    }
    // Every pixel of the blank button pictures must have alpha 0; ASSERT_EQ ends the test at the
    // first offending pixel instead of reporting each one.
    for (const char* blank : {":/gui/button/blank_normal.png", ":/gui/button/blank_pressed.png"}) {
        QImage image = decoded(blank);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                ASSERT_EQ(qAlpha(image.pixel(x, y)), 0) << blank << " at " << x << "," << y;
    }
}

// One-colour icons are white shapes (the buttons replace the colour and keep the alpha);
// multicolour ones hold an opaque pixel of the reference grey that the highlight shifts from.
TEST(skin_art, icon_kinds)
{
    // These names are looked up as ":/images/<name>.png".
    const char* one_colour[] = {"icon_selection", "icon_angle", "icon_invert", "icon_hatching_on", "icon_eye_active",
                                "icon_gear_wheel", "info_round", "load", "icon_export", "icon_paste",
                                "icon_arrow_left", "icon_load", "icon_arrow_right", "icon_save"};
    for (const char* name : one_colour) {
        QImage image = decoded(QString(":/images/%1.png").arg(name));
        ASSERT_FALSE(image.isNull()) << name;
        int opaque = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                QRgb p = image.pixel(x, y);
                // Fully transparent pixels may have any colour. ORing in an alpha of 255 gives
                // 0xffffffff only when red, green and blue are all 255, so partly transparent
                // white edges pass.
                if (qAlpha(p) == 0)
                    continue;
                ASSERT_EQ(p | 0xff000000u, 0xffffffffu) << name << " at " << x << "," << y;
                // Only fully opaque pixels are counted, and at least one is required.
                opaque += qAlpha(p) == 255;
            }
        }
        EXPECT_GT(opaque, 0) << name;
        // The top left corner must be transparent, so the shape does not fill the whole picture.
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << name;
    }
    for (const char* name : {"icon_hatching_off", "icon_eye_inactive"}) {
        QImage image = decoded(QString(":/images/%1.png").arg(name));
        bool reference = false, other_colour = false;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                QRgb p = image.pixel(x, y);
                // The reference grey must appear as an exact, fully opaque match.
                reference = reference || p == qRgba(129, 136, 133, 255);
                // Counts an opaque pixel whose red exceeds its green by more than 60, e.g. (200,
                // 100, 50); the reference grey (129, 136, 133) never counts.
                other_colour = other_colour || (qAlpha(p) == 255 && qRed(p) > qGreen(p) + 60);
            }
        }
        EXPECT_TRUE(reference) << name;
        EXPECT_TRUE(other_colour) << name << " keeps a colour of its own";
    }
}

TEST(skin_art, fader_strips)
{
    for (const char* file : {":/gui/fader/fader_normal_center_mark_vertical.png",
                             ":/gui/fader/fader_normal_no_center_mark_vertical.png"}) {
        QImage strip = decoded(file);
        // A width of 4840 holds 121 frames of 40 pixels, numbered 0 to 120.
        ASSERT_EQ(strip.size(), QSize(4840, 250));
        // the knob is near the bottom in frame 0 and near the top in frame 120, inside the
        // visible 22 x 230 part at (9, 10) of each 40-pixel frame
        auto knob_row = [&](int frame) {
            // Scans the centre column of the frame, x = 40 * frame + 20, over rows 10 to 239 and
            // returns the first row whose red is above 90, or -1 if there is none.
            for (int y = 10; y < 240; ++y)
                if (qRed(strip.pixel(40 * frame + 20, y)) > 90)
                    return y;
            return -1;
        };
        EXPECT_GT(knob_row(0), 215) << file;
        EXPECT_LT(knob_row(120), 20) << file;
        // The knob of frame 60 must sit higher (a smaller row) than that of frame 59, so the knob
        // rises as the frame number grows.
        EXPECT_LT(knob_row(60), knob_row(59)) << file;
        // Rows 0, 5 and 245 lie outside the visible rows 10 to 239.
        for (int frame : {0, 60, 120})
            for (int y : {0, 5, 245})
                EXPECT_EQ(qAlpha(strip.pixel(40 * frame + 20, y)), 0) << file << " outside the visible part";
    }
    QImage marked = decoded(":/gui/fader/fader_normal_center_mark_vertical.png");
    QImage plain = decoded(":/gui/fader/fader_normal_no_center_mark_vertical.png");
    // Pixel (12, 125) lies in frame 0. It carries the centre mark in the marked strip and is
    // transparent in the plain one.
    EXPECT_GT(qAlpha(marked.pixel(12, 125)), 0);
    EXPECT_EQ(qAlpha(plain.pixel(12, 125)), 0);
}

// The tint wheel reads a press at an offset (dx, dy) from its centre as hue
// atan2(dy, dx) * -180 / pi + 270 (mod 360); the rim at full strength shows that hue as the
// marker does.
TEST(skin_art, tint_wheel_rim_follows_the_hue_of_a_press)
{
    QImage wheel = decoded(":/images/master_xy_background.png");
    struct rim_case {
        const char* name;
        int x, y, hue;
    };
    // The centre is near (121, 121). For "top", dx = 0 and dy = -117, so atan2 gives -90 degrees;
    // times -180/pi that is 90, plus 270 gives 360, which is 0, red. For "left", dx = -117 and dy
    // = 0, so atan2 gives 180; -180 + 270 = 90.
    const rim_case cases[] = {
        {"top is red", 121, 4, 0}, {"left", 4, 121, 90}, {"bottom", 121, 237, 180}, {"right", 237, 121, 270},
        {"upper left", 40, 40, 45},
    };
    for (const rim_case& c : cases) {
        QColor got = QColor::fromRgba(wheel.pixel(c.x, c.y));
        EXPECT_EQ(got.alpha(), 255) << c.name;
        // Wraps the hue difference around the circle: a hue of 359 against 0 gives off = 359, and
        // min(359, 1) = 1 passes the limit of 2.
        int off = std::abs(got.hsvHue() - c.hue) % 360;
        EXPECT_LE(std::min(off, 360 - off), 2) << c.name << " hue " << got.hsvHue();
        EXPECT_EQ(got.hsvSaturation(), 255) << c.name;
        EXPECT_EQ(got.value(), 255) << c.name;
    }
    // (121, 60) lies between the centre and the rim, so it must be opaque but dark.
    QColor middle = QColor::fromRgba(wheel.pixel(121, 60));
    EXPECT_EQ(middle.alpha(), 255);
    EXPECT_LT(middle.value(), 90) << "dark interior";
}

TEST(skin_art, saturation_crescent_lies_on_the_pointer_path)
{
    QImage image = decoded(":/images/global_saturation_background.png");
    // Rows 0, 8, 197 and 205 must be transparent across the whole 150-pixel width.
    for (int x = 0; x < 150; ++x) {
        for (int y : {0, 8, 197, 205})
            ASSERT_EQ(qAlpha(image.pixel(x, y)), 0) << x << "," << y;
    }
    EXPECT_EQ(qAlpha(image.pixel(0, 12)), 0) << "left corners are open";
    EXPECT_EQ(qAlpha(image.pixel(0, 193)), 0);
    // where the pointer's left end stands for a saturation s (widget coordinates, the image
    // drawn into (10, 20, 86, 119)), the crescent is opaque and green-yellow
    const double pi = 3.14159265358979323846;
    // s takes nine values from 0 to 1; 0.125 is exact in binary, so 1.0 is reached. For s = 0: wx
    // = 37 and wy = 133, so ix = int(150 * 27 / 86) = 47 and iy = int(206 * 113 / 119) = 195. For
    // s = 0.5: wx = 17 and wy = 80, so ix = 12 and iy = 103.
    for (double s = 0.0; s <= 1.0; s += 0.125) {
        double wx = 35.0 + 20.0 * std::sin(-pi * s) + 2.0;
        double wy = 130.0 - 106.0 * s + 3.0;
        int ix = int(150.0 * (wx - 10.0) / 86.0), iy = int(206.0 * (wy - 20.0) / 119.0);
        // Clamping keeps the sampled row within 9 to 196, between the transparent bands checked
        // above.
        iy = std::min(196, std::max(9, iy));
        QColor c = QColor::fromRgba(image.pixel(ix, iy));
        EXPECT_GT(c.alpha(), 128) << "s " << s;
        EXPECT_GT(c.green(), c.blue() + 40) << "s " << s;
    }
}

TEST(skin_art, window_icon_loads_from_the_name_the_window_uses)
{
    QIcon icon(":/icons.icns");
    // The icon must load, and it must also yield a 64 x 64 pixmap, not just a non-null handle.
    EXPECT_FALSE(icon.isNull());
    EXPECT_FALSE(icon.pixmap(64, 64).isNull());
    EXPECT_EQ(QImage(":/icons.icns").size(), QSize(256, 256));
}

TEST(skin_art, fonts_are_compiled_in_with_their_licence)
{
    for (const char* file : {":/images/FreeSans.ttf", ":/images/FreeSansBold.ttf"}) {
        QFile font(file);
        ASSERT_TRUE(font.open(QIODevice::ReadOnly)) << file;
        // Reading the raw bytes at 12 pixels checks each file as a font; both the regular and bold
        // files must report the family "FreeSans".
        QRawFont raw(font.readAll(), 12.0);
        EXPECT_TRUE(raw.isValid()) << file;
        EXPECT_EQ(raw.familyName(), "FreeSans") << file;
    }
    // addApplicationFont returns -1 when the font cannot be registered.
    EXPECT_NE(QFontDatabase::addApplicationFont(":/images/FreeSansBold.ttf"), -1);
    QFile copyright(":/images/FreeFont_copyright");
    ASSERT_TRUE(copyright.open(QIODevice::ReadOnly));
    EXPECT_TRUE(copyright.readAll().contains("GPL-3+ with Special Font Exception"));
}

} // namespace
