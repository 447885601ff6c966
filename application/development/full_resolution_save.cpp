#include "development/development_pipeline.h"

#include "ks/foundation/scope_timer.h"

#include <QFileInfo>
#include <QSettings>

int development_pipeline::save_quality(const QString& path, QSettings& settings)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == "jpg" || suffix == "jpeg")
        return settings.value(development_keys::jpeg_quality, 95).toInt();
    return -1;
}

bool development_pipeline::save_image(const loaded_image& loaded, const QString& path, int quality, QString* error)
{
    auto fail = [error](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    ks::scope_timer timer("save_image");
    const int w = image_rotated_cropped.width(), h = image_rotated_cropped.height();
    if (w < 1 || h < 1)
        return fail(QStringLiteral("There is no image to save."));
    image_calc_offset = {};
    image_calc_z = 1.0f;
    image_calc_visible_image_rect = QRect(0, 0, w, h);

    // Without the full-resolution pixels there is nothing worth writing; stop before the save.
    working_image developed(w, h, false);
    if (developed.width() != w || developed.height() != h)
        return fail(QStringLiteral("There is not enough memory to develop the image at full resolution (%1 x %2).")
                        .arg(w)
                        .arg(h));
    timer.lap("pre calc");
    develop_image(developed, true, true);
    timer.lap("calculation");

    loaded_image output(static_cast<const QImage&>(developed.impl));
    if (output.width() != w || output.height() != h)
        return fail(QStringLiteral("There is not enough memory to convert the image for saving (%1 x %2).")
                        .arg(w)
                        .arg(h));
    output.impl.set_icc_profile(loaded.impl.get_icc_profile_handle());
    const bool saved = output.save(path, QString(), quality, ks::save_libraries::FreeImage, true, true, false);
    timer.lap("save");
    if (!saved)
        return fail(QStringLiteral("The image could not be written to %1.").arg(path));
    return true;
}

