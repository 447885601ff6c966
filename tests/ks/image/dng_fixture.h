/*
 * Builds a small DNG in memory: a little-endian TIFF header, one IFD of fixed tags, the
 * out-of-line tag payloads and a single strip of 16-bit mosaic samples. Tags are listed in
 * ascending tag order, as TIFF requires. Payloads longer than four bytes are stored after the IFD
 * at even offsets, and shorter ones sit inline, padded to four bytes. Only the size and the
 * orientation tag are chosen by the caller.
 */
#pragma once
#include <QByteArray>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace dng_fixture {

// A minimal uncompressed DNG (little-endian TIFF, one IFD holding a 16-bit RGGB mosaic) of a
// smooth colour gradient, enough for LibRaw to develop. `orientation` is the TIFF value.
inline QByteArray make(int width, int height, uint16_t orientation)
{
    // One IFD entry: count is in units of the TIFF type, and data holds the already encoded bytes.
    struct entry {
        uint16_t tag, type;
        uint32_t count;
        QByteArray data; // little-endian payload
    };
    auto u16 = [](std::vector<uint16_t> v) {
        QByteArray b;
        for (uint16_t x : v) {
            b.append(char(x & 0xFF));
            b.append(char(x >> 8));
        }
        return b;
    };
    auto u32 = [](std::vector<uint32_t> v) {
        QByteArray b;
        for (uint32_t x : v)
            for (int s = 0; s < 32; s += 8)
                b.append(char((x >> s) & 0xFF));
        return b;
    };
    // Counts the terminating NUL, so seven letters give a count of 8.
    auto ascii = [](const char* s) { return QByteArray(s, int(std::strlen(s)) + 1); };
    enum { BYTE = 1, ASCII = 2, SHORT = 3, LONG = 4, RATIONAL = 5, SRATIONAL = 10 };

    QByteArray pixels;
    pixels.reserve(width * height * 2);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The position in the 2×2 cell picks the channel: red rises with x, blue with y and
            // green with their mean, each scaled into the range 2000 to 52000.
            const int colour = (y % 2) * 2 + (x % 2); // 0 R, 1 G, 2 G, 3 B
            const double fx = double(x) / width, fy = double(y) / height;
            double v = colour == 0 ? fx : colour == 3 ? fy : 0.5 * (fx + fy);
            v = 2000 + 50000 * v;
            const auto s = uint16_t(v);
            pixels.append(char(s & 0xFF));
            pixels.append(char(s >> 8));
        }

    // XYZ to camera: the sRGB matrix, so the camera behaves like an sRGB sensor.
    const double m[9] = {3.2406, -1.5372, -0.4986, -0.9689, 1.8758, 0.0415, 0.0557, -0.2040, 1.0570};
    std::vector<uint32_t> matrix;
    for (double v : m) {
        // Each entry is a signed rational over 10000, with negatives stored as two's complement,
        // so -1.5372 becomes -15372 over 10000.
        matrix.push_back(uint32_t(int32_t(std::lround(v * 10000))));
        matrix.push_back(10000);
    }

    std::vector<entry> entries = {
        {254, LONG, 1, u32({0})},
        {256, LONG, 1, u32({uint32_t(width)})},
        {257, LONG, 1, u32({uint32_t(height)})},
        {258, SHORT, 1, u16({16})},
        {259, SHORT, 1, u16({1})},
        {262, SHORT, 1, u16({32803})},
        {271, ASCII, 8, ascii("Halvaro")},
        {272, ASCII, 5, ascii("Test")},
        {273, LONG, 1, {}}, // strip offset, filled below
        {274, SHORT, 1, u16({orientation})},
        {277, SHORT, 1, u16({1})},
        {278, LONG, 1, u32({uint32_t(height)})},
        {279, LONG, 1, u32({uint32_t(pixels.size())})},
        {284, SHORT, 1, u16({1})},
        {33421, SHORT, 2, u16({2, 2})},
        {33422, BYTE, 4, QByteArray("\x00\x01\x01\x02", 4)},
        {50706, BYTE, 4, QByteArray("\x01\x04\x00\x00", 4)},
        {50707, BYTE, 4, QByteArray("\x01\x01\x00\x00", 4)},
        {50708, ASCII, 13, ascii("Halvaro Test")},
        {50717, LONG, 1, u32({65535})},
        {50721, SRATIONAL, 9, u32(matrix)},
        {50728, RATIONAL, 3, u32({1, 1, 1, 1, 1, 1})},
        {50778, SHORT, 1, u16({21})},
    };

    const uint32_t ifd_offset = 8;
    // Two bytes hold the entry count, twelve bytes go to each entry and four to the next-IFD
    // offset. With 23 entries that is 282 bytes, so the out-of-line data starts at 290.
    const uint32_t ifd_size = 2 + uint32_t(entries.size()) * 12 + 4;
    uint32_t extra = ifd_offset + ifd_size;
    QByteArray extra_data;
    // Payloads over 4 bytes go after the IFD, then the pixels.
    for (auto& e : entries) {
        if (e.data.size() > 4) {
            extra_data.append(e.data);
            // This padding to an even length must match the size plus size % 2 step used when
            // offsets are assigned, or every later offset would point into the wrong payload.
            if (extra_data.size() % 2)
                extra_data.append('\0');
        }
    }
    // The strip offset payload is four bytes and stored inline, so filling it after this sum moves
    // nothing.
    const uint32_t pixel_offset = extra + uint32_t(extra_data.size());
    for (auto& e : entries) {
        if (e.tag == 273)
            e.data = u32({pixel_offset});
    }

    QByteArray file("II*\0", 4);
    file.append(u32({ifd_offset}));
    file.append(u16({uint16_t(entries.size())}));
    for (auto& e : entries) {
        file.append(u16({e.tag, e.type}));
        file.append(u32({e.count}));
        if (e.data.size() > 4) {
            file.append(u32({extra}));
            extra += uint32_t(e.data.size() + (e.data.size() % 2));
        } else {
            QByteArray inline_data = e.data;
            inline_data.append(QByteArray(4 - inline_data.size(), '\0'));
            file.append(inline_data);
        }
    }
    // A next-IFD offset of 0 ends the IFD chain.
    file.append(u32({0}));
    file.append(extra_data);
    file.append(pixels);
    return file;
}

} // namespace dng_fixture
