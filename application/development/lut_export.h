#pragma once
#include "ks/lut/lut_rgba_variable.h"

#include <QString>

#include <cstdint>
#include <functional>

class QImage;
class QSettings;

namespace ks {

// The lattice that samples the development into a table of edge 32: a 1024 x 32 ARGB image
// whose pixel a = r * 1024 + g * 32 + b holds the 8-bit levels L(r), L(g), L(b).
constexpr unsigned lut_export_edge = 32;
QImage make_lut_lattice();
// The table read back from the developed lattice: entry a = (blue, green, red, alpha) / 255.
lut_rgba_variable lut_from_developed_lattice(const QImage& developed);

// Develops the lattice image in place, as the pipeline develops its source image one to one.
using lut_lattice_developer = std::function<void(QImage& lattice)>;
lut_rgba_variable calc_lut(const lut_lattice_developer& develop);

// What the export command needs of the window; the window fills these in.
struct lut_export_environment {
    QString loaded_image_path; // empty while no image is loaded
    // The platform's save dialog: caption, proposed path, filter string; empty when cancelled.
    std::function<QString(const QString& caption, const QString& proposed, const QString& filters)> ask_file_name;
    std::function<lut_rgba_variable()> calc_lut;
    std::function<void(const QString& title, const QString& text)> show_critical;
};

// The save dialog's filters with the last used type first.
QString lut_save_filter_string(const QString& last_type);
QString get_lut_save_filename(QSettings& settings, const lut_export_environment& environment, const QString& proposed_path,
    const QString& caption, bool no_dialog);

enum class lut_export_outcome { Cancelled, Written, Failed };
// Asks for the file, samples the table and writes it in the format the suffix selects
// (.cube, .3dl, .mga, .icc); a failure shows one message. Writers' exceptions pass through.
lut_export_outcome save_as_lut(QSettings& settings, const lut_export_environment& environment);

} // namespace ks
