#pragma once
#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QtEndian>

#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Small files whose headers state pictures far larger than they hold, and the process's peak
// resident memory, to show that nothing believes such a header.
namespace test_support {

// A real 16 x 16 grey picture encoded in `format`.
inline QByteArray small_grey(const char* format)
{
    QImage small(16, 16, QImage::Format_RGB32);
    small.fill(Qt::gray);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    small.save(&buffer, format);
    return buffer.data();
}

// A real 16 x 16 JPEG whose frame header is then made to state width x height (at most 65535).
inline QByteArray jpeg_stating(int width, int height)
{
    QByteArray jpeg = small_grey("JPEG");
    const int sof = jpeg.indexOf("\xFF\xC0");
    if (sof < 0)
        return {};
    qToBigEndian<quint16>(quint16(height), jpeg.data() + sof + 5);
    qToBigEndian<quint16>(quint16(width), jpeg.data() + sof + 7);
    return jpeg;
}

// A real 16 x 16 PNG whose IHDR is then made to state width x height, with its checksum mended.
inline QByteArray png_stating(uint32_t width, uint32_t height)
{
    QByteArray png = small_grey("PNG");
    qToBigEndian<quint32>(width, png.data() + 16);
    qToBigEndian<quint32>(height, png.data() + 20);
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(png.constData() + 12), 17);
    qToBigEndian<quint32>(quint32(crc), png.data() + 29);
    return png;
}

// An 8-bit grey TIFF stating width x height in one strip that holds 16 bytes.
inline QByteArray tiff_stating(uint32_t width, uint32_t height)
{
    struct entry {
        uint16_t tag, type;
        uint32_t count, value;
    };
    const entry entries[] = {
        {256, 4, 1, width},  {257, 4, 1, height}, {258, 3, 1, 8},  {259, 3, 1, 1},  {262, 3, 1, 1},
        {273, 4, 1, 0},      {277, 3, 1, 1},      {278, 4, 1, height}, {279, 4, 1, 16},
    };
    const int count = int(sizeof(entries) / sizeof(entries[0]));
    const uint32_t pixels_at = 8 + 2 + uint32_t(count) * 12 + 4;
    QByteArray tiff("II*\0", 4);
    char word[4];
    qToLittleEndian<quint32>(8, word);
    tiff.append(word, 4);
    qToLittleEndian<quint16>(quint16(count), word);
    tiff.append(word, 2);
    for (const entry& e : entries) {
        char field[12] = {};
        qToLittleEndian<quint16>(e.tag, field);
        qToLittleEndian<quint16>(e.type, field + 2);
        qToLittleEndian<quint32>(e.count, field + 4);
        const uint32_t value = e.tag == 273 ? pixels_at : e.value;
        if (e.type == 3)
            qToLittleEndian<quint16>(quint16(value), field + 8);
        else
            qToLittleEndian<quint32>(value, field + 8);
        tiff.append(field, 12);
    }
    tiff.append(QByteArray(4, '\0')); // no next directory
    tiff.append(QByteArray(16, char(0x80)));
    return tiff;
}

inline bool write_file(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return !bytes.isEmpty() && file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// How far the process's resident memory rises above its level at construction, at its peak
// (Linux: "5" to clear_refs restarts the peak, VmHWM reads it).
struct peak_memory_watch {
    peak_memory_watch() : started(restart()), base(peak_bytes()) {}
    bool started;
    uint64_t base;

    uint64_t growth() const
    {
        const uint64_t peak = peak_bytes();
        return peak > base ? peak - base : 0;
    }

    static bool restart()
    {
        FILE* f = std::fopen("/proc/self/clear_refs", "w");
        if (!f)
            return false;
        const bool written = std::fputs("5", f) >= 0;
        return std::fclose(f) == 0 && written;
    }

    static uint64_t peak_bytes()
    {
        FILE* f = std::fopen("/proc/self/status", "r");
        if (!f)
            return 0;
        char line[256];
        uint64_t kib = 0;
        while (std::fgets(line, sizeof line, f)) {
            if (std::strncmp(line, "VmHWM:", 6) == 0)
                kib = std::strtoull(line + 6, nullptr, 10);
        }
        std::fclose(f);
        return kib * 1024;
    }
};

} // namespace test_support
