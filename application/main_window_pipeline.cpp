/*
 * Copies the window's control state into the development pipeline and redraws the view, and runs
 * the two exports: saving the developed image and saving the development as a LUT. update_image
 * reads every fader position, button, tint value and the rotation into pipeline, then has it
 * develop the view's visible part into the display image. A true result from that first
 * development leads to showing image_rotated_cropped, refitting the view and developing again.
 * Both exports keep a queue_hold on ipc_server for their whole run and turn a failure caught by
 * failure_of into a critical message box.
 */
#include "main_window.h"
#include "action_guard.h"
#include "development/lut_export.h"
#include "development/lut_sampling.h"
#include "dialog_saving.h"
#include "tint_wheel.h"

#include "ks/foundation/exception.h"
#include "ks/image/freeimage_file_extensions.h"
#include "ks/widgets/button_dark.h"
#include "ks/widgets/checkbox.h"
#include "ks/widgets/fader.h"
#include "ks/widgets/graphics_view.h"
#include "ks/widgets/message_box.h"
#include "ks/widgets/scene_image.h"
#include "ks/widgets/spinbox.h"
#include "ks/widgets/view_widget.h"
#include "ks/widgets/widget_image_area.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <memory>
#include <new>
#include <string>

void MainWindow::update_image()
{
    // The constructor sets constructing before build_interface and clears it just before its own
    // final call, so signals from half-built or half-restored controls develop nothing.
    if (pipeline.constructing)
        return;

    // The controls as the user left them; faders by slider position.
    pipeline.slider_values_high.set_position(slider_values_high->sliderPosition());
    // Slider positions are read rather than values, so a drag still in progress is developed as it
    // stands.
    pipeline.slider_values_low.set_position(slider_values_low->sliderPosition());
    pipeline.slider_values_desaturate.set_position(slider_values_desaturate->sliderPosition());
    pipeline.slider_black_point.set_position(slider_black_point->sliderPosition());
    pipeline.slider_white_point.set_position(slider_white_point->sliderPosition());
    pipeline.slider_gamma.set_position(slider_gamma->sliderPosition());
    pipeline.button_invert = button_invert->isChecked();
    pipeline.button_show_result = button_show_result->isChecked();
    pipeline.button_show_clipping = button_hatching->isChecked();
    pipeline.button_crop_mode = button_crop->isChecked();
    pipeline.button_booster = checkbox_booster->isChecked();
    pipeline.tint.hue = tint_wheel->hue;
    pipeline.tint.factor = tint_wheel->factor;
    pipeline.tint.saturation = tint_wheel->saturation;
    pipeline.spin_rotation = spinbox_rotation->value();

    ks::view_widget* view = widget_image_area->view_widget;
    // A lambda, not a value: after a refit the scene mapping and scale change, and the second
    // development must see the new ones.
    auto geometry = [view] {
        development_pipeline::view_geometry g;
        g.width = view->width();
        g.height = view->height();
        g.top_left = view->view->mapToScene(QPoint(0, 0));
        g.bottom_right = view->view->mapToScene(QPoint(g.width, g.height));
        g.m11 = view->view->transform().m11();
        return g;
    };
    // On a true result the view is switched to image_rotated_cropped and fitted to it; its scene
    // item's image is cleared, as on_image_loaded also does.
    if (pipeline.update_image(widget_image_area->image_source, geometry(), widget_image_area->image_display)) {
        view->set_image(&pipeline.image_rotated_cropped.impl, false);
        view->fit_image(false);
        view->scene_item->image = nullptr;
        // The scene now has the working image's size: develop what the view really shows.
        pipeline.update_image(widget_image_area->image_source, geometry(), widget_image_area->image_display);
    }
    // The image area, the graphics viewport and the window (which holds the histograms) are each
    // asked to repaint.
    widget_image_area->update();
    view->view->viewport()->update();
    update();
}

void MainWindow::save_image()
{
    // Held until the function returns, across the dialog and the write.
    ks::ipc_v2::queue_hold hold(ipc_server);
    QString error;
    bool failed = false;
    // A non-empty text from failure_of replaces whatever error the save itself reported.
    const QString failure = failure_of([&] {
        const QString folder =
            settings.value("dir_save", QStandardPaths::writableLocation(QStandardPaths::PicturesLocation)).toString();
        // baseName stops at the first dot, so "scan.v2.tif" proposes "scan".
        const QString base = QFileInfo(widget_image_area->current_file).baseName();
        const QString path = dialogs.save_file(this, tr("Save Image"), folder + QDir::separator() + base,
                                               ks::freeimage_file_extensions::save_filter_normal(true));
        // Cancelling leaves failed false, so no message is shown.
        if (path.isEmpty())
            return;
        // The folder is remembered before writing, so it sticks even when the save then fails.
        settings.setValue("dir_save", QFileInfo(path).absolutePath());

        // Closed on every way out, before any message is shown.
        std::unique_ptr<dialog_saving> saving(new dialog_saving(this, Qt::ApplicationModal));
        // Lets the modal saving dialog paint before the blocking save starts.
        QCoreApplication::processEvents();
        failed = !pipeline.save_image(widget_image_area->image_source, path,
                                      development_pipeline::save_quality(path, settings), &error);
        saving->close();
    });
    if (!failure.isEmpty()) {
        failed = true;
        error = failure;
    }
    // Reached both when save_image returns false and when the save threw; an empty error gets a
    // generic text.
    if (failed)
        ks::message_box::critical(this, tr("Could not save the image"),
                                  error.isEmpty() ? tr("The image could not be written.") : error);
}

ks::lut_rgba_variable MainWindow::calc_lut()
{
    return ks::calc_lut(pipeline);
}

void MainWindow::save_as_lut()
{
    ks::ipc_v2::queue_hold hold(ipc_server);
    ks::lut_export_environment environment;
    environment.loaded_image_path = widget_image_area->current_file;
    // Goes through the same dialogs.save_file hook that save_image uses.
    environment.ask_file_name = [this](const QString& caption, const QString& proposed, const QString& filters) {
        return dialogs.save_file(this, caption, proposed, filters);
    };
    environment.calc_lut = [this] { return calc_lut(); };
    environment.show_critical = [this](const QString& title, const QString& text) {
        ks::message_box::critical(this, title, text);
    };
    // Errors that save_as_lut reports itself go through show_critical; only a failure caught by
    // failure_of is shown here.
    const QString failure = failure_of([&] { ks::save_as_lut(settings, environment); });
    if (!failure.isEmpty())
        ks::message_box::critical(this, tr("Could not export as a LUT"), failure);
}
