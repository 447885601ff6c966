/*
 * Maps fpng's encode and decode calls onto Qt's PNG reader and writer, using zlib only for the
 * header CRC. Encoding wraps the caller's pixels in a QImage view and writes the PNG into an
 * in-memory buffer; the file variant encodes to memory first and then writes through QSaveFile.
 * Decoding checks the signature and IHDR itself, reports size and channel count, then lets Qt
 * decode and converts to the requested 3- or 4-byte layout.
 */
#include "ks/platform/fpng.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>
#include <QString>

#include <zlib.h>

#include <cstring>
#include <new>

namespace fpng {

namespace {

// Both sides must be at least 1 and at most FPNG_MAX_SUPPORTED_DIM, and the pixel count must fit
// 32 bits: 65536 x 65536 is 2^32 and fails, while 65536 x 65535 passes.
bool valid_size(uint32_t w, uint32_t h)
{
    return w >= 1 && h >= 1 && w <= FPNG_MAX_SUPPORTED_DIM && h <= FPNG_MAX_SUPPORTED_DIM
           && static_cast<uint64_t>(w) * h <= UINT32_MAX;
}

// Qt's PNG writer turns its quality (0..100) into the zlib level (100 - quality) * 9 / 91.
int qt_png_quality(uint32_t flags)
{
    // FPNG_FORCE_UNCOMPRESSED is tested first, so it wins when both flags are set.
    if (flags & FPNG_FORCE_UNCOMPRESSED)
        return 100; // level 0
    if (flags & FPNG_ENCODE_SLOWER)
        return 0;   // level 9
    // (100 - 85) * 9 / 91 is 135 / 91, which integer division makes 1.
    return 85;      // level 1: fast, still compressed
}

uint32_t read_be32(const unsigned char* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

struct png_header {
    uint32_t width = 0;
    uint32_t height = 0;
    int color_type = 0;
};

// Checks the signature and the IHDR chunk (which must come first) before the codec sees the
// data, so that absurd sizes are refused before anything is allocated.
int read_header(const unsigned char* data, uint32_t size, png_header& header)
{
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (size < 8 || std::memcmp(data, signature, 8) != 0)
        return FPNG_DECODE_FAILED_NOT_PNG;
    // The first chunk is a 4-byte length, a 4-byte type, 13 data bytes and a 4-byte CRC, so 33
    // bytes are the least a file can hold here.
    if (size < 8 + 8 + 13 + 4 || read_be32(data + 8) != 13 || std::memcmp(data + 12, "IHDR", 4) != 0)
        return FPNG_DECODE_FAILED_CHUNK_PARSING;
    // The CRC covers the chunk type and data, 17 bytes from offset 12, and is stored right after
    // them at offset 29.
    uLong crc = crc32(0L, data + 12, 4 + 13);
    if (crc != read_be32(data + 12 + 4 + 13))
        return FPNG_DECODE_FAILED_HEADER_CRC32;
    // IHDR data starts at offset 16: width, then height, then bit depth at 24 and colour type at
    // 25.
    header.width = read_be32(data + 16);
    header.height = read_be32(data + 20);
    header.color_type = data[25];
    if (header.width == 0 || header.height == 0)
        return FPNG_DECODE_FAILED_INVALID_DIMENSIONS;
    if (!valid_size(header.width, header.height))
        return FPNG_DECODE_FAILED_DIMENSIONS_TOO_LARGE;
    return FPNG_DECODE_SUCCESS;
}

} // namespace

bool fpng_encode_image_to_memory(const void* image, uint32_t w, uint32_t h, uint32_t num_chans,
                                 std::vector<uint8_t>& out_buf, uint32_t flags)
{
    out_buf.clear();
    if (!image || (num_chans != 3 && num_chans != 4) || !valid_size(w, h))
        return false;
    // A read-only view of the caller's rows: no copy, and the pixels cannot be touched.
    QImage view(static_cast<const uchar*>(image), static_cast<int>(w), static_cast<int>(h),
                static_cast<int>(w * num_chans), num_chans == 4 ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    if (view.isNull())
        return false;
    QByteArray encoded;
    QBuffer buffer(&encoded);
    if (!buffer.open(QIODevice::WriteOnly))
        return false;
    QImageWriter writer(&buffer, "png");
    writer.setQuality(qt_png_quality(flags));
    if (!writer.write(view) || encoded.isEmpty())
        return false;
    try {
        out_buf.assign(encoded.constBegin(), encoded.constEnd());
    } catch (const std::bad_alloc&) {
        out_buf.clear();
        return false;
    }
    return true;
}

bool fpng_encode_image_to_file(const char* filename, const void* image, uint32_t w, uint32_t h,
                               uint32_t num_chans, uint32_t flags)
{
    if (!filename || !*filename)
        return false;
    std::vector<uint8_t> encoded;
    if (!fpng_encode_image_to_memory(image, w, h, num_chans, encoded, flags))
        return false;
    // QSaveFile writes to a temporary file and replaces the target only on commit; cancelWriting
    // drops the temporary file.
    QSaveFile file(QString::fromUtf8(filename));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(reinterpret_cast<const char*>(encoded.data()), static_cast<qint64>(encoded.size()))
        != static_cast<qint64>(encoded.size())) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

int fpng_decode_memory(const void* image, uint32_t image_size, std::vector<uint8_t>& out,
                       uint32_t& width, uint32_t& height, uint32_t& channels_in_file,
                       uint32_t desired_channels)
{
    out.clear();
    width = height = channels_in_file = 0;
    if (!image || image_size == 0 || (desired_channels != 3 && desired_channels != 4))
        return FPNG_DECODE_INVALID_ARG;
    if (image_size > static_cast<uint32_t>(INT32_MAX))
        return FPNG_DECODE_INVALID_ARG; // beyond what a QByteArray can view

    png_header header;
    int result = read_header(static_cast<const unsigned char*>(image), image_size, header);
    if (result != FPNG_DECODE_SUCCESS)
        return result;
    width = header.width;
    height = header.height;
    // PNG colour types are 0 grey, 2 RGB, 3 palette, 4 grey with alpha and 6 RGBA; a palette
    // counts as 3 channels, so type 4 gives 2 and type 6 gives 4.
    const bool grey = header.color_type == 0 || header.color_type == 4;
    const bool alpha = header.color_type == 4 || header.color_type == 6;
    channels_in_file = (grey ? 1 : 3) + (alpha ? 1 : 0);

    // fromRawData wraps the caller's bytes without copying; they need only stay alive until the
    // reader is done, which is within this call.
    QByteArray bytes = QByteArray::fromRawData(static_cast<const char*>(image), static_cast<int>(image_size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    QImage decoded;
    // A truncated or corrupt stream must not pass as a picture with missing rows.
    if (!reader.read(&decoded) || decoded.isNull())
        return FPNG_DECODE_FAILED_INVALID_IDAT;
    // The decoded size must match the header checked above, so the reported dimensions and the
    // size of out agree.
    if (static_cast<uint32_t>(decoded.width()) != width || static_cast<uint32_t>(decoded.height()) != height)
        return FPNG_DECODE_FAILED_INVALID_IDAT;
    if (!alpha && decoded.hasAlphaChannel())
        channels_in_file += 1; // a tRNS chunk gives the file an alpha channel
    decoded = decoded.convertToFormat(desired_channels == 4 ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    if (decoded.isNull())
        return FPNG_DECODE_FAILED_DIMENSIONS_TOO_LARGE;

    // Qt pads each scan line to a multiple of 4 bytes, so rows are copied one at a time with the
    // packed length: width 5 at 3 channels gives 15 bytes per row out of a 16-byte scan line.
    const size_t row_bytes = size_t(width) * desired_channels;
    try {
        out.resize(row_bytes * height);
    } catch (const std::bad_alloc&) {
        out.clear();
        return FPNG_DECODE_FAILED_DIMENSIONS_TOO_LARGE;
    }
    for (uint32_t y = 0; y < height; ++y)
        std::memcpy(out.data() + row_bytes * y, decoded.constScanLine(static_cast<int>(y)), row_bytes);
    return FPNG_DECODE_SUCCESS;
}

} // namespace fpng
