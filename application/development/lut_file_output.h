#pragma once
#include <QByteArray>
#include <QString>

namespace ks {

// Writes bytes to a file through QSaveFile: either the whole new file is in place afterwards,
// or the file that was there stays untouched. A write that makes no progress counts as failed.
struct file_output_result {
    bool ok = false;
    enum stage { None, Open, Write, Commit } failed_at = None;
    QString error_string;
    int error_code = 0;
};
file_output_result write_file_replacing(const QString& path, const QByteArray& bytes);

// The LUT title a writer takes from a path: after the last "/" up to the last ".".
QString lut_title_from_path(const QString& path);

// The title made safe for a one-line header field: line breaks become blanks; with
// replace_quotes, double quotes become single ones.
QString lut_header_safe(QString text, bool replace_quotes);

// Levels of the 32-point grids: L(x) = min(255, round(x * 255/31)), the factor in single precision.
int lut_level_32(int x);

// A component as an 8-bit number: integer part of v * 255 + 0.5, kept within 0..255.
int lut_quantise_8bit(float v);

} // namespace ks
