/*
 * Checks ks::button_dark and its flat and round variants. It covers the exact style sheets their
 * setters build and how the painted face and icon follow the pressed, checked, hover and disabled
 * states. It also covers where an icon is placed or scaled, how img_highlighter recolours one icon
 * file into normal, highlight and disabled images, and the mouse rules for held and
 * exclusive-group checking. Most tests build a table of cases and loop over it, streaming the case
 * name into each failure. Pixel tests show a real button through shown_button and read pixels from
 * grab().
 */
#include "ks/widgets/button_dark.h"
#include "support/test_support.h"

#include <QButtonGroup>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

// The full sheet a default button_dark gets while enable_padding is off. Most other expectations
// are built from it by string replacement, so each replace() below must find its target text here
// exactly, including the doubled semicolon after text-align.
const QString dark_sheet_without_padding = QStringLiteral(
    "QPushButton{color:rgb(198,213,210);border-style:none;border-width:3px;border-image:url(:/gui/button/"
    "dark_normal.png) 3 stretch;text-align:center;;background:transparent;}QPushButton::hover{color:#f0f0f0;}"
    "QToolTip{border:1px solid rgb(99,99,99);background-image:none;background-color:rgb(47,47,47);}"
    "QPushButton::checked{border-style:none;border-width:3px;border-image:url(:/gui/button/dark_pressed.png) 3 "
    "stretch;}QPushButton::pressed{border-style:none;border-width:3px;border-image:url(:/gui/button/dark_pressed.png) "
    "3 stretch;}QPushButton::disabled{color:rgba(129,136,133,50%);}");
// Base rules of a flat button once set_type("blank") has run. The flat and round expectations
// append flat_checked_and_pressed and a disabled rule to it.
const QString flat_base = QStringLiteral(
    "QPushButton{color:rgb(146,152,148);border-style:none;border-width:3px;border-image:url(:/gui/button/"
    "blank_normal.png) 3 stretch;font-size:12px;background:transparent;}QPushButton::hover{color:#d0d0d0;}QToolTip{"
    "border:1px solid "
    "rgb(99,99,99);background-image:none;background-color:rgb(47,47,47);color:rgb(228,228,228);font-size:10px;}");
// The checked rules that follow the base in flat and round sheets. They are compared character for
// character, blanks included.
const QString flat_checked_and_pressed = QStringLiteral(
    "QPushButton::checked      {color:rgb(228,228,228);}QPushButton::checked:hover{color:rgb(255,255,255);}"
    "QPushButton::checked      {color:rgb(228,228,228);}");
// Base rules of button_dark_round, which draws a rounded, filled frame instead of a border image.
const QString round_base = QStringLiteral(
    "QPushButton{color:rgb(146,152,148);border:1px solid "
    "rgb(75,75,75);background-color:rgb(68,68,68);border-radius:5px;font-size:12px;}QPushButton::checked{color:#"
    "d0d0d0;border:1px solid rgb(120,120,120);background-color:rgb(113,113,113);}QPushButton::hover{color:#d0d0d0;"
    "border:1px solid rgb(120,120,120);background-color:rgb(133,133,133);}QToolTip{border:1px solid "
    "rgb(99,99,99);background-image:none;background-color:rgb(47,47,47);color:rgb(228,228,228);font-size:10px;}");
// Disabled rule used when no text colour is set. Tests either swap it for a coloured rule or
// append it after a trimmed sheet.
const QString default_disabled = QStringLiteral("QPushButton::disabled{color:rgba(129,136,133,50%);}");

// Used as normal (grey) and highlight (white) icon colours. The pixel expectations spell the grey
// out as qRgb(129, 136, 133) and the white as qRgb(240, 240, 240).
const ks::pixel_argb grey_icon = 0xff818885u;
const ks::pixel_argb white_icon = 0xfff0f0f0u;

// Restores the padding flag whatever a test sets.
struct padding_flag {
    // Member initialisers run before the constructor body, so the previous global value is
    // captured before the constructor overwrites it.
    bool saved = ks::button_dark::enable_padding;
    explicit padding_flag(bool value) { ks::button_dark::enable_padding = value; }
    // Restoring on scope exit also covers a case that changes enable_padding itself, as the second
    // style-sheet case does.
    ~padding_flag() { ks::button_dark::enable_padding = saved; }
};

// sheet is a callable run inside the loop, so each case builds and destroys its own button within
// its own padding scope.
struct sheet_case {
    const char* name;
    std::function<QString()> sheet;
    QString expected;
};

TEST(button_dark, style_sheets)
{
    // With padding on, the padding declaration sits at the end of the first QPushButton rule, just
    // before its closing brace.
    const QString padded_main = QString(dark_sheet_without_padding)
                                    .replace("background:transparent;}", "background:transparent;padding: 0.25em 1em;}");
    const sheet_case cases[] = {
        {"default without padding", [] { padding_flag f(false); return ks::button_dark("x").styleSheet(); },
         dark_sheet_without_padding},
        {"padding chosen at construction stays",
         [] {
             // The button is built with padding on. Turning the flag off and rebuilding the sheet
             // must still keep the padding, so the choice is fixed when the button is constructed.
             padding_flag f(true);
             ks::button_dark b("x");
             ks::button_dark::enable_padding = false;
             b.update_stylesheet();
             return b.styleSheet();
         },
         padded_main},
        {"extra padding 6",
         [] {
             padding_flag f(false);
             ks::button_dark b;
             // A nonzero extra padding inserts left and right padding directly after text-align,
             // ahead of the empty declaration.
             b.set_extra_padding(6);
             return b.styleSheet();
         },
         QString(dark_sheet_without_padding)
             .replace("text-align:center;;", "text-align:center;padding-left: 6px; padding-right: 6px;;")},
        {"extra padding back to 0",
         [] {
             padding_flag f(false);
             ks::button_dark b;
             b.set_extra_padding(6);
             // Going back to 0 removes the padding declarations entirely instead of writing 0px.
             b.set_extra_padding(0);
             return b.styleSheet();
         },
         dark_sheet_without_padding},
        {"text colour",
         [] {
             padding_flag f(false);
             ks::button_dark b;
             // 0xffff0000 becomes rgba(255,0,0,255) in the main rule and the same RGB at 50% in
             // the disabled rule.
             b.set_text_color(0xffff0000u);
             return b.styleSheet();
         },
         QString(dark_sheet_without_padding)
             .replace("text-align:center;;", "text-align:center;color:rgba(255,0,0,255);;")
             .replace(default_disabled, "QPushButton::disabled{color:rgba(255,0,0,50%);}")},
        {"text colour reset",
         [] {
             padding_flag f(false);
             ks::button_dark b;
             // Resetting restores the default sheet even after a semi-transparent colour was set.
             b.set_text_color(0x80102030u);
             b.reset_text_color();
             return b.styleSheet();
         },
         dark_sheet_without_padding},
        {"type and alignment",
         [] {
             padding_flag f(false);
             ks::button_dark b;
             // set_type swaps the dark_ prefix for header_ in every border-image url.
             // set_text_align only changes the text-align value.
             b.set_type("header");
             b.set_text_align("left");
             return b.styleSheet();
         },
         QString(dark_sheet_without_padding).replace("dark_", "header_").replace("text-align:center", "text-align:left")},
        {"no checked and pressed rules",
         [] {
             padding_flag f(false);
             ks::button_dark b;
             // With these flags the checked and pressed rules are dropped. The expectation keeps
             // everything before the first QPushButton::checked and appends the default disabled
             // rule.
             b.set_style(true, false, true, false);
             return b.styleSheet();
         },
         QString(dark_sheet_without_padding).left(dark_sheet_without_padding.indexOf("QPushButton::checked")) +
             default_disabled},
        {"flat keeps the dark sheet until a setter runs",
         [] { padding_flag f(false); return ks::button_dark_flat("x").styleSheet(); }, dark_sheet_without_padding},
        {"flat after set_type blank",
         [] {
             // The flat constructor alone keeps the dark sheet (previous case). set_type("blank")
             // switches to the flat base followed by the checked rules and the default disabled
             // rule.
             ks::button_dark_flat b("x");
             b.set_type("blank");
             return b.styleSheet();
         },
         flat_base + flat_checked_and_pressed + default_disabled},
        {"flat text colour changes only the disabled rule",
         [] {
             ks::button_dark_flat b("x");
             b.set_type("blank");
             // On a flat button the extra padding adds nothing to the sheet. The text colour
             // 0xff0a141e shows up only as rgba(10,20,30,50%) in the disabled rule.
             b.set_extra_padding(6);
             b.set_text_color(0xff0a141eu);
             return b.styleSheet();
         },
         flat_base + flat_checked_and_pressed + "QPushButton::disabled{color:rgba(10,20,30,50%);}"},
        {"round", [] { return ks::button_dark_round("x").styleSheet(); },
         round_base + flat_checked_and_pressed + default_disabled},
    };
    // Comparing std::string copies lets gtest print both sheets on a mismatch, and the streamed
    // name tells which case failed.
    for (const sheet_case& c : cases)
        EXPECT_EQ(c.sheet().toStdString(), c.expected.toStdString()) << c.name;
}

// Saves the image as PNG under dir. A failed save is recorded as a test failure, but the path is
// still returned, so the test goes on.
QString write_icon(const QString& dir, const QString& name, const QImage& image)
{
    QString path = dir + "/" + name;
    EXPECT_TRUE(image.save(path, "PNG"));
    return path;
}

// ARGB32 keeps any alpha given in colour.
QImage filled(int w, int h, QRgb colour)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// Shows the button as its own top-level window and waits until it is exposed before any pixels are
// read. The unique_ptr destroys it when the case ends.
std::unique_ptr<ks::button_dark> shown_button(int w, int h)
{
    auto b = std::make_unique<ks::button_dark>();
    b->setFixedSize(w, h);
    b->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(b.get()));
    return b;
}

// Integer halves pick the centre pixel. For an 80x30 button that is (40, 15).
QRgb centre_of(QWidget& w)
{
    return w.grab().toImage().pixel(w.width() / 2, w.height() / 2);
}

// Compares colours as #rrggbb text, which drops alpha and gives readable failure output.
std::string rgb(QRgb c)
{
    return QColor(c).name().toStdString();
}

TEST(button_dark, face_centre_follows_the_state)
{
    struct face_case {
        const char* name;
        std::function<void(ks::button_dark&)> set;
        QRgb expected;
    };
    // Pressed and checked share one face colour at the centre. A checked button whose sheet lacks
    // the checked rule falls back to the released face.
    const face_case cases[] = {
        {"released", [](ks::button_dark&) {}, qRgb(36, 36, 36)},
        {"pressed", [](ks::button_dark& b) { b.setDown(true); }, qRgb(15, 15, 15)},
        {"checked",
         [](ks::button_dark& b) {
             b.setCheckable(true);
             b.setChecked(true);
         },
         qRgb(15, 15, 15)},
        {"checked without the checked rule",
         [](ks::button_dark& b) {
             b.setCheckable(true);
             b.setChecked(true);
             // set_style runs after checking, so the rebuilt sheet without the checked rule must
             // bring back the released face.
             b.set_style(false, false, true, true);
         },
         qRgb(36, 36, 36)},
    };
    // Each case gets a fresh button, so the down or checked state of an earlier case cannot carry
    // over.
    for (const face_case& c : cases) {
        auto b = shown_button(80, 30);
        c.set(*b);
        EXPECT_EQ(rgb(centre_of(*b)), rgb(c.expected)) << c.name;
    }
}

TEST(button_dark, plain_icon_is_tinted_and_highlighted_under_the_mouse)
{
    const QString dir = test_support::scratch_dir("button_dark_hover");
    const QString path = write_icon(dir, "square.png", filled(12, 12, qRgba(255, 255, 255, 255)));
    auto b = shown_button(40, 30);
    b->set_type("blank");
    // x and y of -1 centre the icon. The fourth argument is the highlight colour and the fifth the
    // normal colour, so the white square shows grey until the mouse is over it.
    b->set_icon(path, -1, -1, white_icon, grey_icon);
    EXPECT_EQ(rgb(centre_of(*b)), rgb(qRgb(129, 136, 133)));
    QTest::mouseMove(b.get(), QPoint(20, 15));
    // QTRY_VERIFY runs the event loop until the synthetic move marks the button as under the
    // mouse, after which the highlight colour is painted.
    QTRY_VERIFY(b->underMouse());
    EXPECT_EQ(rgb(centre_of(*b)), rgb(qRgb(240, 240, 240)));

    b->setEnabled(false);
    // Disabled paints a half-transparent grey over a dark background, so its red channel ends up
    // below the 129 of the opaque grey.
    QRgb disabled = b->grab().toImage().pixel(20, 15);
    EXPECT_LT(qRed(disabled), 129) << "half-transparent grey over the dark window background";
}

TEST(button_dark, checked_frame_and_checked_icon)
{
    const QString dir = test_support::scratch_dir("button_dark_checked");
    const QString normal = write_icon(dir, "normal.png", filled(10, 10, qRgba(255, 255, 255, 255)));
    // Both files are plain white squares. Only the colours passed to set_icon and set_checked_icon
    // tell the two icons apart.
    const QString checked = write_icon(dir, "checked.png", filled(10, 10, qRgba(255, 255, 255, 255)));
    auto b = shown_button(40, 30);
    b->set_type("blank");
    b->setCheckable(true);
    b->set_icon(normal, -1, -1, white_icon, grey_icon);
    b->set_checked_icon(checked, -1, -1, 0xffff0000u, 0xff0000ffu);
    // These are the flags of the sheet case that drops the checked rules. The checked look tested
    // here therefore comes from painting, not from the sheet.
    b->set_style(true, false, true, false);
    EXPECT_EQ(rgb(centre_of(*b)), rgb(qRgb(129, 136, 133))) << "unchecked: the normal icon";
    b->setChecked(true);
    QImage grab = b->grab().toImage();
    // The 10x10 checked icon is centred in 40x30, covering x 15..24 and y 10..19, so (20, 15) lies
    // on it.
    EXPECT_EQ(rgb(grab.pixel(20, 15)), rgb(qRgb(255, 0, 0))) << "checked: the checked icon, highlighted";
    // When checked, a frame in the normal grey runs along all four edges; 39 and 29 are the last
    // column and row.
    for (QPoint edge : {QPoint(0, 15), QPoint(39, 15), QPoint(20, 0), QPoint(20, 29)})
        EXPECT_EQ(rgb(grab.pixel(edge)), rgb(qRgb(129, 136, 133))) << edge.x() << "," << edge.y();
    // Pixel 5 lies beyond the 2-pixel frame, so it must not show the frame's grey.
    EXPECT_NE(rgb(grab.pixel(5, 15)), rgb(qRgb(129, 136, 133))) << "the frame is 2 pixels wide";
}

// Bounds of the pixels where the icon's pure red shows.
QRect red_bounds(const QImage& image)
{
    // A default QRect is null, and uniting with a null rect yields the other rect. r therefore
    // grows into the bounding box of the matches, and an image without red returns a null rect.
    QRect r;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            QRgb p = image.pixel(x, y);
            // Red above 200 with green below 100 accepts the pure red icon and rejects white, grey
            // and dark face pixels.
            if (qRed(p) > 200 && qGreen(p) < 100)
                r |= QRect(x, y, 1, 1);
        }
    return r;
}

TEST(button_dark, icon_position_and_scaled_box)
{
    struct place_case {
        const char* name;
        QSize button, icon;
        int x, y;
        bool scale;
        int scaled_width;
        QRect expected;
    };
    // Unscaled icons are centred with integer halves where -1 is given. For 40 wide and 16 across,
    // (40 - 16) / 2 = 12. For 23x22 and a 14x14 icon, both offsets are 4. With scale_icon and
    // scaled_icon_width 0, the icon fills the whole button regardless of its square shape.
    const place_case cases[] = {
        {"centred across, 4 down", {40, 30}, {16, 10}, -1, 4, false, 0, {12, 4, 16, 10}},
        {"centred both ways", {23, 22}, {14, 14}, -1, -1, false, 0, {4, 4, 14, 14}},
        {"placed", {40, 30}, {16, 10}, 3, 5, false, 0, {3, 5, 16, 10}},
        {"scaled to 20", {24, 23}, {16, 16}, -1, -1, true, 20, {2, 2, 20, 19}},
        {"scaled to 23", {24, 23}, {16, 16}, -1, -1, true, 23, {1, 0, 23, 22}},
        {"scaled to the button", {24, 23}, {16, 16}, -1, -1, true, 0, {0, 0, 24, 23}},
    };
    const QString dir = test_support::scratch_dir("button_dark_place");
    for (const place_case& c : cases) {
        const QString path =
            write_icon(dir, QString("%1.png").arg(c.name), filled(c.icon.width(), c.icon.height(), qRgb(255, 255, 255)));
        auto b = shown_button(c.button.width(), c.button.height());
        b->set_type("blank");
        b->scale_icon = c.scale;
        b->scaled_icon_width = c.scaled_width;
        // Normal and highlight are both pure red, so red_bounds finds the icon whether or not the
        // mouse is over the button.
        b->set_icon(path, c.x, c.y, 0xffff0000u, 0xffff0000u);
        QRect got = red_bounds(b->grab().toImage());
        EXPECT_EQ(got, c.expected) << c.name << ": " << got.x() << "," << got.y() << " " << got.width() << "x"
                                   << got.height();
    }
}

TEST(button_dark, missing_icon_paints_nothing_and_a_foreign_button_fails_the_check)
{
    auto b = shown_button(30, 20);
    QImage before = b->grab().toImage();
    b->set_icon("/nonexistent/icon.png", -1, -1, white_icon, grey_icon);
    // A file that cannot be loaded leaves the icon width 0, and painting adds nothing: the new
    // grab equals the earlier one.
    EXPECT_EQ(b->icon.width, 0);
    EXPECT_TRUE(b->grab().toImage() == before);

    QPushButton foreign;
    QImage target(10, 10, QImage::Format_ARGB32);
    QPainter p(&target);
    // get_custom_paint_ex returns a paint callback for the icon at offset 0,0.
    auto paint = b->icon.get_custom_paint_ex(0, 0);
    try {
        // When the callback is given a plain QPushButton instead of a button_dark, it throws a
        // std::string. rfind with position 0 checks that the text starts with the assert message.
        paint(p, &foreign);
        ADD_FAILURE() << "no assertion";
    } catch (const std::string& s) {
        EXPECT_EQ(s.rfind("assert \"bd\" failed at ", 0), 0u) << s;
    }
}

// file is the colour of every pixel in the loaded image. normal, highlight and disabled are the
// expected ARGB values of pixel (2, 1) in the three images produced.
struct recolour_case {
    const char* name;
    bool multicolor;
    ks::pixel_argb color, color_highlight;
    QRgb file;
    QRgb normal, highlight, disabled;
};

TEST(button_dark, recolouring)
{
    // A plain icon takes the given colour and keeps the file's alpha, and its disabled image
    // halves that alpha: 255 becomes 127 and 1 becomes 0. A multicolour icon keeps its file
    // colours in the normal image. The last case keeps white, with alpha 200 halved to 100 when
    // disabled.
    const recolour_case cases[] = {
        {"plain opaque", false, grey_icon, white_icon, qRgba(10, 20, 30, 255), qRgba(129, 136, 133, 255),
         qRgba(240, 240, 240, 255), qRgba(129, 136, 133, 127)},
        {"plain faint", false, grey_icon, white_icon, qRgba(255, 255, 255, 1), qRgba(129, 136, 133, 1),
         qRgba(240, 240, 240, 1), qRgba(129, 136, 133, 0)},
        {"multicolour shifted from the reference grey", true, grey_icon, white_icon, qRgba(200, 100, 50, 255),
         qRgba(200, 100, 50, 255), qRgba(255, 204, 157, 255), qRgba(200, 100, 50, 127)},
        {"multicolour reference itself", true, grey_icon, white_icon, qRgba(129, 136, 133, 255),
         qRgba(129, 136, 133, 255), qRgba(240, 240, 240, 255), qRgba(129, 136, 133, 127)},
        {"white icon with black colour stays white", true, 0xff000000u, white_icon, qRgba(255, 255, 255, 200),
         qRgba(255, 255, 255, 200), qRgba(255, 255, 255, 200), qRgba(255, 255, 255, 100)},
    };
    const QString dir = test_support::scratch_dir("button_dark_recolour");
    for (const recolour_case& c : cases) {
        // the multicolour icons carry the reference grey in their first pixel
        QImage image = filled(3, 2, c.file);
        // The black-coloured case gets no reference pixel. The checked pixel (2, 1) keeps the file
        // colour in every case.
        if (c.multicolor && c.color == grey_icon)
            image.setPixel(0, 0, qRgba(129, 136, 133, 255));
        // img_highlighter is driven directly. Its colour fields are set before load, which builds
        // all three images from the one file.
        ks::button_dark::img_highlighter h;
        h.multicolor = c.multicolor;
        h.color = c.color;
        h.color_highlight = c.color_highlight;
        h.load(write_icon(dir, QString("%1.png").arg(c.name), image));
        // ASSERT stops the whole test instead of dereferencing a missing image below.
        ASSERT_TRUE(h.image_normal && h.image_highlight && h.image_disabled) << c.name;
        EXPECT_EQ(h.width, 3) << c.name;
        // HexArgb text keeps the alpha that rgb() above drops, since the cases differ in alpha.
        auto hex = [](QRgb v) { return QColor::fromRgba(v).name(QColor::HexArgb).toStdString(); };
        EXPECT_EQ(hex(h.image_normal->pixel(2, 1)), hex(c.normal)) << c.name;
        EXPECT_EQ(hex(h.image_highlight->pixel(2, 1)), hex(c.highlight)) << c.name;
        EXPECT_EQ(hex(h.image_disabled->pixel(2, 1)), hex(c.disabled)) << c.name;
    }
}

// A palette PNG arrives as an 8-bit picture; its icon must equal the one from its 32-bit twin.
TEST(button_dark, palette_icon_equals_its_32_bit_twin)
{
    // Pixels cycle through the four table entries by (x + 2y) % 4, so every entry appears. Pixel
    // (1, 0) takes entry 1, the reference grey.
    QImage indexed(7, 5, QImage::Format_Indexed8);
    indexed.setColorTable({qRgba(0, 0, 0, 0), qRgba(129, 136, 133, 255), qRgba(200, 100, 50, 255),
                           qRgba(255, 255, 255, 90)});
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            indexed.setPixel(x, y, uint((x + 2 * y) % 4));
    const QString dir = test_support::scratch_dir("button_dark_palette");
    const QString palette_path = write_icon(dir, "palette.png", indexed);
    // The file is checked to have been saved as a palette PNG; otherwise both loads would read
    // 32-bit data and the comparison would prove nothing.
    ASSERT_EQ(QImage(palette_path).format(), QImage::Format_Indexed8) << "the fixture is a palette PNG";
    const QString twin_path = write_icon(dir, "twin.png", indexed.convertToFormat(QImage::Format_ARGB32));
    for (bool multicolor : {false, true}) {
        ks::button_dark::img_highlighter a, b;
        for (auto* h : {&a, &b}) {
            h->multicolor = multicolor;
            h->color = grey_icon;
            h->color_highlight = white_icon;
        }
        a.load(palette_path);
        b.load(twin_path);
        EXPECT_TRUE(*a.image_normal == *b.image_normal) << multicolor;
        EXPECT_TRUE(*a.image_highlight == *b.image_highlight) << multicolor;
        EXPECT_TRUE(*a.image_disabled == *b.image_disabled) << multicolor;
        // The reference grey at (1, 0) must become the white highlight colour in both modes.
        EXPECT_EQ(a.image_highlight->pixel(1, 0), qRgba(240, 240, 240, 255)) << multicolor;
    }
}

TEST(button_dark, checked_while_held)
{
    auto b = shown_button(30, 20);
    b->setCheckable(true);
    b->checked_while_held = true;
    int releases = 0;
    // on_release counts releases of any mouse button.
    b->on_release = [&](QMouseEvent*) { ++releases; };
    // A held left press checks the button and records the Shift modifier. Releasing unchecks it
    // and clears the modifiers.
    QTest::mousePress(b.get(), Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_TRUE(b->isChecked());
    EXPECT_EQ(b->modifiers(), int(Qt::ShiftModifier));
    QTest::mouseRelease(b.get(), Qt::LeftButton);
    EXPECT_FALSE(b->isChecked());
    EXPECT_EQ(b->modifiers(), 0);
    // Right presses toggle on press instead, and the release leaves the state alone.
    QTest::mousePress(b.get(), Qt::RightButton);
    EXPECT_TRUE(b->isChecked());
    QTest::mouseRelease(b.get(), Qt::RightButton);
    EXPECT_TRUE(b->isChecked()) << "the right button toggles and the state stays";
    QTest::mousePress(b.get(), Qt::RightButton);
    QTest::mouseRelease(b.get(), Qt::RightButton);
    EXPECT_FALSE(b->isChecked());
    // One left and two right releases give 3.
    EXPECT_EQ(releases, 3);
}

TEST(button_dark, only_checked_button_of_an_exclusive_group_can_be_unchecked)
{
    QWidget panel;
    auto* a = new ks::button_dark("a", &panel);
    auto* c = new ks::button_dark("c", &panel);
    // Moved below the first button so the two do not overlap and each click reaches its own
    // button.
    c->move(0, 40);
    QButtonGroup group;
    for (auto* b : {a, c}) {
        b->setCheckable(true);
        group.addButton(b);
    }
    group.setExclusive(true);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    QTest::mouseClick(a, Qt::LeftButton);
    EXPECT_TRUE(a->isChecked());
    QTest::mouseClick(a, Qt::LeftButton);
    EXPECT_TRUE(a->isChecked()) << "plain exclusive group keeps it";
    // With the flag set, clicking the checked button unchecks it and on_release still runs. The
    // group stays exclusive, as the last clicks show.
    a->uncheck_in_exclusive_group = true;
    bool released = false;
    a->on_release = [&](QMouseEvent*) { released = true; };
    QTest::mouseClick(a, Qt::LeftButton);
    EXPECT_FALSE(a->isChecked());
    EXPECT_TRUE(released);
    EXPECT_TRUE(group.exclusive());
    QTest::mouseClick(c, Qt::LeftButton);
    QTest::mouseClick(a, Qt::LeftButton);
    EXPECT_TRUE(a->isChecked());
    EXPECT_FALSE(c->isChecked()) << "still exclusive";
}

} // namespace
