/*
 * Connects the main window's Photoshop commands (fetch the active layer, send the edited image,
 * send the current look-up table) to photoshop_api. Each command first takes a photoshop_action
 * from begin_photoshop_action, which holds the remote command queue and turns away a second click
 * while an action is alive. It then creates the API lazily with make_photoshop, checks that a host
 * is available and hands its blocking work to run_photoshop_work. That function shows the overlay
 * and defers the work by one event-loop turn. The action is shared by the caller and the deferred
 * lambda, and it ends when the last copy is dropped, which hides the overlay and releases the
 * queue.
 */
#include "main_window.h"
#include "action_guard.h"
#include "development/lut_sampling.h"
#include "photoshop/photoshop_api.h"
#include "photoshop/photoshop_waiting_overlay.h"
#include "photoshop/script_host.h"
#include "photoshop/temp_files.h"

#include "ks/widgets/message_box.h"
#include "ks/widgets/widget_image_area.h"

#include <QCoreApplication>
#include <QFile>
#include <QPointer>
#include <QTimer>

#include <new>
#include <string>

// One Photoshop action from its click to the end of its deferred work: the remote queue stays
// held (no remote command starts while a box or Photoshop has the window) and, once the
// work is scheduled, the overlay is shown. Both end when the last holder lets go.
struct MainWindow::photoshop_action {
    // The hold here pairs with the release in the destructor, so every action releases exactly
    // once while the window still exists, whichever path ends it.
    explicit photoshop_action(MainWindow* window) : window(window) { window->ipc_server.hold_command_queue(); }
    ~photoshop_action()
    {
        // Resetting here hides the overlay before the queue is released. Left to member
        // destruction, the hider would be destroyed only after this body had already released the
        // queue.
        hider.reset();
        // The deferred work may outlive a window closed in the meantime.
        if (window)
            window->ipc_server.release_command_queue();
    }
    photoshop_action(const photoshop_action&) = delete;
    photoshop_action& operator=(const photoshop_action&) = delete;

    // A QPointer, so the destructor can tell that the window was already destroyed and skip the
    // release.
    QPointer<MainWindow> window;
    // Stays empty until run_photoshop_work fills it, so commands that return early never show the
    // overlay.
    std::unique_ptr<ks::photoshop_waiting_overlay::auto_hider> hider;
};

// Creates the API only once per window. A supplied host factory takes precedence; otherwise the
// stored version text is passed, and that constructor takes its host from the environment.
void MainWindow::make_photoshop()
{
    if (photoshop)
        return;
    if (photoshop_host_factory) {
        photoshop = std::make_unique<ks::photoshop_api>(photoshop_host_factory());
        return;
    }
    const ks::settings_key::entry& key = ks::photoshop_api::default_ps_version_key;
    photoshop = std::make_unique<ks::photoshop_api>(settings.value(key.key, key.default_value).toString(), false);
}

// Picks the hint appended to failure boxes. It reports that no bridge is set up when an existing
// API is unavailable, or when there is no API yet and neither a factory nor a non-blank bridge
// variable exists. Otherwise it asks the user to check the bridge command.
QString MainWindow::get_ps_extra_text() const
{
    const bool bridge = photoshop ? photoshop->available()
                                  : (photoshop_host_factory || !qEnvironmentVariable("HALVARO_PHOTOSHOP_BRIDGE").trimmed().isEmpty());
    if (!bridge)
        return tr("\n\nNo Photoshop bridge is set up (environment variable HALVARO_PHOTOSHOP_BRIDGE).");
    return tr("\n\nPlease also check the bridge command in HALVARO_PHOTOSHOP_BRIDGE.");
}

// photoshop_running is a weak_ptr, so it expires by itself when the last shared copy of the action
// dies. A null return means an action is still running and the caller must do nothing.
std::shared_ptr<MainWindow::photoshop_action> MainWindow::begin_photoshop_action()
{
    // The boxes and the overlay let events through: a further click is ignored until the action ends.
    if (!photoshop_running.expired())
        return nullptr;
    auto action = std::make_shared<photoshop_action>(this);
    photoshop_running = action;
    return action;
}

// action must be non-null. Storing the hider in it ties the overlay's visibility to the action's
// lifetime. The bottom text is set before the overlay is shown, so the first paint already carries
// it.
void MainWindow::run_photoshop_work(std::shared_ptr<photoshop_action> action, const QString& progress, const QString& title,
                                    std::function<void()> work)
{
    photoshop_overlay->set_text_bot(progress);
    // The auto_hider constructor shows the overlay and pumps events, so the overlay is painted
    // before the blocking work starts.
    action->hider = std::make_unique<ks::photoshop_waiting_overlay::auto_hider>(photoshop_overlay);
    // The work runs on the next turn of the event loop, after the overlay has painted; the
    // action ends when this function object is destroyed.
    QTimer::singleShot(0, this, [this, action, title, work = std::move(work)] {
        // A non-empty result from failure_of is logged and shown in a critical box under the given
        // title. Failures that the work reports itself through its own boxes do not pass through
        // here.
        const QString failure = failure_of(work);
        if (!failure.isEmpty()) {
            qWarning("%s: %s", __PRETTY_FUNCTION__, qUtf8Printable(failure));
            ks::message_box::critical(this, title, failure, QMessageBox::Ok, QMessageBox::NoButton);
        }
    });
}

void MainWindow::get_from_photoshop()
{
    auto action = begin_photoshop_action();
    if (!action)
        return;
    // Used both when the host is unavailable right now and when the deferred export returns an
    // empty path.
    auto failed = [this] {
        ks::message_box::information(this, tr("Loading from Adobe Photoshop failed"),
                                     tr("Failed to load an image/layer from Adobe Photoshop.\nPlease make sure Adobe "
                                        "Photoshop is running and a document is open.%1")
                                         .arg(get_ps_extra_text()),
                                     QMessageBox::Ok, QMessageBox::NoButton);
    };
    make_photoshop();
    // Checked before any overlay is shown: with no bridge, the box appears at once and the action
    // ends on return.
    if (!photoshop->available()) {
        failed();
        return;
    }
    run_photoshop_work(action, tr("Loading image from Photoshop"), tr("Loading from Adobe Photoshop failed"), [this, failed] {
        // The setting defaults to a reduced export. Reduced reaches the script as true and Full as
        // false.
        const bool full = settings.value("photoshop_transfer_full_res", false).toBool();
        const QString path = photoshop->save_active_layer(full ? ks::photoshop_api::Full : ks::photoshop_api::Reduced);
        if (path.isEmpty()) {
            failed();
            return;
        }
        qDebug("%s: PS saved image at: '%s'.", __PRETTY_FUNCTION__, qUtf8Printable(path));
        load_image_file(path, load_request::Interactive);
    });
}

void MainWindow::send_image_to_photoshop()
{
    auto action = begin_photoshop_action();
    if (!action)
        return;
    const QString title = tr("Sending image to Adobe Photoshop failed");
    // A zero-sized rotated and cropped image means there is nothing to send. This is checked
    // before availability, so the user gets the more specific message.
    if (pipeline.image_rotated_cropped.width() < 1 || pipeline.image_rotated_cropped.height() < 1) {
        ks::message_box::warning(this, title, tr("There is no image to send to Adobe Photoshop."), QMessageBox::Ok,
                                 QMessageBox::NoButton);
        return;
    }
    auto failed = [this, title] {
        ks::message_box::warning(this, title,
                                 tr("Failed to send the image to Adobe Photoshop.\nPlease make sure Photoshop is running "
                                    "and a document is open.%1")
                                     .arg(get_ps_extra_text()),
                                 QMessageBox::Ok, QMessageBox::NoButton);
    };
    make_photoshop();
    if (!photoshop->available()) {
        failed();
        return;
    }
    run_photoshop_work(action, tr("Sending image to Photoshop"), title, [this, title, failed] {
        QString error;
        bool saved = false;
        // Reserves an empty file in the private folder, with the application name as prefix.
        // Spaces are kept here, whereas save_active_layer turns them into dashes.
        const QString path = ks::temp_file_name(QStringLiteral("png"), QCoreApplication::applicationName());
        if (path.isEmpty()) {
            error = tr("No temporary file could be made for the image.");
        } else {
            // The save is wrapped separately so that a throw from it becomes the error text of
            // this box, not the generic critical box of run_photoshop_work.
            const QString failure = failure_of([&] {
                saved = pipeline.save_image(widget_image_area->image_source, path, -1, &error);
            });
            if (!failure.isEmpty())
                error = failure;
            // What a failed save left is no image for Photoshop.
            if (!saved)
                QFile::remove(path);
        }
        if (!saved) {
            ks::message_box::warning(
                this, title, tr("Failed to send the image to Adobe Photoshop.\nThe image could not be saved: %1").arg(error),
                QMessageBox::Ok, QMessageBox::NoButton);
            return;
        }
        // On success the PNG stays in the private folder for Photoshop to open.
        if (!photoshop->load_document(path))
            failed();
    });
}

void MainWindow::send_lut_to_photoshop()
{
    auto action = begin_photoshop_action();
    if (!action)
        return;
    auto failed = [this] {
        ks::message_box::warning(this, tr("Sending LUT to Adobe Photoshop failed"),
                                 tr("Failed to send the LUT to Adobe Photoshop.\nPlease make sure Photoshop is running "
                                    "and a document is open.%1")
                                     .arg(get_ps_extra_text()),
                                 QMessageBox::Ok, QMessageBox::NoButton);
    };
    make_photoshop();
    if (!photoshop->available()) {
        failed();
        return;
    }
    run_photoshop_work(action, tr("Sending LUT to Photoshop"), tr("Sending LUT to Adobe Photoshop failed"), [this, failed] {
        // The current table is resampled to 17 points per edge, because apply_lut requires the ICC
        // template's 17-point grid.
        const ks::lut_rgba_variable lut17 = ks::resample_lut(calc_lut(), 17);
        if (!photoshop->apply_lut(lut17))
            failed();
    });
}
