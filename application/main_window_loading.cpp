#include "main_window.h"

#include "ks/widgets/fader.h"
#include "ks/widgets/button_dark.h"
#include "ks/widgets/message_box.h"
#include "ks/widgets/scene_image.h"
#include "ks/widgets/spinbox.h"
#include "ks/widgets/view_widget.h"
#include "ks/widgets/widget_image_area.h"

#include <QFileInfo>
#include <QSignalBlocker>

void MainWindow::load_settings()
{
    load_image_file(settings.value("loaded_image", QString()).toString(), load_request::Background);

    const std::pair<ks::fader_long_round*, const fader_definition*> faders[] = {
        {slider_values_low, &development_faders::values_low},
        {slider_values_high, &development_faders::values_high},
        {slider_black_point, &development_faders::black_point},
        {slider_white_point, &development_faders::white_point},
        {slider_values_desaturate, &development_faders::values_desaturate},
        {slider_gamma, &development_faders::gamma},
    };
    for (const auto& f : faders)
        f.first->set_value(settings.value(f.second->settings_key, f.second->absent_default).toFloat(), true);

    button_invert->setChecked(settings.value("invert_colors", true).toBool());
}

bool MainWindow::load_image_file(const QString& path, load_request request)
{
    // An empty path names no file (its folder would be the working directory).
    if (path.isEmpty())
        return false;

    last_load_failure.clear();
    const bool loaded = widget_image_area->load_image(QString(path));
    if (loaded) {
        widget_image_area->current_file = path;
        widget_image_area->update();
    } else if (QFileInfo(path).exists()) {
        // The area's reason is a sentence of its own that names the file: shown as it stands,
        // with nothing put before it that would take its subject away.
        QString reason = last_load_failure.isEmpty() ? tr("%1 could not be loaded").arg(QFileInfo(path).fileName())
                                                     : last_load_failure;
        if (!reason.endsWith('.'))
            reason += '.';
        if (request == load_request::Interactive)
            ks::message_box::warning(this, tr("Could not load image"), reason);
        else
            qWarning("%s: The image \"%s\" was not loaded. %s", __PRETTY_FUNCTION__, qUtf8Printable(path),
                     qUtf8Printable(reason));
    }

    const QString folder = QFileInfo(path).absolutePath();
    if (QFileInfo(folder).isDir() && folder != current_dir) {
        current_dir = folder;
        folder_files.clear();
    }
    update_thumbnails();

    if (loaded)
        settings.setValue("loaded_image", path);
    return loaded;
}

void MainWindow::on_image_loaded()
{
    // Only a successful load gets here: the new image starts unrotated and uncropped.
    {
        const QSignalBlocker blocker(spinbox_rotation);
        spinbox_rotation->setValue(0.0);
    }
    const int w = widget_image_area->image_source.width(), h = widget_image_area->image_source.height();
    pipeline.crop_rect = QRect(0, 0, w, h);
    pipeline.cached_angle = -1.0f;

    // The view is fitted to the loaded picture; what it shows is the development of its visible
    // part, which update_image writes into the display image at the view's size. No
    // full-resolution copy is made here: nothing would read it.
    ks::widget_image_area& area = *widget_image_area;
    area.view_widget->set_image(&area.image_original.impl, false);
    area.view_widget->fit_image(true);
    area.view_widget->scene_item->image = nullptr;
    fit_pending = !area.isVisible();
    update_image();
}

void MainWindow::check_workers()
{
    if (thumbnail_jobs_pending.load() <= 0)
        return;
    std::lock_guard<std::mutex> lock(thumbnail_results_mutex);
    while (!thumbnail_results.empty()) {
        std::function<void()> completion = std::move(thumbnail_results.back());
        thumbnail_results.pop_back();
        --thumbnail_jobs_pending;
        try {
            completion();
        } catch (...) {
            qCritical("%s: a thumbnail completion failed", __PRETTY_FUNCTION__);
        }
    }
}
