#pragma once
#include "development/development_pipeline.h"
#include "photoshop/photoshop_api.h"
#include "remote/ipc_v2_server.h"

#include "ks/foundation/app_nap_manager.h"
#include "ks/foundation/thread.h"
#include "ks/lut/lut_rgba_variable.h"
#include "ks/widgets/main_window.h"

#include <QCoreApplication>
#include <QDir>
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QSettings>
#include <QStringList>
#include <QTransform>
#include <QValidator>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

class QLabel;
class QProgressBar;
class QScrollArea;
class QTimer;
class tint_wheel;
struct crop_edges;

namespace lfgui {
class qt_hybrid;
}

namespace ks {
class button_combobox;
class button_dark;
class button_dark_flat;
class button_dark_round;
class checkbox;
class fader_long_round;
class histogram;
class label;
class photoshop_waiting_overlay;
class spinbox_double;
class widget_box_scrollable;
class widget_image_area;
class widget_thumbnail;
} // namespace ks

// The application's only window: the image view, the development controls, the thumbnail
// strip of the current folder and the actions that bring images in and send results out.
class MainWindow : public ks::main_window {
    Q_OBJECT
public:
    // Who asked for a load: the user (a failure is shown in a box) or the program itself
    // (settings, command line, remote: a failure becomes a log line).
    enum class load_request { Interactive, Background };

    // The platform's file dialogs; tests replace them to drive the real actions.
    struct file_dialogs {
        std::function<QStringList(QWidget* parent, const QString& caption, const QString& start, const QString& filter)>
            open_files;
        std::function<QString(QWidget* parent, const QString& caption, const QString& proposed, const QString& filter)>
            save_file;
    };

    explicit MainWindow(QWidget* parent = nullptr, QStringList arguments = QCoreApplication::arguments());
    ~MainWindow() override;

    void update_image();
    void save_image();
    void save_as_lut();
    ks::lut_rgba_variable calc_lut();
    void load_settings();
    void save_settings();
    // Whether the image was loaded; a failure keeps everything that was shown.
    bool load_image_file(const QString& path, load_request request = load_request::Background);
    void apply_watermark(ks::image_unified<ks::image_freeimage>& image);
    QString get_ps_extra_text() const;
    void update_thumbnails();

    // Thumbnail navigation of the arrow, Home and End keys.
    enum class thumbnail_step { Next, Previous, First, Last };
    void navigate_thumbnails(thumbnail_step step);

    // Members of the user interface.
    QSettings settings;
    ks::widget_image_area* widget_image_area = nullptr;
    // The loaded image's folder as a path; empty until a load names a folder (QDir("") would
    // list the working directory).
    QString current_dir;
    ks::button_combobox* button_import = nullptr;
    ks::button_dark_flat* button_load_file = nullptr;
    ks::button_dark_flat* button_get_from_photoshop = nullptr;
    ks::button_combobox* button_export = nullptr;
    ks::button_dark_flat* button_save_image = nullptr;
    ks::button_dark_flat* button_send_image_to_photoshop = nullptr;
    ks::button_dark_flat* button_save_lut = nullptr;
    ks::button_dark_flat* button_send_lut_to_photoshop = nullptr;
    ks::photoshop_waiting_overlay* photoshop_overlay = nullptr;
    lfgui::qt_hybrid* sidebar_content = nullptr;
    QScrollArea* sidebar = nullptr;
    int sidebar_section_index = -1;
    ks::button_dark_flat* button_crop = nullptr;
    ks::button_dark_flat* button_hatching = nullptr;
    ks::button_dark_flat* button_show_result = nullptr;
    ks::spinbox_double* spinbox_rotation = nullptr;
    ks::button_dark_flat* button_rotate = nullptr;
    ks::button_dark_round* button_auto_align = nullptr;
    ks::histogram* histogram_input = nullptr;
    ks::histogram* histogram_output = nullptr;
    ks::button_dark* button_invert = nullptr;
    ks::fader_long_round* slider_values_high = nullptr;
    ks::fader_long_round* slider_values_low = nullptr;
    ks::fader_long_round* slider_values_desaturate = nullptr;
    ks::fader_long_round* slider_black_point = nullptr;
    ks::fader_long_round* slider_white_point = nullptr;
    ks::fader_long_round* slider_gamma = nullptr;
    ::tint_wheel* tint_wheel = nullptr;
    ks::checkbox* checkbox_booster = nullptr;
    ks::widget_box_scrollable* thumbnail_box = nullptr;
    lfgui::qt_hybrid* progress_overlay = nullptr;
    QLabel* progress_label_top = nullptr;
    QProgressBar* progress_bar = nullptr;
    QLabel* progress_label_bottom = nullptr;
    QFont font_bold;

    // The containers and the remaining controls.
    lfgui::qt_hybrid* central_panel = nullptr;
    lfgui::qt_hybrid* top_bar = nullptr;
    lfgui::qt_hybrid* image_panel = nullptr;
    lfgui::qt_hybrid* sidebar_section = nullptr;
    lfgui::qt_hybrid* thumbnail_strip = nullptr;
    lfgui::qt_hybrid* progress_box = nullptr;
    ks::button_dark_flat* button_settings = nullptr;
    ks::button_dark_flat* button_about = nullptr;
    ks::label* label_maker = nullptr;

    // Everything else the window keeps.
    ks::thread_pool<void> thread_pool{1};
    std::atomic<int> thumbnail_jobs_pending{0};
    std::mutex thumbnail_results_mutex;
    std::vector<std::function<void()>> thumbnail_results;
    ks::app_nap_manager app_nap;
    // The development: working image, rotation and crop caches, source mapping, automatic
    // points, histograms and channel tables; `constructing` keeps update_image idle.
    development_pipeline pipeline;
    std::unique_ptr<ks::photoshop_api> photoshop;
    bool crop_drag_right = false;
    bool crop_drag_left = false;
    bool crop_drag_top = false;
    bool crop_drag_bottom = false;
    QPoint last_mouse_pos;
    QPointF rotate_start_point;
    int thumbnail_index = -1;
    std::map<QString, QImage> thumbnails;
    QImage image_border;
    QImage image_border_topflat;
    std::vector<QString> folder_files;
    ks::ipc_v2_server ipc_server;
    bool export_location_set = false;
    QString export_location;
    bool output_folder_set = false;
    QString output_folder;
    QTimer* thumbnail_timer = nullptr;

    // Crop and rotate modes: whether rotate_start_point holds a first click (a click at the
    // image's corner (0, 0) counts).
    bool rotate_start_set = false;

    file_dialogs dialogs;
    // The command line the window was started with (program path first).
    QStringList arguments;

    // Photoshop: makes the script host the bridge is created with (tests give their own);
    // unset, the bridge takes the host the environment names.
    std::function<std::unique_ptr<ks::photoshop_script_host>()> photoshop_host_factory;

    // Remote control ("--enable-remote" first on the command line): the commands a controlling
    // process sends over ipc_server.
    bool remote_mode = false;
    void ipc_do_action(const QVariantMap& args);
    void ipc_set_path(const QVariantMap& args);
    void ipc_load_files(const QVariantMap& args);

public slots:
    void check_workers();

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private slots:
    void get_from_photoshop();
    void send_image_to_photoshop();
    void send_lut_to_photoshop();

private:
    // Remote control: set up at construction, commands held until the window is complete.
    void setup_remote_mode();
    void resume_remote_commands();
    void remote_export();

    // Construction in its order.
    void build_interface();
    void build_top_bar();
    void build_image_panel();
    void build_sidebar();
    void build_thumbnail_strip();
    void build_progress_overlay();
    void install_shortcuts();
    void install_dropdown_painters();

    // Handlers.
    void on_image_loaded();
    void on_fader_changed(ks::fader_long_round* fader, const char* key);
    void on_invert_clicked();
    void on_tint_changed();
    void on_booster_changed();
    void open_settings_dialog();
    void open_image_file_dialog();
    void redevelop_if_view_changed();
    void draw_frame(QPainter& painter, const QImage& frame, int w, int h);

    // Crop, rotate, auto-align and the about box.
    void on_crop_clicked();
    void on_rotate_clicked();
    void on_auto_align_clicked();
    void show_about();
    void view_mouse_press(QMouseEvent* e);
    void view_mouse_move(QMouseEvent* e, bool& pass_on);
    void view_click(QMouseEvent* e);
    void view_mouse_release(QMouseEvent* e);
    void view_space_drag(int dx, int dy);
    void view_paint_after(QPainter& painter);

    // Crop and rotate modes, thumbnail strip.
    QSize source_size() const;
    crop_edges crop_hit_at(const QPointF& scene);
    void on_preview_ready(const QString& path, const QImage& preview);
    void on_thumbnail_clicked(int index, const QString& path);
    void mark_thumbnail(int index, const QString& path);

    QString last_load_failure;
    QTransform last_view_transform;
    bool last_view_transform_set = false;
    // A load while the view had no size of its own yet: fit once it has one.
    bool fit_pending = false;
    QRect last_area_rect;

    // Photoshop actions: one runs at a time, from its click to the end of its deferred work.
    struct photoshop_action;
    std::weak_ptr<photoshop_action> photoshop_running;
    void make_photoshop();
    std::shared_ptr<photoshop_action> begin_photoshop_action();
    void run_photoshop_work(std::shared_ptr<photoshop_action> action, const QString& progress, const QString& title,
                            std::function<void()> work);
};

// Draws a drop-down's icon and text: the highlighted icon while hovered or held open, the
// normal one otherwise, at half opacity when disabled.
void draw_button_combobox(QPainter& painter, const QImage& normal_image, const QImage& highlight_image,
                          QWidget* widget, int icon_height);

// Every image file of a folder (and of its subfolders when recursive), unsorted.
QStringList scan_dir(const QString& folder, bool recursive);

// Keeps digits, full stops and a trailing per-cent sign.
class validator_numbers_percent : public QValidator {
    Q_OBJECT
public:
    using QValidator::QValidator;
    State validate(QString& input, int& position) const override;
    void fixup(QString& input) const override;
};
