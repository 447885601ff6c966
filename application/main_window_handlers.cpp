/*
 * Reacts to the development controls and to thumbnail navigation, and develops again when the view
 * changes. The fader, tint and booster handlers switch the view to the result, develop the image
 * again and store the new value in settings. Navigation moves thumbnail_index with wrap-around and
 * fires the chosen tile's clicked signal, while redevelop_if_view_changed compares the view
 * transform and area with the last ones seen.
 */
#include "main_window.h"
#include "tint_wheel.h"

#include "ks/widgets/button_dark.h"
#include "ks/widgets/checkbox.h"
#include "ks/widgets/clickable_label.h"
#include "ks/widgets/fader.h"
#include "ks/widgets/graphics_view.h"
#include "ks/widgets/view_widget.h"
#include "ks/widgets/widget_box_scrollable.h"
#include "ks/widgets/widget_image_area.h"

#include <QScrollArea>
#include <QTimer>

#include <algorithm>
#include <cmath>

void MainWindow::on_fader_changed(ks::fader_long_round* fader, const char* key)
{
    button_show_result->setChecked(true);
    update_image();
    float value = float(fader->sliderPosition());
    // Gamma is stored as 10^(position/100000): position 30103 gives about 2.0 and position 0 gives
    // 1.
    if (fader == slider_gamma)
        value = float(std::pow(10.0, double(fader->sliderPosition()) / 100000.0));
    settings.setValue(key, value);
}

void MainWindow::on_invert_clicked()
{
    update_image();
    update_image();
    settings.setValue("invert_colors", button_invert->isChecked());
}

void MainWindow::on_tint_changed()
{
    button_show_result->setChecked(true);
    update_image();
    settings.setValue("tint_wheel_hue", tint_wheel->hue);
    settings.setValue("tint_wheel_factor", tint_wheel->factor);
    settings.setValue("tint_wheel_saturation", tint_wheel->saturation);
}

void MainWindow::on_booster_changed()
{
    // Checking halves the factor and unchecking doubles it, capped at 1: 0.4 goes back to 0.8,
    // while a factor of 0.7 at unchecking becomes 1.0, not 1.4.
    if (checkbox_booster->isChecked())
        tint_wheel->factor = tint_wheel->factor * 0.5f;
    else
        tint_wheel->factor = std::min(tint_wheel->factor + tint_wheel->factor, 1.0f);
    button_show_result->setChecked(true);
    update_image();
    settings.setValue("tint_wheel_factor", tint_wheel->factor);
    settings.setValue("tint_wheel_booster", checkbox_booster->isChecked());
}

void MainWindow::navigate_thumbnails(thumbnail_step step)
{
    const int n = int(folder_files.size());
    if (n == 0)
        return;
    int i = thumbnail_index;
    // Next and Previous wrap: with 5 files, Next from 4 gives 0 and Previous from 0 gives 4; a
    // starting index of -1 also steps Previous to the last file.
    switch (step) {
    case thumbnail_step::Next:
        i = i + 1 < n ? i + 1 : 0;
        break;
    case thumbnail_step::Previous:
        i = i < 1 ? n - 1 : i - 1;
        break;
    case thumbnail_step::First:
        i = 0;
        break;
    case thumbnail_step::Last:
        i = n - 1;
        break;
    }
    // The index is kept even when no tile exists for it yet.
    thumbnail_index = i;
    if (i < 0 || i >= int(thumbnail_box->items.size()))
        return;
    QWidget* tile = thumbnail_box->items[size_t(i)];
    if (auto* label = tile->findChild<ks::clickable_label*>())
        emit label->clicked();
    else if (auto* clickable = qobject_cast<ks::clickable_label*>(tile))
        emit clickable->clicked();
    // The click may have rebuilt the row: the tile clicked is then on its way out.
    if (i < int(thumbnail_box->items.size()))
        thumbnail_box->scroll_area->ensureWidgetVisible(thumbnail_box->items[size_t(i)], 75, 75);
}

void MainWindow::redevelop_if_view_changed()
{
    // Only the visible part is developed, so every zoom, scroll or resize develops again
    // before the frame is painted.
    const QTransform transform = widget_image_area->view_widget->view->viewportTransform();
    const QRect area_rect(0, 0, widget_image_area->width(), widget_image_area->height());
    // On the first call the transform counts as unchanged, so only the area rectangle can start a
    // development then.
    if (!last_view_transform_set) {
        last_view_transform = transform;
        last_view_transform_set = true;
    }
    const bool changed = transform != last_view_transform || area_rect != last_area_rect;
    last_view_transform = transform;
    last_area_rect = area_rect;
    // The fit waits until the area is visible and non-empty, fits the whole rotated and cropped
    // image keeping its aspect ratio, then develops again.
    if (fit_pending && widget_image_area->isVisible() && !area_rect.isEmpty()) {
        // Fitted after this frame: the transform must not change while the view paints.
        fit_pending = false;
        QTimer::singleShot(0, this, [this] {
            const QImage& working = pipeline.image_rotated_cropped.impl;
            if (!working.isNull())
                widget_image_area->view_widget->view->fitInView(QRectF(0, 0, working.width(), working.height()),
                                                                Qt::KeepAspectRatio);
            update_image();
        });
    }
    if (changed)
        update_image();
}
