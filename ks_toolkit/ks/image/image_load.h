#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace ks {

// File-name patterns of camera-raw formats ("*.3fr" ... "*.x3f"), built once.
const QStringList& raw_file_patterns();

// The orientation code (2 to 8, see correct_orientation) for ExifTool's printed Orientation
// text, or 0 when the text asks for no turn.
int orientation_code(const QString& orientation_text);

// FreeImage's format number for a path, by its ending (-1 unknown).
int FreeImage_get_file_type(const QString& path);

// The largest image loading accepts, counted as the bytes of its working copy (4 or 8 bytes
// per pixel). A file's header is checked against it before any pixel is decoded, so a small
// file that claims a huge size is refused at once. 4 GiB holds a 400-megapixel scan at 16 bits
// per channel.
constexpr uint64_t max_working_image_bytes = uint64_t(4) << 30;

// The ICC profile of a PNG's iCCP chunk, inflated; empty when the file has none or it is
// damaged.
QByteArray png_embedded_icc_profile(const QByteArray& png);

} // namespace ks
