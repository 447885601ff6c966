/*
 * Builds one dark panel holding every skinned control in several states, saves it as a picture to
 * look at by eye, and checks a few pixels. The gallery class places each control at fixed panel
 * coordinates. It records the placed controls so the test can check each one afterwards. The test
 * first puts some controls into live states: one fold is collapsed, the drop-down panel is opened
 * and one button is hovered. It then grabs the panel and lays three shown dialogs beside it on one
 * sheet. It checks that the dialogs and an empty corner show panel_colour, and that each recorded
 * control changed at least one pixel inside its own rectangle.
 */
#include "ks/qt/layout.h"
#include "ks/qt/widget_fold.h"
#include "ks/widgets/button.h"
#include "ks/widgets/button_combobox.h"
#include "ks/widgets/button_dark.h"
#include "ks/widgets/checkbox.h"
#include "ks/widgets/combobox.h"
#include "ks/widgets/fader.h"
#include "ks/widgets/input_dialog.h"
#include "ks/widgets/message_box.h"
#include "ks/widgets/spinbox.h"
#include "support/test_support.h"

#include <QFontDatabase>
#include <QInputDialog>
#include <QLabel>
#include <QVBoxLayout>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// The panel's Window colour and also the reference for every pixel check below, so the dialog
// backgrounds are expected to match it exactly.
const QColor panel_colour(47, 47, 47);

// Every skinned control in its states on the dark panel, as one picture to look at.
class gallery {
public:
    // autoFillBackground makes the grab show panel_colour wherever no control paints, which the
    // corner and per-control checks depend on.
    gallery()
    {
        QPalette palette = panel.palette();
        palette.setColor(QPalette::Window, panel_colour);
        palette.setColor(QPalette::WindowText, QColor(198, 213, 210));
        panel.setPalette(palette);
        panel.setAutoFillBackground(true);
        // the application's font at the size the skin was drawn for
        QFontDatabase::addApplicationFont(":/images/FreeSans.ttf");
        QFont font("FreeSans");
        // A pixel size rather than a point size, so text metrics do not follow the screen's DPI.
        font.setPixelSize(13);
        panel.setFont(font);
        // The panel must contain the farthest controls: the toggle switch ends at x 946 and the
        // fold host ends at y 630.
        panel.resize(1000, 660);
    }

    // Reparenting hands ownership to the panel, which deletes the control with itself. A
    // non-positive width keeps the control's own size, as the faders and check boxes use. Every
    // control placed here is checked at the end for painted pixels.
    template <class W>
    W* place(W* w, int x, int y, int width = -1, int height = -1)
    {
        w->setParent(&panel);
        w->move(x, y);
        if (width > 0)
            w->resize(width, height);
        placed.push_back(w);
        return w;
    }

    // Captions are not added to placed, so the painted-pixel check skips them.
    void caption(const QString& text, int x, int y)
    {
        auto* label = new QLabel(text, &panel);
        label->move(x, y);
    }

    QWidget panel;
    // Non-owning. The panel owns these widgets.
    std::vector<QWidget*> placed;
};

TEST(skin_gallery, every_control_in_its_states)
{
    // The same pair is passed, in the same order, to every set_icon call below.
    const ks::pixel_argb grey_icon = 0xff818885u, white_icon = 0xfff0f0f0u;
    gallery g;

    g.caption("button_dark: released, pressed, checked, disabled, header, text colour", 10, 5);
    int x = 10;
    // x is captured by reference, so each call uses the current column. With width 125 and step
    // 130 there is a 5 px gap, and the third button sits at 270.
    auto dark = [&](const QString& text) { return g.place(new ks::button_dark(text), x, 25, 125, 28); };
    dark("Released");
    x += 130;
    // setDown shows the pressed look without a click.
    dark("Pressed")->setDown(true);
    x += 130;
    auto* checked = dark("Checked");
    checked->setCheckable(true);
    checked->setChecked(true);
    x += 130;
    dark("Disabled")->setEnabled(false);
    x += 130;
    dark("Header")->set_type("header");
    x += 130;
    dark("Coloured")->set_text_color(0xffe0a040u);
    x += 130;
    // Only placed here. Its hover state is produced later by a real mouse move, just before the
    // grab.
    auto* hovered = dark("Hovered");

    g.caption("icons: plain, checked with frame, multicolour, scaled, flat, round", 10, 62);
    auto* plain = g.place(new ks::button_dark_flat(), 10, 82, 32, 32);
    plain->set_type("blank");
    plain->set_icon(":/images/icon_selection.png", -1, -1, white_icon, grey_icon);
    auto* framed = g.place(new ks::button_dark_flat(), 50, 82, 32, 32);
    framed->set_type("blank");
    framed->setCheckable(true);
    framed->set_icon(":/images/icon_angle.png", -1, -1, white_icon, grey_icon);
    framed->set_style(true, false, true, false);
    framed->setChecked(true);
    auto* hatching = g.place(new ks::button_dark_flat(), 90, 82, 32, 30);
    hatching->set_type("blank");
    hatching->setCheckable(true);
    hatching->set_multicolor_icon(":/images/icon_hatching_off.png", -1, -1, white_icon, grey_icon);
    hatching->set_checked_icon(":/images/icon_hatching_on.png", -1, -1, white_icon, grey_icon);
    auto* hatching_on = g.place(new ks::button_dark_flat(), 130, 82, 32, 30);
    hatching_on->set_type("blank");
    hatching_on->setCheckable(true);
    hatching_on->set_multicolor_icon(":/images/icon_hatching_off.png", -1, -1, white_icon, grey_icon);
    hatching_on->set_checked_icon(":/images/icon_hatching_on.png", -1, -1, white_icon, grey_icon);
    hatching_on->setChecked(true);
    auto* eye = g.place(new ks::button_dark_flat(), 170, 82, 24, 23);
    eye->set_type("blank");
    eye->setCheckable(true);
    // With scale_icon set, the icon is drawn at scaled_icon_width, here 23 on a 24 px wide button.
    eye->scale_icon = true;
    eye->scaled_icon_width = 23;
    eye->set_multicolor_icon(":/images/icon_eye_inactive.png", -1, -1, white_icon, grey_icon);
    eye->set_checked_icon(":/images/icon_eye_active.png", -1, -1, white_icon, grey_icon);
    auto* gear = g.place(new ks::button_dark_flat(), 200, 82, 39, 39);
    gear->set_type("blank");
    gear->scale_icon = true;
    gear->scaled_icon_width = 20;
    gear->set_icon(":/images/icon_gear_wheel.png", -1, -1, white_icon, grey_icon);
    auto* info = g.place(new ks::button_dark_flat(), 240, 82, 38, 38);
    info->set_type("blank");
    info->scale_icon = true;
    info->scaled_icon_width = 20;
    info->set_icon(":/images/info_round.png", -1, -1, white_icon, grey_icon);
    auto* invert = g.place(new ks::button_dark(), 285, 86, 25, 25);
    invert->set_type("blank");
    invert->set_icon(":/images/icon_invert.png", -1, -1, white_icon, grey_icon);
    x = 320;
    // Five 23 px buttons in 25 px steps from 320. The last one ends at 443, before the flat button
    // at 450.
    for (const char* name : {"icon_paste", "icon_arrow_left", "icon_load", "icon_arrow_right", "icon_save"}) {
        auto* b = g.place(new ks::button_dark(), x, 88, 23, 22);
        b->set_style(false, false, false, false);
        b->set_icon(QString(":/images/%1.png").arg(name), -1, -1, white_icon, grey_icon);
        x += 25;
    }
    auto* flat = g.place(new ks::button_dark_flat("Flat"), 450, 86, 60, 26);
    flat->set_type("blank");
    auto* flat_checked = g.place(new ks::button_dark_flat("Checked"), 515, 86, 70, 26);
    flat_checked->set_type("blank");
    flat_checked->setCheckable(true);
    flat_checked->setChecked(true);
    g.place(new ks::button_dark_round("Auto"), 595, 86, 50, 20);
    auto* round_checked = g.place(new ks::button_dark_round("Round"), 655, 86, 60, 20);
    round_checked->setCheckable(true);
    round_checked->setChecked(true);

    g.caption("fader_long_round: Hi-Color, Gamma (logarithmic, split colours), no caption, disabled", 10, 130);
    auto* hi = g.place(new ks::fader_long_round(false, "Hi-Color: %1%", 2, 0, 400, 100, 0, 0, 0), 10, 150);
    hi->set_value(250, false);
    auto* gamma = g.place(new ks::fader_long_round(true, "Gamma: %1", 2, 1, 100, 10, 0, 0, 0), 280, 150);
    gamma->color_groove = QColor(35, 35, 35);
    gamma->color_mark = QColor(100, 100, 100);
    gamma->color_caption = QColor(144, 144, 144);
    gamma->color_value = QColor(213, 213, 213);
    g.place(new ks::fader_long_round(false, "", 0, 0, 100, 50, 0, 0, 0), 550, 160);
    g.place(new ks::fader_long_round(false, "Black Point: %1", 2, 0, 200, 100, 0, 0, 0), 10, 200)->setEnabled(false);
    // The three numbers that are 0, 400 and 100 for Hi-Color are all 5 here. The control must
    // still paint something, or the final check fails.
    g.place(new ks::fader_long_round(false, "Empty: %1", 0, 5, 5, 5, 0, 0, 0), 280, 200);

    g.caption("vertical faders", 10, 250);
    x = 10;
    // Three faders at 10, 40 and 70. x leaves the loop at 100, so the next two faders sit at 100
    // and 130.
    for (double v : {0.0, 50.0, 100.0}) {
        g.place(new ks::fader_normal_vertical(0, 100, v, false, true), x, 270);
        x += 30;
    }
    g.place(new ks::fader_normal_vertical(0, 100, 25, false, false), x, 270);
    x += 30;
    g.place(new ks::fader_normal_vertical(0, 100, 75, false, true), x, 270)->setEnabled(false);
    g.place(new ks::fader_normal_vertical_texts(0, 100, 80, false, true, "+", "-"), 160, 268);
    g.place(new ks::fader_normal_vertical_texts(0, 100, 30, false, false, "Top", ""), 190, 268);

    g.caption("check boxes, radio, spin box, combo boxes, line edits", 230, 250);
    g.place(new ks::checkbox("Unchecked"), 230, 270);
    g.place(new ks::checkbox("Checked", nullptr, true), 355, 270);
    g.place(new ks::checkbox("Disabled"), 465, 270)->setEnabled(false);
    g.place(new ks::checkbox("Disabled checked", nullptr, true), 575, 270)->setEnabled(false);
    auto* colour = g.place(new ks::checkbox("x2 colour"), 230, 300);
    colour->init(6, QColor(200, 80, 60), "", "", QColor(198, 213, 210));
    auto* colour_checked = g.place(new ks::checkbox("colour checked", nullptr, true), 340, 300);
    colour_checked->init(6, QColor(200, 80, 60), "", "", QColor(198, 213, 210));
    auto* flat_box = g.place(new ks::checkbox_flat("Flat picture", nullptr, true), 500, 300);
    flat_box->image_checked = QImage(":/images/icon_eye_active.png");
    flat_box->image_unchecked = QImage(":/images/icon_eye_inactive.png");
    g.place(new ks::checkbox_flat("Flat, no picture"), 640, 300);
    g.place(new ks::radio("Radio"), 230, 330);
    auto* spin = g.place(new ks::spinbox_double(), 330, 330, 60, 20);
    spin->setSuffix(QStringLiteral("°"));
    spin->setValue(12.5);
    auto* spin_off = g.place(new ks::spinbox_double(), 400, 330, 60, 20);
    spin_off->setEnabled(false);
    auto* combo = g.place(new ks::combobox(true), 470, 330, 120, 22);
    combo->addItems({"English", "Deutsch", "Français"});
    auto* lined = g.place(new ks::lineedit(), 230, 365, 120, 22);
    lined->setText("Line edit");
    auto* red = g.place(new ks::lineedit(), 360, 365, 120, 22);
    red->setText("Red border");
    red->border_color = QColor(255, 12, 0);
    red->update_style();
    auto* off = g.place(new ks::lineedit(), 490, 365, 120, 22);
    off->setText("Disabled");
    off->setEnabled(false);
    auto* select = g.place(new ks::combobox_lineedit(), 620, 365, 120, 22);
    select->setText("combobox_lineedit");

    g.caption("button_combobox with its panel open", 230, 400);
    // custom_paint draws the icon and the label text itself. The static image is loaded on the
    // first paint only and is then shared by every later call.
    auto* drop = g.place(new ks::button_combobox("Import", 300, 80, &g.panel), 230, 420, 120, 40);
    drop->custom_paint = [drop](QPainter& p) {
        static const QImage icon = QImage(":/images/load.png");
        p.drawImage(QRect(5, 9, 25, 22), icon);
        p.setPen(QColor(146, 152, 148));
        p.drawText(QRect(40, 0, drop->width() - 40, drop->height()), Qt::AlignVCenter, drop->text);
    };
    auto* load = new ks::button_dark_flat("Load file...");
    load->set_type("blank");
    // These buttons go into the drop-down's own panel, not through place, so the per-control check
    // does not cover them.
    drop->panel->layout->addWidget(load);
    auto* from_ps = new ks::button_dark_flat("Get from Photoshop");
    from_ps->set_type("blank");
    drop->panel->layout->addWidget(from_ps);

    g.caption("plain, html, toggle group (exclusive, framed), toggle switch", 560, 400);
    g.place(new ks::button("Plain"), 560, 420, 70, 26);
    g.place(new ks::button_html("<b>Bold</b> <i>html</i>"), 640, 420, 110, 26);
    // One shared group for the three toggles, so exclusive checking can act across them.
    auto group = std::make_shared<ks::button_toggle::group_type>();
    x = 760;
    for (const char* text : {"One", "Two", "Three"}) {
        auto* t = g.place(new ks::button_toggle(text), x, 420, 50, 26);
        t->exclusive = true;
        t->draw_frame = true;
        t->frame_follows_checked = true;
        t->set_group(group);
        x += 55;
    }
    // at(1) picks the toggle by its position in the group. The toggles joined in loop order, so
    // this is the second one.
    group->at(1)->setChecked(true);
    auto* toggle_switch =
        g.place(new ks::button_toggle_switch(":/gui/checkbox/unchecked.png", ":/gui/checkbox/checked.png"), 930, 425,
                16, 16);
    toggle_switch->setChecked(true);

    g.caption("fold panels in a grid layout (the second folded)", 560, 460);
    auto* host = g.place(new QWidget, 560, 480, 260, 150);
    auto* grid = new ks::qt::layout(1, false);
    // Two rows of 70 px fit inside the 150 px host.
    auto* fold = grid->add(new ks::qt::widget_fold("Options"), ks::qt::property::row_height = 70);
    fold->content_layout->add(new ks::checkbox("Inside the fold", nullptr, true));
    auto* folded = grid->add(new ks::qt::widget_fold("Folded"), ks::qt::property::row_height = 70);
    folded->content_layout->add(new ks::checkbox("Hidden"));
    host->setLayout(grid);

    // The window must be exposed before the synthetic clicks and moves below can reach mapped
    // widgets.
    g.panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&g.panel));
    // Clicking the header of the second fold collapses it, as its caption says.
    QTest::mouseClick(folded->button, Qt::LeftButton);
    QTest::mouseClick(drop, Qt::LeftButton);
    ASSERT_TRUE(drop->panel->isVisible());
    // Hover follows enter events, so QTRY_VERIFY keeps processing events until the button reports
    // the mouse over it.
    QTest::mouseMove(hovered, QPoint(20, 10));
    QTRY_VERIFY(hovered->underMouse());

    // RGB32 pixels are opaque, so the QColor comparisons with the opaque panel_colour test only
    // the RGB values.
    const QImage picture = g.panel.grab().toImage().convertToFormat(QImage::Format_RGB32);

    // the dialogs are shown, not run, and drawn beside the panel
    ks::message_box question(QMessageBox::Question, "Question", "Save the changes?",
                             QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, nullptr);
    // show rather than exec, so the test is not blocked by a modal loop.
    question.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&question));
    QInputDialog input;
    ks::style_dialog(input);
    input.setLabelText("Name:");
    input.setTextValue("Halvaro");
    input.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&input));
    QInputDialog input_flat;
    ks::style_dialog_flat(input_flat);
    input_flat.setLabelText("Flat:");
    input_flat.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&input_flat));
    const QImage dialogs[] = {question.grab().toImage(), input.grab().toImage(), input_flat.grab().toImage()};
    // The side column is as wide as the widest dialog and as tall as all dialogs plus a 10 px gap
    // after each. For example, heights 120, 100 and 90 give 340.
    int side_width = 0, side_height = 0;
    for (const QImage& d : dialogs) {
        side_width = std::max(side_width, d.width());
        side_height += d.height() + 10;
    }
    // A 10 px gap separates the panel from the dialog column. The height is whichever is taller,
    // the panel or the column.
    QImage sheet(picture.width() + side_width + 10, std::max(picture.height(), side_height), QImage::Format_RGB32);
    // A dark fill that differs from panel_colour, so the gaps stay visible in the saved sheet.
    sheet.fill(QColor(20, 20, 20));
    {
        QPainter p(&sheet);
        p.drawImage(0, 0, picture);
        int y = 0;
        for (const QImage& d : dialogs) {
            p.drawImage(picture.width() + 10, y, d);
            y += d.height() + 10;
        }
    }
    const QString dir = test_support::scratch_dir("skin_gallery");
    ASSERT_TRUE(sheet.save(dir + "/skin_gallery.png"));
    // The sample point is 2 px in from the left edge at half height, where the test expects plain
    // background.
    for (const QImage& d : dialogs)
        EXPECT_EQ(QColor(d.pixel(2, d.height() / 2)), panel_colour) << "dialog background";

    // No control reaches the bottom-right corner, so it must still show bare panel.
    EXPECT_EQ(QColor(picture.pixel(picture.width() - 2, picture.height() - 2)), panel_colour);
    // every control painted something of its own on the panel
    for (QWidget* w : g.placed) {
        // Widget geometry is in panel coordinates, which are also the grab's coordinates.
        // Intersecting with the image bounds keeps the pixel reads inside it.
        const QRect r = w->geometry() & picture.rect();
        int own = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int xx = r.left(); xx <= r.right(); ++xx)
                own += QColor(picture.pixel(xx, y)) != panel_colour;
        // The class name and position identify which control painted nothing.
        EXPECT_GT(own, 0) << w->metaObject()->className() << " at " << r.x() << "," << r.y();
    }
}

} // namespace
