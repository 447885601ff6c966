// .mga writer of ks::lut_rgba_variable.
#include "ks/lut/lut_rgba_variable.h"

#include "lut_constants.h"
#include "lut_file_output.h"

#include <QByteArray>
#include <QFileInfo>
#include <QString>

namespace ks {

// Fills an empty title from the file's base name, writing it back to the caller, and clears every
// header field of line breaks. The body has one line per 32-point grid point, blue varying
// fastest: the index column, then red, green and blue sampled at the grid levels, quantised to 8
// bits and multiplied by 257, so 255 becomes 65535.
bool lut_rgba_variable::save_as_mga(const lut_rgba_variable& table, QString path, std::string program_name, QString author, std::string& title)
{
    if (title.empty())
        title = QFileInfo(path).completeBaseName().toStdString();
    const QByteArray safe_title = lut_header_safe(QString::fromStdString(title), false).toUtf8();

    QByteArray out;
    // Room for 32768 value lines plus the header.
    out.reserve(32768 * 26 + 512);
    out += "#HEADER\n";
    out += "#filename: " + safe_title + ".mga\n";
    out += "#type: Pandora 3D LUT file\n";
    out += "#format: 1.00\n";
    if (!program_name.empty())
        out += "#created: Kestrova - " + lut_header_safe(QString::fromStdString(program_name), false).toUtf8() + "\n";
    else
        out += "#created: n/a\n";
    out += "#owner: " + (author.isEmpty() ? QByteArray("n/a") : lut_header_safe(author, false).toUtf8()) + "\n";
    out += "#title: " + safe_title + "\n";
    out += "#END\n\n";
    out += "channel 3d\nin 32768\nout 65536\n\nformat lut\n\nvalues red green blue\n";
    for (int r = 0; r < 32; ++r)
        for (int g = 0; g < 32; ++g)
            for (int b = 0; b < 32; ++b) {
                entry e = table.sample_8bit(lut_level_32(r), lut_level_32(g), lut_level_32(b));
                out += QByteArray::number(lut_constants::mga_values[size_t(r * 1024 + g * 32 + b)]);
                // Entries store blue first, so 2, 1, 0 writes red, green, blue.
                for (int c : {2, 1, 0}) {
                    out += '\t';
                    out += QByteArray::number(lut_quantise_8bit(e[c]) * 257);
                }
                out += '\n';
            }
    return write_file_replacing(path, out).ok;
}

} // namespace ks
