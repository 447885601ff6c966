/*
 * Builds the window's widget tree from lfgui::qt_hybrid panels, each child placed by a
 * placement_rule of offsets, fractions and anchors. The central panel holds a 57-pixel top bar,
 * the image panel, a 470-pixel sidebar on the right, a thumbnail strip at the bottom and a
 * progress overlay. The tint wheel and booster take their starting values from settings. The
 * sidebar section's index is kept so the resize handler can rewrite its height.
 */
#include "main_window.h"
#include "photoshop/photoshop_waiting_overlay.h"
#include "tint_wheel.h"

#include "ks/widgets/button_combobox.h"
#include "ks/widgets/button_dark.h"
#include "ks/widgets/checkbox.h"
#include "ks/widgets/fader.h"
#include "ks/widgets/graphics_view.h"
#include "ks/widgets/histogram.h"
#include "ks/widgets/label.h"
#include "ks/widgets/spinbox.h"
#include "ks/widgets/style_scrollbars.h"
#include "ks/widgets/view_widget.h"
#include "ks/widgets/widget_box_scrollable.h"
#include "ks/widgets/widget_image_area.h"
#include "lfgui/qt_hybrid.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>

#include <limits>

namespace {

// Arguments run x then y for each pair: position offset, position fraction, size offset, size
// fraction and anchor, with the anchor defaulting to 0.
lfgui::placement_rule rule(int x, int y, float rx, float ry, int w, int h, float rw, float rh, float ax = 0,
                           float ay = 0)
{
    lfgui::placement_rule r;
    r.position_offset[0] = x;
    r.position_offset[1] = y;
    r.position_fraction[0] = rx;
    r.position_fraction[1] = ry;
    r.size_offset[0] = w;
    r.size_offset[1] = h;
    r.size_fraction[0] = rw;
    r.size_fraction[1] = rh;
    r.anchor[0] = ax;
    r.anchor[1] = ay;
    return r;
}

// Right-aligned controls of the top bar.
lfgui::placement_rule top_right(int x, int y, int w, int h)
{
    // A position fraction of 1 on x makes x count from the right edge, so -90 places the settings
    // button 90 pixels left of it; the size stays fixed in pixels.
    return rule(x, y, 1, 0, w, h, 0, 0);
}

// Opaque ARGB greys passed to the icon buttons as their hover and resting tints.
const ks::pixel_argb icon_hover = 0xFFF0F0F0u;
const ks::pixel_argb icon_normal = 0xFF818885u;

// Style for the entries inside the drop-down panels: bold grey caption, lighter on hover, a
// stretched blank border image, and dark tooltips.
const char* const dropdown_button_style =
    "QPushButton{font-size:12px;font-weight:bold;color:rgb(146,152,148);border-style:none;border-width:3px;"
    "border-image:url(:/gui/button/blank_normal.png) 3 stretch;}QPushButton::hover{color:#d0d0d0;}"
    "QToolTip{border:1px solid rgb(99,99,99);background-image:none;background-color:rgb(47,47,47);"
    "color:rgb(228,228,228);font-size:10px;}";

// Style for the round Auto button, lighter when checked and lighter still on hover.
const char* const auto_align_style =
    "QPushButton         {color:#ffffff;background-color:rgb( 81, 81, 81);border-radius:5px;font-size:12px;}"
    "QPushButton::checked{color:#ffffff;background-color:rgb(113,113,113);}"
    "QPushButton::hover  {color:#ffffff;background-color:rgb(133,133,133);}"
    "QToolTip{border:1px solid rgb(99,99,99);background-image:none;background-color:rgb(47,47,47);"
    "color:rgb(228,228,228);font-size:10px;}";

ks::button_dark_flat* icon_button(const QString& icon, QWidget* parent)
{
    auto* button = new ks::button_dark_flat(QString(), parent);
    button->set_type("blank");
    button->set_icon(icon, -1, -1, icon_hover, icon_normal);
    return button;
}

ks::button_dark_flat* panel_button(const QString& caption, QWidget* parent)
{
    auto* button = new ks::button_dark_flat(caption, parent);
    button->set_type("blank");
    button->setStyleSheet(dropdown_button_style);
    return button;
}

// panel_height grows by 40 per entry: 80 for the two import entries and 160 for the four export
// ones. The box is created with the window as parent and moved into the top bar by its caller.
ks::button_combobox* dropdown(MainWindow* window, int panel_height)
{
    auto* box = new ks::button_combobox(QString(), 300, panel_height, window);
    box->panel->layout->setContentsMargins(10, 10, 10, 10);
    box->panel->layout->setSpacing(5);
    QFont font = box->font();
    font.setPixelSize(18);
    box->setFont(font);
    return box;
}

ks::fader_long_round* make_fader(bool logarithmic, const QString& caption, double minimum, double maximum, double value)
{
    // Every fader gets the same dark groove and grey caption, mark and value colours.
    auto* fader = new ks::fader_long_round(logarithmic, caption, 2, minimum, maximum, value, 0, 0, 0);
    fader->color_groove = QColor(35, 35, 35);
    fader->color_mark = QColor(100, 100, 100);
    fader->color_caption = QColor(144, 144, 144);
    fader->color_value = QColor(213, 213, 213);
    return fader;
}

} // namespace

void MainWindow::build_interface()
{
    central_panel = new lfgui::qt_hybrid(this);
    central_panel->setObjectName("central_panel");
    central_panel->setStyleSheet(
        "color:rgb(184,196,191);border-color:rgb(99,99,99);font-size:12px;background-color:rgb(47,47,47);");
    setCentralWidget(central_panel);

    // Built in this order, so the progress overlay is the last child of the central panel and, as
    // a later sibling, is stacked above the others.
    build_top_bar();
    build_image_panel();
    build_sidebar();
    build_thumbnail_strip();
    build_progress_overlay();
}

void MainWindow::build_top_bar()
{
    top_bar = new lfgui::qt_hybrid(central_panel);
    // Full width and 57 pixels high at the top.
    central_panel->add_widget(top_bar, rule(0, 0, 0, 0, 0, 57, 1, 0));

    button_settings = icon_button(":/images/icon_gear_wheel.png", top_bar);
    button_settings->scale_icon = true;
    button_settings->scaled_icon_width = 20;
    button_settings->setToolTip(tr("Shows the settings dialog."));
    // Counted from the right edge, the top bar runs: about at -50, settings -90, show result -130,
    // hatching -160, invert -190, rotation spinbox and Auto -310, rotate -350, crop -380, export
    // -410 and import -450.
    top_bar->add_widget(button_settings, top_right(-90, 8, 39, 39));

    button_import = dropdown(this, 80);
    button_import->setParent(top_bar);
    top_bar->add_widget(button_import, top_right(-450, 5, 40, 40));
    button_load_file = panel_button(tr("Load file..."), button_import->panel);
    button_get_from_photoshop = panel_button(tr("Get from Photoshop..."), button_import->panel);
    button_import->panel->layout->addWidget(button_load_file);
    button_import->panel->layout->addWidget(button_get_from_photoshop);

    button_export = dropdown(this, 160);
    button_export->setParent(top_bar);
    top_bar->add_widget(button_export, top_right(-410, 1, 40, 42));
    button_save_image = panel_button(tr("Save Image..."), button_export->panel);
    button_send_image_to_photoshop = panel_button(tr("Send Image to Photoshop..."), button_export->panel);
    button_save_lut = panel_button(tr("Save LUT..."), button_export->panel);
    button_send_lut_to_photoshop = panel_button(tr("Send LUT to Photoshop..."), button_export->panel);
    for (QWidget* b : {static_cast<QWidget*>(button_save_image), static_cast<QWidget*>(button_send_image_to_photoshop),
                       static_cast<QWidget*>(button_save_lut), static_cast<QWidget*>(button_send_lut_to_photoshop)})
        button_export->panel->layout->addWidget(b);

    button_crop = icon_button(":/images/icon_selection.png", top_bar);
    button_crop->setFixedSize(32, 32);
    button_crop->setCheckable(true);
    button_crop->setToolTip(tr("Activates crop mode which allows you to crop the image.\nHotkey: C"));
    top_bar->add_widget(button_crop, top_right(-380, 8, 36, 36));

    button_rotate = icon_button(":/images/icon_angle.png", top_bar);
    button_rotate->setFixedSize(32, 32);
    button_rotate->setCheckable(true);
    button_rotate->setToolTip(
        tr("Allows to align (rotate) the image with a vertical or horizontal element in the image.\nClick on a "
           "starting and an end point.\nHotkey: R\nAbort with Escape or a non-primary mouse button (for example "
           "right click or middle click for a default configured mouse)."));
    top_bar->add_widget(button_rotate, top_right(-350, 8, 36, 36));

    spinbox_rotation = new ks::spinbox_double(top_bar);
    spinbox_rotation->setFixedWidth(50);
    spinbox_rotation->setSuffix(QStringLiteral("\u00b0"));
    spinbox_rotation->setDecimals(2);
    // The range spans every double, so any angle can be typed; the field stays hidden until rotate
    // mode shows it.
    spinbox_rotation->setRange(std::numeric_limits<double>::lowest(), std::numeric_limits<double>::max());
    top_bar->add_widget(spinbox_rotation, top_right(-310, 5, 50, 18));
    spinbox_rotation->hide();

    button_auto_align = new ks::button_dark_round(tr("Auto"), top_bar);
    button_auto_align->setFixedHeight(20);
    button_auto_align->setToolTip(tr("Tries to automatically correct an image rotation."));
    button_auto_align->style_base = auto_align_style;
    button_auto_align->update_stylesheet();
    // Shares x with the spinbox and sits below it, from y 26.
    top_bar->add_widget(button_auto_align, top_right(-310, 26, 50, 18));
    button_auto_align->hide();

    button_invert = new ks::button_dark(QString(), top_bar);
    button_invert->set_type("blank");
    button_invert->set_icon(":/images/icon_invert.png", -1, -1, icon_hover, icon_normal);
    button_invert->setCheckable(true);
    top_bar->add_widget(button_invert, top_right(-190, 15, 25, 25));

    button_hatching = new ks::button_dark_flat(QString(), top_bar);
    button_hatching->set_type("blank");
    button_hatching->set_multicolor_icon(":/images/icon_hatching_off.png", -1, -1, icon_hover, icon_normal);
    button_hatching->set_checked_icon(":/images/icon_hatching_on.png", -1, -1, icon_hover, icon_normal);
    button_hatching->setFixedSize(32, 30);
    button_hatching->setCheckable(true);
    button_hatching->setToolTip(
        tr("Highlights all completely black (0,0,0) and white (255,255,255) pixels with a red hatching\nand when at "
           "least one color channel is 0 or 255 with a red-green-blue hatching.\nHotkey: E"));
    top_bar->add_widget(button_hatching, top_right(-160, 9, 36, 36));

    button_show_result = new ks::button_dark_flat(QString(), top_bar);
    button_show_result->set_type("blank");
    button_show_result->set_multicolor_icon(":/images/icon_eye_inactive.png", -1, -1, icon_hover, icon_normal);
    button_show_result->set_checked_icon(":/images/icon_eye_active.png", -1, -1, icon_hover, icon_normal);
    button_show_result->setFixedSize(24, 23);
    button_show_result->setCheckable(true);
    // Starts checked, so the result rather than the original is shown first.
    button_show_result->setChecked(true);
    button_show_result->scale_icon = true;
    button_show_result->scaled_icon_width = 23;
    button_show_result->setToolTip(tr("Toggles between original image and resulting image.\nHotkey: Q"));
    top_bar->add_widget(button_show_result, top_right(-130, 7, 38, 38));

    button_about = icon_button(":/images/info_round.png", top_bar);
    button_about->scale_icon = true;
    button_about->scaled_icon_width = 20;
    button_about->setToolTip(tr("Shows the about dialog."));
    top_bar->add_widget(button_about, top_right(-50, 8, 38, 38));
}

void MainWindow::build_image_panel()
{
    image_panel = new lfgui::qt_hybrid(central_panel);
    // A size offset of -470 with size fraction 1 leaves room for the 470-pixel sidebar on the
    // right.
    central_panel->add_widget(image_panel, rule(0, 57, 0, 0, -470, -192, 1, 1));

    widget_image_area = new ks::widget_image_area(this, true, false, true);
    widget_image_area->setParent(image_panel);
    image_panel->add_widget(widget_image_area, rule(0, 0, 0, 0, 0, 0, 1, 1));
    widget_image_area->view_widget->set_background_grayscale(40);
    // NoDrag leaves panning to view_mouse_move, which recentres the view itself.
    widget_image_area->view_widget->view->setDragMode(QGraphicsView::NoDrag);
    widget_image_area->view_widget->setAcceptDrops(true);
    widget_image_area->view_widget->view->setAcceptDrops(true);
    // The view is given a pointer to the displayed QImage, not a copy of it.
    widget_image_area->view_widget->view->viewport_image = &widget_image_area->image_display.impl;
}

void MainWindow::build_sidebar()
{
    sidebar_content = new lfgui::qt_hybrid();
    sidebar = new QScrollArea(central_panel);
    sidebar->setWidget(sidebar_content);
    sidebar->setWidgetResizable(true);
    sidebar->setContentsMargins(0, 0, 0, 0);
    sidebar->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    sidebar->horizontalScrollBar()->setEnabled(false);
    sidebar->setStyleSheet("border-style:none;background-color:rgb(47,47,47);");
    ks::style_scrollbars<QScrollArea>(sidebar);
    // An x fraction of 1 with anchor -1 puts the 470-pixel-wide sidebar against the right edge;
    // its height is the panel's minus 207.
    central_panel->add_widget(sidebar, rule(0, 57, 1, 0, 470, -207, 0, 1, -1, 0));

    sidebar_section = new lfgui::qt_hybrid(sidebar_content);
    sidebar_content->add_widget(sidebar_section, rule(0, 0, 0, 0, 0, 631, 1, 0));
    // Index of the section just added; the resize handler uses it to set the section's height to
    // the window height, at least 838, minus 207.
    sidebar_section_index = int(sidebar_content->embedded_widgets.size()) - 1;

    histogram_input = new ks::histogram(sidebar_section);
    sidebar_section->add_widget(histogram_input, rule(10, 10, 0, 0, 453, 70, 0, 0));

    // Caption, range and start value come from the pipeline's table of faders.
    struct fader_place {
        ks::fader_long_round** member;
        const fader_definition& definition;
        int y;
    };
    // Rows sit 50 pixels apart from y 90, between the input histogram at 10 and the output
    // histogram at 390.
    const fader_place faders[] = {
        {&slider_values_high, development_faders::values_high, 90},
        {&slider_values_low, development_faders::values_low, 140},
        {&slider_values_desaturate, development_faders::values_desaturate, 190},
        {&slider_black_point, development_faders::black_point, 240},
        {&slider_white_point, development_faders::white_point, 290},
        {&slider_gamma, development_faders::gamma, 340},
    };
    for (const fader_place& f : faders) {
        // Captions are translated in the MainWindow context, as tr() in this class does, because
        // the table holds plain strings.
        const fader_definition& d = f.definition;
        *f.member = make_fader(d.logarithmic, QCoreApplication::translate("MainWindow", d.caption), d.minimum,
                               d.maximum, d.initial);
        (*f.member)->setParent(sidebar_section);
        sidebar_section->add_widget(*f.member, rule(20, f.y, 0, 0, 430, 42, 0, 0));
    }

    histogram_output = new ks::histogram(sidebar_section);
    sidebar_section->add_widget(histogram_output, rule(10, 390, 0, 0, 453, 70, 0, 0));

    tint_wheel = new ::tint_wheel(sidebar_section);
    sidebar_section->add_widget(tint_wheel, rule(134, 460, 0, 0, 180, 160, 0, 0));
    // Stored values win; without them hue and factor start at 0 and saturation at 0.5.
    tint_wheel->hue = settings.value("tint_wheel_hue", 0.0).toFloat();
    tint_wheel->factor = settings.value("tint_wheel_factor", 0.0).toFloat();
    tint_wheel->saturation = settings.value("tint_wheel_saturation", 0.5).toFloat();

    checkbox_booster = new ks::checkbox(tr("x2"), sidebar_section, false);
    // The booster starts unchecked unless stored as checked; the stored factor is used as it is,
    // not halved again.
    checkbox_booster->setChecked(settings.value("tint_wheel_booster", false).toBool());
    sidebar_section->add_widget(checkbox_booster, rule(315, 527, 0, 0, 60, 25, 0, 0));

    label_maker = new ks::label(tr("by Kestrova"), sidebar_section);
    label_maker->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // A y fraction of 1 with anchors of -1 places this label from the section's bottom edge.
    sidebar_section->add_widget(label_maker, rule(450, -5, 0, 1, 200, 15, 0, 0, -1, -1));

    // Keeps the content at least 630 pixels high; the resize handler later fixes its height and
    // turns on the vertical scroll bar below 632.
    if (sidebar_content->minimumHeight() < 630)
        sidebar_content->setFixedHeight(630);
}

void MainWindow::build_thumbnail_strip()
{
    thumbnail_strip = new lfgui::qt_hybrid(central_panel);
    // 150 pixels high and full width, tied to the bottom edge by a y fraction of 1 and anchor -1.
    central_panel->add_widget(thumbnail_strip, rule(0, 0, 0, 1, 0, 150, 1, 0, 0, -1));
    thumbnail_box = new ks::widget_box_scrollable(true);
    thumbnail_box->setParent(thumbnail_strip);
    thumbnail_box->content_layout->setSpacing(4);
    // The scrollable box is inset 5 pixels on each side.
    thumbnail_strip->add_widget(thumbnail_box, rule(5, 5, 0, 0, -10, -10, 1, 1));
}

void MainWindow::build_progress_overlay()
{
    progress_overlay = new lfgui::qt_hybrid(central_panel);
    central_panel->add_widget(progress_overlay, rule(0, 0, 0, 0, 0, 0, 1, 1));
    progress_box = new lfgui::qt_hybrid(progress_overlay);
    // Anchors of -0.5 centre the 220x110 box on the overlay's midpoint.
    progress_overlay->add_widget(progress_box, rule(0, 0, 0.5f, 0.5f, 220, 110, 0, 0, -0.5f, -0.5f));

    progress_label_top = new QLabel(progress_box);
    progress_label_top->setStyleSheet("background-color:none;");
    progress_label_top->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    progress_box->add_widget(progress_label_top, rule(20, 5, 0, 0, -40, 40, 1, 0));
    progress_bar = new QProgressBar(progress_box);
    progress_bar->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    ks::style_progressbar<QProgressBar>(progress_bar);
    progress_box->add_widget(progress_bar, rule(20, 50, 0, 0, -40, 30, 1, 0));
    progress_label_bottom = new QLabel(progress_box);
    progress_label_bottom->setStyleSheet("background-color:none;");
    progress_box->add_widget(progress_label_bottom, rule(20, 85, 0, 0, 200, 20, 0, 0));
    // Starts hidden so it does not cover the window.
    progress_overlay->hide();
}
