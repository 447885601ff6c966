/*
 * Builds the main window: it installs dialog hooks and fonts, builds the interface, connects each
 * control to its handler, sets the image view's event and paint callbacks, and paints the panels
 * with fixed colours and a framed border. pipeline.constructing stays set through all of this and
 * through load_settings and the command-line load, so no development runs until the end, where one
 * update_image follows and remote commands resume. A 100 ms timer polls check_workers to bring
 * thumbnail previews back on the GUI thread. install_shortcuts maps keys to thumbnail navigation
 * and button clicks, and draw_frame stretches a 9×9 frame image around a panel.
 */
#include "main_window.h"
#include "development/histogram_painting.h"
#include "photoshop/photoshop_api.h"
#include "photoshop/photoshop_waiting_overlay.h"
#include "tint_wheel.h"

#include "ks/foundation/application_log.h"
#include "ks/widgets/application_information_box.h"
#include "ks/widgets/button_combobox.h"
#include "ks/widgets/button_dark.h"
#include "ks/widgets/checkbox.h"
#include "ks/widgets/fader.h"
#include "ks/widgets/graphics_view.h"
#include "ks/widgets/histogram.h"
#include "ks/widgets/spinbox.h"
#include "ks/widgets/view_widget.h"
#include "ks/widgets/widget_image_area.h"
#include "lfgui/qt_hybrid.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QPainter>
#include <QShortcut>
#include <QTimer>

#include <cmath>

namespace {

// Both key combinations open the log window; with no log instance the shortcuts are still created
// but do nothing.
void install_log_window_shortcuts(ks::application_log* log, QWidget* parent)
{
    for (const QKeySequence& key : {QKeySequence(Qt::CTRL + Qt::SHIFT + Qt::Key_L),
                                    QKeySequence(Qt::CTRL + Qt::SHIFT + Qt::Key_R)}) {
        auto* shortcut = new QShortcut(key, parent);
        // Window context: the keys act only while the parent's window is active.
        shortcut->setContext(Qt::WindowShortcut);
        if (log)
            QObject::connect(shortcut, &QShortcut::activated, log, &ks::application_log::open_log_window);
    }
}

} // namespace

MainWindow::MainWindow(QWidget* parent, QStringList arguments_)
    : ks::main_window(parent)
    , image_border(":/images/border.png")
    , image_border_topflat(":/images/border_topflat.png")
    , arguments(std::move(arguments_))
{
    // Open and save dialogs are reached only through these hooks, so exports and loads share one
    // place to change them.
    dialogs.open_files = [](QWidget* owner, const QString& caption, const QString& start, const QString& filter) {
        return QFileDialog::getOpenFileNames(owner, caption, start, filter);
    };
    dialogs.save_file = [](QWidget* owner, const QString& caption, const QString& proposed, const QString& filter) {
        return QFileDialog::getSaveFileName(owner, caption, proposed, filter);
    };

    // Set before build_interface creates the buttons.
    ks::button_dark::enable_padding = false;
    pipeline.constructing = true;

    QFontDatabase::addApplicationFont(":/images/FreeSans.ttf");
    QFontDatabase::addApplicationFont(":/images/FreeSansBold.ttf");
    QApplication::setFont(QFont("FreeSans", 12));
    font_bold = QFont("FreeSansBold");
    // 75 is Qt's bold weight value.
    font_bold.setWeight(75);
    font_bold.setPointSize(14);

    install_log_window_shortcuts(ks::application_log::instance(), this);

    // Zeroed before the polling timer starts, since check_workers returns early while it is zero
    // or below.
    thumbnail_jobs_pending.store(0);
    setAcceptDrops(true);

    setup_remote_mode();

    ks::application_information_box::install(this, {});

    setMinimumSize(850, 400);
    resize(1050, 897);
    QApplication::setWindowIcon(QIcon(":/icons.icns"));

    // Every widget pointer connected below is created here, so nothing may be wired before this
    // call.
    build_interface();

    // Top bar.
    connect(button_settings, &QPushButton::clicked, this, [this] { open_settings_dialog(); });
    connect(button_load_file, &QPushButton::clicked, this, [this] { open_image_file_dialog(); });
    connect(button_get_from_photoshop, &QPushButton::clicked, this, &MainWindow::get_from_photoshop);
    connect(button_save_image, &QPushButton::clicked, this, [this] { save_image(); });
    connect(button_send_image_to_photoshop, &QPushButton::clicked, this, &MainWindow::send_image_to_photoshop);
    connect(button_save_lut, &QPushButton::clicked, this, [this] { save_as_lut(); });
    connect(button_send_lut_to_photoshop, &QPushButton::clicked, this, &MainWindow::send_lut_to_photoshop);
    // A direct connection calls on_crop_clicked inside the click itself, and the button as context
    // drops the connection with it.
    connect(button_crop, &QPushButton::clicked, button_crop, [this] { on_crop_clicked(); }, Qt::DirectConnection);
    connect(button_rotate, &QPushButton::clicked, button_rotate, [this] { on_rotate_clicked(); }, Qt::DirectConnection);
    // Every value change redevelops; on_image_loaded resets the spinbox under a QSignalBlocker so
    // a new image isn't developed twice.
    connect(spinbox_rotation, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, [this] { update_image(); });
    connect(button_auto_align, &QPushButton::clicked, this, [this] { on_auto_align_clicked(); });
    connect(button_invert, &QPushButton::clicked, this, [this] { on_invert_clicked(); });
    connect(button_hatching, &QPushButton::clicked, button_hatching, [this] { update_image(); }, Qt::DirectConnection);
    connect(button_show_result, &QPushButton::clicked, this, [this] { update_image(); });
    connect(button_about, &QPushButton::clicked, this, [this] { show_about(); });

    // Image view.
    ks::graphics_view* view = widget_image_area->view_widget->view;
    view->on_drop = [this](QDropEvent* e) { dropEvent(e); };
    // Runs before each paint of the view, so pans and zooms can trigger a new development.
    view->paint_before = [this](QPainter&) { redevelop_if_view_changed(); };
    view->paint_after = [this](QPainter& painter) { view_paint_after(painter); };
    view->on_mouse_press = [this](QMouseEvent* e) { view_mouse_press(e); };
    view->on_mouse_move = [this](QMouseEvent* e, bool& pass_on) { view_mouse_move(e, pass_on); };
    view->on_click = [this](QMouseEvent* e) { view_click(e); };
    view->on_mouse_release = [this](QMouseEvent* e) { view_mouse_release(e); };
    view->on_space_drag = [this](int dx, int dy) { view_space_drag(dx, dy); };
    widget_image_area->view_widget->on_drop = [this](QDropEvent* e) { dropEvent(e); };
    // Direct: on_image_loaded runs inside widget_image_area->load_image, before load_image_file
    // records current_file.
    connect(widget_image_area, &ks::widget_image_area::signal_image_load, widget_image_area,
            [this] { on_image_loaded(); }, Qt::DirectConnection);
    // load_image_file clears last_load_failure before loading; this handler fills it during the
    // same call so the reason is ready when loading returns false.
    connect(widget_image_area, &ks::widget_image_area::signal_image_load_failed, widget_image_area,
            [this](const QString& reason) { last_load_failure = reason; }, Qt::DirectConnection);
    connect(widget_image_area, &ks::widget_image_area::signal_image_save, widget_image_area,
            [this] { save_image(); }, Qt::DirectConnection);

    // Development controls.
    auto percent = [](float v) { return exp10f(v / 100.0f) / 100.0f; };
    slider_values_high->display_value = percent;
    slider_values_low->display_value = percent;
    // A gamma fader value of 22 shows as 2.2.
    slider_gamma->display_value = [](float v) { return v / 10.0f; };
    const std::pair<ks::fader_long_round*, const fader_definition*> faders[] = {
        {slider_values_high, &development_faders::values_high},
        {slider_values_low, &development_faders::values_low},
        {slider_values_desaturate, &development_faders::values_desaturate},
        {slider_black_point, &development_faders::black_point},
        {slider_white_point, &development_faders::white_point},
        {slider_gamma, &development_faders::gamma},
    };
    for (const auto& f : faders) {
        ks::fader_long_round* fader = f.first;
        const char* key = f.second->settings_key;
        // Each callback captures its own fader and settings key, so one handler serves all six.
        fader->on_value_changed = [this, fader, key](float) { on_fader_changed(fader, key); };
    }
    histogram_input->draw_function = [this](QPainter& painter, QRect rect) {
        const histogram_set& h = pipeline.histogram_input;
        // The input histogram marks the values area, truncated to int; the output histogram passes
        // -1 for both.
        draw_histogram(&painter, rect, h.red, h.green, h.blue, h.brightness, int(pipeline.values_area_low),
                       int(pipeline.values_area_high));
    };
    histogram_output->draw_function = [this](QPainter& painter, QRect rect) {
        const histogram_set& h = pipeline.histogram_output;
        draw_histogram(&painter, rect, h.red, h.green, h.blue, h.brightness, -1, -1);
    };
    connect(tint_wheel, &::tint_wheel::changed, this, [this] { on_tint_changed(); });
    connect(checkbox_booster, &QCheckBox::stateChanged, this, [this] { on_booster_changed(); });

    // Painters.
    static QImage logo;
    central_panel->on_paint([this](QPainter& painter) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(23, 23, 23));
        painter.drawRect(0, 0, central_panel->width(), central_panel->height());
    });
    top_bar->on_paint([](QPainter& painter) {
        if (logo.isNull())
            logo = QImage(":/images/logo_small.png");
        painter.drawImage(QPoint(20, 10), logo);
    });
    // The rectangle is one pixel short in each direction, so it ends inside the panel.
    auto fill = [](QPainter& painter, QWidget* panel, const QColor& colour) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawRect(0, 0, panel->width() - 1, panel->height() - 1);
    };
    image_panel->on_paint([this, fill](QPainter& painter) { fill(painter, image_panel, QColor(0, 0, 0, 255)); });
    sidebar_content->on_paint(
        [this, fill](QPainter& painter) { fill(painter, sidebar_content, QColor(47, 47, 47, 255)); });
    sidebar_section->on_paint([this](QPainter& painter) {
        draw_frame(painter, image_border_topflat, sidebar_section->width(), sidebar_section->height());
    });
    // The fill goes first so the frame is drawn over it.
    thumbnail_strip->on_paint([this, fill](QPainter& painter) {
        fill(painter, thumbnail_strip, QColor(47, 47, 47, 255));
        draw_frame(painter, image_border, thumbnail_strip->width(), thumbnail_strip->height());
    });
    progress_overlay->on_paint([this](QPainter& painter) {
        painter.setBrush(QColor(47, 47, 47, 130));
        painter.drawRect(0, 0, progress_overlay->width() - 1, progress_overlay->height() - 1);
    });
    progress_box->on_paint([this](QPainter& painter) {
        painter.setPen(QPen(QColor(147, 147, 147, 230), 3));
        painter.setBrush(QColor(47, 47, 47, 230));
        painter.drawRect(0, 0, progress_box->width() - 1, progress_box->height() - 1);
    });
    install_dropdown_painters();

    // check_workers runs every 100 ms on the GUI thread for as long as the window exists.
    thumbnail_timer = new QTimer(this);
    connect(thumbnail_timer, &QTimer::timeout, this, &MainWindow::check_workers);
    thumbnail_timer->start(100);

    install_shortcuts();

    app_nap.start_user("Halvaro");

    // Only a stored geometry is restored; otherwise the 1050×897 size set above stays.
    if (settings.contains("window_geometry"))
        restoreGeometry(settings.value("window_geometry").toByteArray());

    // Runs while constructing is still set, so restoring the faders and the last image triggers no
    // development; load errors from here go to the log, not a dialog.
    load_settings();

    qApp->installEventFilter(this);

    photoshop_overlay = new ks::photoshop_waiting_overlay(true, this);
    photoshop_overlay->set_text_top(tr("Waiting for Photoshop"));
    // Sized to the window as it is at this point.
    photoshop_overlay->setFixedSize(size());
    photoshop_overlay->hide();

    // mid(1) drops the program's own path; only the first remaining argument is tried, and only if
    // it is an existing file, replacing the image restored by load_settings.
    const QStringList rest = arguments.mid(1);
    if (!rest.isEmpty() && QFileInfo(rest.first()).isFile())
        load_image_file(rest.first(), load_request::Background);

    // The single development of the finished window, before remote commands are let through.
    pipeline.constructing = false;
    update_image();
    resume_remote_commands();
}

void MainWindow::install_shortcuts()
{
    struct key_action {
        QKeySequence key;
        std::function<void()> action;
    };
    const key_action keys[] = {
        {QKeySequence(Qt::Key_Right), [this] { navigate_thumbnails(thumbnail_step::Next); }},
        {QKeySequence(Qt::Key_Left), [this] { navigate_thumbnails(thumbnail_step::Previous); }},
        {QKeySequence(Qt::Key_Home), [this] { navigate_thumbnails(thumbnail_step::First); }},
        {QKeySequence(Qt::Key_End), [this] { navigate_thumbnails(thumbnail_step::Last); }},
        {QKeySequence(Qt::Key_Q), [this] { button_show_result->click(); }},
        {QKeySequence(Qt::Key_E), [this] { button_hatching->click(); }},
        {QKeySequence(Qt::Key_C), [this] { button_crop->click(); }},
        {QKeySequence(Qt::Key_R), [this] { button_rotate->click(); }},
        {QKeySequence(Qt::Key_Escape),
         [this] {
             // Leaves rotate mode by clicking the checked button, so its own clicked handler runs;
             // otherwise Escape does nothing.
             if (button_rotate->isChecked())
                 button_rotate->click();
         }},
    };
    for (const key_action& k : keys) {
        auto* shortcut = new QShortcut(k.key, this);
        // Application context: the keys act in any window of the application, not only this one.
        shortcut->setContext(Qt::ApplicationShortcut);
        // Copied out because keys is a local array gone by the time a shortcut fires.
        std::function<void()> action = k.action;
        connect(shortcut, &QShortcut::activated, this, [action] {
            try {
                action();
            } catch (...) {
                qCritical("%s: a shortcut's action failed", __PRETTY_FUNCTION__);
            }
        });
    }
}

// Expects a frame image of at least 9×9: 3-pixel corners at source offsets 0 and 6, with 1-pixel
// slices at offset 3 stretched along the edges.
void MainWindow::draw_frame(QPainter& painter, const QImage& frame, int w, int h)
{
    auto part = [&](qreal sx, qreal sy, qreal sw, qreal sh, qreal tx, qreal ty, qreal tw, qreal th) {
        // A negative target width or height keeps the source size, so corners are drawn 3×3
        // unscaled.
        painter.drawImage(QRectF(tx, ty, tw < 0 ? sw : tw, th < 0 ? sh : th), frame, QRectF(sx, sy, sw, sh));
    };
    part(0, 0, 3, 3, 0, 0, -1, -1);
    // For w = 100 the top-right corner lands at x = 97.
    part(6, 0, 3, 3, w - 3, 0, -1, -1);
    part(0, 6, 3, 3, 0, h - 3, -1, -1);
    part(6, 6, 3, 3, w - 3, h - 3, -1, -1);
    // The top edge stretches source column 3 across w - 6 pixels, 94 wide from x = 3 when w = 100.
    part(3, 0, 1, 3, 3, 0, w - 6, 3);
    part(3, 6, 1, 3, 3, h - 3, w - 6, 3);
    part(0, 3, 3, 1, 0, 3, 3, h - 6);
    part(6, 3, 3, 1, w - 3, 3, 3, h - 6);
}
