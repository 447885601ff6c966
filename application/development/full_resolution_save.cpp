/*
 * Writes the full-resolution development. save_quality picks a JPEG quality from settings.
 * save_image resets the source mapping to one to one, allocates the output bitmap and develops
 * straight into its pixels through a QImage wrapper. It then saves the bitmap with the loaded
 * image's colour profile.
 */
#include "development/development_pipeline.h"

#include "ks/foundation/scope_timer.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QImage>
#include <QSettings>

int development_pipeline::save_quality(const QString& path, QSettings& settings)
{
    // The suffix is lower-cased, so .JPG and .JPEG count as JPEG too.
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
        return fail(QCoreApplication::translate("development_pipeline", "There is no image to save."));
    // Zoom 1, offset 0 and bounds covering the whole image make target (x, y) read source (x, y);
    // this mapping replaces the display mapping until the next update sets it again.
    image_calc_offset = {};
    image_calc_z = 1.0f;
    image_calc_visible_image_rect = QRect(0, 0, w, h);

    // Without the full-resolution pixels there is nothing worth writing; stop before the save.
    loaded_image output(w, h, false);
    // A failed allocation shows up as a wrong size or as rows that are not exactly w * 4 bytes
    // long.
    if (output.width() != w || output.height() != h || output.impl.bytes_per_line() != int64_t(w) * 4)
        return fail(QCoreApplication::translate("development_pipeline",
                                                "There is not enough memory to develop the image at full resolution (%1 x %2).")
                        .arg(w)
                        .arg(h));
    timer.lap("pre calc");
    {
        // The development writes straight into the bitmap that is saved: its 32-bit pixels are
        // the bytes of an ARGB32 QImage, whose rows lie in the same order.
        working_image developed;
        // The QImage wraps the output's buffer without copying it, and it is dropped at the end of
        // this block, before the bitmap is saved.
        static_cast<QImage&>(developed.impl) =
            QImage(output.impl.data(), w, h, int(output.impl.bytes_per_line()), QImage::Format_ARGB32);
        develop_image(developed, true, true);
    }
    timer.lap("calculation");

    output.impl.set_icc_profile(loaded.impl.get_icc_profile_handle());
    QString why;
    const bool saved = output.save(path, QString(), quality, ks::save_libraries::FreeImage, true, true, false, &why);
    timer.lap("save");
    if (!saved)
        return fail(why.isEmpty() ? QCoreApplication::translate("development_pipeline", "The image could not be written to %1.").arg(path) : why);
    return true;
}
