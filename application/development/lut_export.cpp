/*
 * Samples the current development into a 32-point colour table and writes it as a LUT file.
 * make_lut_lattice lays out every grid point as one pixel, the caller's developer processes that
 * image in place, and lut_from_developed_lattice reads the pixels back as entries in the same
 * order. save_as_lut asks for a file name through the environment's callbacks and picks the writer
 * by suffix. It records the folder and type in the settings only after a successful write.
 */
#include "lut_export.h"

#include "lut_file_output.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QSettings>
#include <QStandardPaths>

namespace ks {

QImage make_lut_lattice()
{
    QImage lattice(1024, 32, QImage::Format_ARGB32);
    for (int y = 0; y < 32; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(lattice.scanLine(y));
        for (int x = 0; x < 1024; ++x) {
            // Row y is the red index, x / 32 the green and x % 32 the blue, so pixel y * 1024 + x
            // is grid point r * 1024 + g * 32 + b; e.g. y 1, x 67 is r 1, g 2, b 3, with levels 8,
            // 16 and 25.
            uint32_t r = uint32_t(lut_level_32(y)), g = uint32_t(lut_level_32(x / 32)), b = uint32_t(lut_level_32(x % 32));
            row[x] = 0xFF000000u | r << 16 | g << 8 | b;
        }
    }
    return lattice;
}

lut_rgba_variable lut_from_developed_lattice(const QImage& developed)
{
    lut_rgba_variable table(lut_export_edge, false);
    const float scale = 1.0f / 255.0f;
    // The developer may change the image format; converting back gives 32-bit pixels for the
    // scanline reads.
    QImage pixels = developed.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < 32; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(pixels.constScanLine(y));
        for (int x = 0; x < 1024; ++x) {
            uint32_t p = row[x];
            table.values[size_t(y) * 1024 + size_t(x)] = lut_rgba_variable::entry {
                float(p & 0xFF) * scale, float((p >> 8) & 0xFF) * scale, float((p >> 16) & 0xFF) * scale, float(p >> 24) * scale};
        }
    }
    return table;
}

lut_rgba_variable calc_lut(const lut_lattice_developer& develop)
{
    QImage lattice = make_lut_lattice();
    develop(lattice);
    return lut_from_developed_lattice(lattice);
}

namespace {

struct lut_type {
    const char* type;
    const char* filter;
};
const lut_type lut_types[] = {
    {"3dl", "3DL (*.3dl)"},
    {"cube", "Cube (*.cube)"},
    {"icc", "ICC (*.icc)"},
    {"mga", "MGA (*.mga)"},
};

QString default_export_folder()
{
    return QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
}

} // namespace

QString lut_save_filter_string(const QString& last_type)
{
    QString filters;
    // The last used type's filter comes first, then the others after ";;" in table order; e.g.
    // "mga" gives MGA, 3DL, Cube, ICC.
    for (const lut_type& t : lut_types)
        if (last_type == QLatin1String(t.type))
            filters = QLatin1String(t.filter);
    for (const lut_type& t : lut_types)
        if (last_type != QLatin1String(t.type))
            filters += QLatin1String(";;") + QLatin1String(t.filter);
    return filters;
}

QString get_lut_save_filename(QSettings& settings, const lut_export_environment& environment, const QString& proposed_path,
    const QString& caption, bool no_dialog)
{
    // Without a dialog, the proposed path gets the last type as its suffix, "cube" before any
    // export.
    QString type = settings.value("last_lut_export_type", QStringLiteral("cube")).toString();
    if (no_dialog)
        return proposed_path + "." + type;
    return environment.ask_file_name(caption, proposed_path, lut_save_filter_string(type));
}

lut_export_outcome save_as_lut(QSettings& settings, const lut_export_environment& environment)
{
    QString title;
    if (!environment.loaded_image_path.isEmpty())
        title = QFileInfo(environment.loaded_image_path).baseName().replace('_', ' ');
    QString folder = settings.value("last_lut_export_path", default_export_folder()).toString();
    QString proposed = folder + QDir::separator() + title;
    QString file = get_lut_save_filename(settings, environment, proposed, QCoreApplication::translate("MainWindow", "Export as"), false);
    if (file.isEmpty())
        return lut_export_outcome::Cancelled;

    QFileInfo info(file);
    QString suffix = info.suffix().toLower();
    // The table is sampled only once a name is chosen, so a cancelled dialog develops nothing.
    lut_rgba_variable table = environment.calc_lut();
    if (title.isEmpty())
        title = info.completeBaseName();
    QString program = QCoreApplication::applicationName();
    QString author = settings.value("settings_author", QString()).toString();

    bool written = false;
    // A suffix outside these four leaves written false and ends in the failure message.
    if (suffix == "cube") {
        written = table.save_as_cube(file, 32, program.toStdString(), author);
    } else if (suffix == "mga") {
        // An empty title lets the .mga writer take it from the file name.
        std::string mga_title;
        written = lut_rgba_variable::save_as_mga(table, file, program.toStdString(), author, mga_title);
    } else if (suffix == "3dl") {
        written = lut_rgba_variable::save_as_3dl(table, file, program, author);
    } else if (suffix == "icc") {
        written = table.save_as_icc(file, program.toStdString(), author, std::string());
    }
    if (written) {
        settings.setValue("last_lut_export_path", info.absolutePath());
        settings.setValue("last_lut_export_type", suffix);
        return lut_export_outcome::Written;
    }
    environment.show_critical(QCoreApplication::translate("MainWindow", "Could not export as a LUT"),
        QCoreApplication::translate("MainWindow",
            "Could not export \"%1\" as a LUT of type %2. You may not have permission to write to that directory.")
            .arg(title, suffix));
    return lut_export_outcome::Failed;
}

} // namespace ks
