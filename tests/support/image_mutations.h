/*
 * Builds one seed file for each format from a FreeImage gradient and a hand-assembled tiled TIFF,
 * and adds camera tags to the JPEG and the TIFF with ExifTool. `mutate` then takes a seed and
 * applies one randomly chosen kind of damage. For the `exif_entry` kind, `exif_start` and
 * `exif_entries` locate IFD entries to corrupt. All randomness flows through the caller's
 * `std::mt19937`, so the same generator state reproduces the same damaged bytes.
 */
#pragma once
// Small image files of every kind the loader takes, and seeded ways of damaging them: shared by
// the mutation test and tools/load_mutations, which runs the same thing over thousands of files.
#include "ks/image/exiftool_worker.h"
#include "ks/image/image_freeimage.h"

#include <FreeImage.h>
#include <zlib.h>

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace image_mutations {

// Returns an empty array when the file cannot be opened.
inline QByteArray read_file(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Truncates first, so a shorter file leaves none of the previous bytes behind.
inline bool write_file(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// A little-endian classic TIFF of 8-bit RGB in tiles (optionally deflated, one zlib stream per
// tile); FreeImage writes strips only.
inline QByteArray tiled_tiff(int width, int height, int tile, bool deflate)
{
    // Little-endian writers that append 16- and 32-bit values, matching the "II" header.
    auto u16 = [](QByteArray& b, uint16_t v) { b.append(char(v & 0xff)); b.append(char(v >> 8)); };
    auto u32 = [](QByteArray& b, uint32_t v) { for (int s = 0; s < 32; s += 8) b.append(char((v >> s) & 0xff)); };
    // Rounds up: for 48 x 32 with 16-pixel tiles, 3 across and 2 down gives 6 tiles.
    const int across = (width + tile - 1) / tile, down = (height + tile - 1) / tile;
    std::vector<QByteArray> tiles;
    for (int ty = 0; ty < down; ++ty)
        for (int tx = 0; tx < across; ++tx) {
            // Every tile is stored at full tile size, even where it runs past the image's right or
            // bottom edge.
            QByteArray raw(tile * tile * 3, '\0');
            for (int y = 0; y < tile; ++y)
                for (int x = 0; x < tile; ++x) {
                    // The pattern uses image coordinates, not tile coordinates, so seams between
                    // tiles would show up in a decoded picture. Values wrap modulo 256 through
                    // `char`.
                    const int gx = tx * tile + x, gy = ty * tile + y;
                    char* p = raw.data() + (y * tile + x) * 3;
                    p[0] = char(gx * 4);
                    p[1] = char(gy * 4);
                    p[2] = char((gx ^ gy) * 8);
                }
            if (deflate) {
                // `compressBound` gives room for the worst case; the buffer is then shrunk to the
                // size `compress` actually wrote.
                uLongf size = compressBound(uLong(raw.size()));
                QByteArray packed(int(size), '\0');
                compress(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(raw.constData()), uLong(raw.size()));
                packed.resize(int(size));
                tiles.push_back(packed);
            } else {
                tiles.push_back(raw);
            }
        }
    const int n = int(tiles.size());
    struct entry {
        uint16_t tag, type;
        uint32_t count, value;
    };
    const int entries = 12;
    // The layout after the directory is: three 16-bit bits-per-sample values padded to 8 bytes,
    // then tile offsets, then tile byte counts, then tile data. For 12 entries the directory ends
    // at 8 + 2 + 144 + 4 = 158. With 6 tiles, the counts start at 190 and the data at 214.
    const uint32_t ifd = 8, after_ifd = ifd + 2 + entries * 12 + 4;
    const uint32_t bits_at = after_ifd, offsets_at = bits_at + 8, counts_at = offsets_at + 4 * n, data_at = counts_at + 4 * n;
    // When there is only one tile, its offset and byte count fit in the entry itself. Otherwise
    // the entry points at the arrays written after the bits-per-sample values.
    const entry table[entries] = {
        {256, 3, 1, uint32_t(width)}, {257, 3, 1, uint32_t(height)}, {258, 3, 3, bits_at}, {259, 3, 1, deflate ? 8u : 1u},
        {262, 3, 1, 2}, {277, 3, 1, 3}, {284, 3, 1, 1}, {322, 3, 1, uint32_t(tile)}, {323, 3, 1, uint32_t(tile)},
        {324, 4, uint32_t(n), n == 1 ? data_at : offsets_at}, {325, 4, uint32_t(n), n == 1 ? uint32_t(tiles[0].size()) : counts_at},
        {339, 3, 1, 1},
    };
    QByteArray file("II*\0", 4);
    u32(file, ifd);
    u16(file, entries);
    for (const entry& e : table) {
        u16(file, e.tag);
        u16(file, e.type);
        u32(file, e.count);
        // A single 16-bit value occupies the first half of the 4-byte value field, followed by 2
        // bytes of padding.
        if (e.type == 3 && e.count == 1) {
            u16(file, uint16_t(e.value));
            u16(file, 0);
        } else {
            u32(file, e.value);
        }
    }
    // A next-directory offset of 0 ends the directory chain.
    u32(file, 0);
    // Written at `bits_at`: 8 bits for each of the three samples, plus padding to 8 bytes.
    u16(file, 8), u16(file, 8), u16(file, 8), u16(file, 0);
    uint32_t at = data_at;
    QByteArray offsets, counts;
    for (const QByteArray& t : tiles) {
        u32(offsets, at);
        u32(counts, uint32_t(t.size()));
        at += uint32_t(t.size());
    }
    if (n > 1) {
        file.append(offsets);
        file.append(counts);
    } else {
        // With one tile the arrays are inline, but `data_at` still counts 8 bytes for them, so
        // these zeros keep the tile data at that offset.
        file.append(QByteArray(8, '\0'));
    }
    for (const QByteArray& t : tiles)
        file.append(t);
    return file;
}

// A 24-bit gradient bitmap, FreeImage's bottom-up rows.
inline FIBITMAP* gradient(int width, int height)
{
    // Brings FreeImage up before the first allocation.
    ks::image_freeimage::init();
    FIBITMAP* b = FreeImage_Allocate(width, height, 24);
    for (int y = 0; y < height; ++y) {
        BYTE* row = FreeImage_GetScanLine(b, y);
        for (int x = 0; x < width; ++x) {
            // Red rises across the image, green rises up from the bottom row, and blue follows x *
            // y.
            row[x * 3 + FI_RGBA_RED] = BYTE(x * 255 / width);
            row[x * 3 + FI_RGBA_GREEN] = BYTE(y * 255 / height);
            row[x * 3 + FI_RGBA_BLUE] = BYTE((x * y) & 0xff);
        }
    }
    return b;
}

inline QByteArray encode(FIBITMAP* bitmap, FREE_IMAGE_FORMAT format, int flags = 0)
{
    // The encoded bytes are copied out before the memory stream is closed, because the acquired
    // pointer belongs to that stream.
    FIMEMORY* memory = FreeImage_OpenMemory();
    QByteArray bytes;
    if (FreeImage_SaveToMemory(format, bitmap, memory, flags)) {
        BYTE* data = nullptr;
        DWORD size = 0;
        FreeImage_AcquireMemory(memory, &data, &size);
        bytes = QByteArray(reinterpret_cast<const char*>(data), int(size));
    }
    FreeImage_CloseMemory(memory);
    return bytes;
}

struct seed {
    // The suffix decides which format the loader tries.
    QString name; // file name, whose suffix the loader sees
    QByteArray bytes;
    bool has_exif = false;
};

// One small file of each kind, written to `dir` where ExifTool adds camera tags to the JPEG
// and the TIFF. `raw` makes the camera-raw seed (the tests' DNG fixture).
template <class MakeRaw>
std::vector<seed> make_seeds(const QString& dir, MakeRaw raw)
{
    std::vector<seed> seeds;
    FIBITMAP* rgb = gradient(48, 32);
    FIBITMAP* rgb16 = FreeImage_ConvertToRGB16(rgb);
    FIBITMAP* rgbf = FreeImage_ConvertToRGBF(rgb);
    FIBITMAP* grey = FreeImage_ConvertTo8Bits(rgb);
    // Empty results are dropped, so a format FreeImage fails to write produces no seed instead of
    // an empty file.
    auto add = [&](const char* name, const QByteArray& bytes) {
        if (!bytes.isEmpty())
            seeds.push_back({name, bytes, false});
    };
    add("seed.jpg", encode(rgb, FIF_JPEG, JPEG_QUALITYGOOD));
    add("progressive.jpg", encode(rgb, FIF_JPEG, JPEG_PROGRESSIVE));
    add("seed.png", encode(rgb, FIF_PNG));
    add("seed16.png", encode(rgb16, FIF_PNG));
    add("seed.tif", encode(rgb, FIF_TIFF));
    add("seed16.tif", encode(rgb16, FIF_TIFF, TIFF_DEFLATE));
    add("tiles.tif", tiled_tiff(48, 32, 16, true));
    add("seed.bmp", encode(rgb, FIF_BMP));
    add("grey.bmp", encode(grey, FIF_BMP));
    add("seed.tga", encode(rgb, FIF_TARGA));
    add("seed.pfm", encode(rgbf, FIF_PFM));
    add("seed.ppm", encode(rgb, FIF_PPMRAW));
    add("seed.gif", encode(grey, FIF_GIF));
    add("seed.webp", encode(rgb, FIF_WEBP));
    add("seed.exr", encode(rgbf, FIF_EXR, EXR_DEFAULT));
    add("zip.exr", encode(rgbf, FIF_EXR, EXR_ZIP | EXR_FLOAT));
    add("seed.hdr", encode(rgbf, FIF_HDR));
    add("seed.j2k", encode(rgb, FIF_J2K));
    add("seed.jp2", encode(rgb, FIF_JP2));
    add("seed.dng", raw());
    // The bitmaps are released only after every encoding that reads them has finished.
    FreeImage_Unload(grey);
    FreeImage_Unload(rgbf);
    FreeImage_Unload(rgb16);
    FreeImage_Unload(rgb);

    // Camera tags (with their EXIF IFDs) in the JPEG and the TIFF.
    for (seed& s : seeds) {
        // Only these two seeds receive camera tags.
        if (s.name != "seed.jpg" && s.name != "seed.tif")
            continue;
        const QString path = dir + "/exif_" + s.name;
        write_file(path, s.bytes);
        ks::exiftool::write_tags(path, {{"Make", "Kestrova"}, {"Model", "K1"}, {"ExposureTime", "1/125"}, {"FNumber", "8"},
                                        {"ISO", "100"}, {"DateTimeOriginal", "2026:01:02 03:04:05"}, {"GPSLatitude", "46.5"},
                                        {"Artist", "Ann"}, {"UserComment", "mutation seed"}});
        const QByteArray tagged = read_file(path);
        // The tagged copy is kept only if it grew. If writing or tagging failed, the seed keeps
        // its untagged bytes and `has_exif` stays false.
        if (tagged.size() > s.bytes.size()) {
            s.bytes = tagged;
            s.has_exif = true;
        }
    }
    return seeds;
}

// Where the EXIF block's TIFF header starts: after "Exif\0\0" in a JPEG's APP1, 0 in a TIFF.
inline int exif_start(const QByteArray& file)
{
    // A file that starts with a TIFF byte-order mark is itself the EXIF block. For other files the
    // block follows "Exif\0\0", and -1 is returned when that marker is absent.
    if (file.startsWith("II") || file.startsWith("MM"))
        return 0;
    const int at = file.indexOf(QByteArray("Exif\0\0", 6));
    return at < 0 ? -1 : at + 6;
}

// Positions of the 12-byte entries of the first IFD and of the EXIF and GPS IFDs of an EXIF
// block (only the latter two with `sub_ifds_only`).
inline std::vector<int> exif_entries(const QByteArray& file, int start, bool sub_ifds_only = false)
{
    std::vector<int> found;
    // The 8-byte TIFF header must fit before anything is read.
    if (start < 0 || start + 8 > file.size())
        return found;
    const auto* d = reinterpret_cast<const unsigned char*>(file.constData());
    const bool little = d[start] == 'I';
    auto u16 = [&](int p) { return little ? d[p] | d[p + 1] << 8 : d[p] << 8 | d[p + 1]; };
    auto u32 = [&](int p) { return little ? uint32_t(u16(p)) | uint32_t(u16(p + 2)) << 16 : uint32_t(u16(p)) << 16 | uint32_t(u16(p + 2)); };
    // The first IFD's offset is stored at `start + 4` and, like every offset here, counts from
    // `start`.
    std::vector<uint32_t> ifds{u32(start + 4)};
    // At most four directories are visited: the first one plus up to three that it or later
    // directories point to. This bounds the walk even when pointers repeat or loop.
    for (size_t k = 0; k < ifds.size() && k < 4; ++k) {
        const int64_t at = int64_t(start) + ifds[k];
        if (at + 2 > file.size())
            continue;
        const int n = u16(int(at));
        // Only entries that lie wholly inside the file are taken.
        for (int i = 0; i < n && at + 2 + (i + 1) * 12 <= file.size(); ++i) {
            const int e = int(at) + 2 + i * 12;
            if (k > 0 || !sub_ifds_only)
                found.push_back(e);
            // Entries with tags 34665 and 34853 hold the offsets of the EXIF and GPS directories,
            // which are queued to be walked.
            if (u16(e) == 34665 || u16(e) == 34853)
                ifds.push_back(u32(e + 8));
        }
    }
    return found;
}

// `kinds` is not a mutation; it counts the kinds before it, eight in all.
enum kind { flip_bytes, run_of_zeros, run_of_ones, huge_header_word, cut_chunk, repeat_chunk, truncate, exif_entry, kinds };

inline const char* kind_name(int k)
{
    // Indexed by `kind`; there is no entry for `kinds` itself.
    static const char* names[] = {"flip", "zeros", "ones", "huge-word", "cut-chunk", "repeat-chunk", "truncate", "exif-entry"};
    return names[k];
}

// One damaged copy of `file`, chosen by `random`; `chosen` tells which kind was made.
inline QByteArray mutate(const QByteArray& file, bool has_exif, std::mt19937& random, int& chosen)
{
    QByteArray out = file;
    const int size = file.size();
    // A high bound below the low one is raised to it. For example, a 1-byte file makes `pick(0,
    // size - 2)` return 0.
    auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, std::max(low, high))(random); };
    // `exif_entry` is the last kind, so leaving out `kinds - 1` rules it out for files without
    // EXIF.
    chosen = pick(0, has_exif ? kinds - 1 : kinds - 2);
    switch (chosen) {
    case flip_bytes:
        for (int i = pick(1, 8); i > 0; --i) {
            const int at = pick(0, size - 1);
            // XOR with a value from 1 to 255 changes the byte, though the same byte may be picked
            // again and changed back.
            out[at] = char(out[at] ^ pick(1, 255));
        }
        break;
    case run_of_zeros:
    case run_of_ones: {
        // The run is clipped so it ends at the file's last byte.
        const int at = pick(0, size - 1), length = std::min(pick(1, 64), size - at);
        std::memset(out.data() + at, chosen == run_of_zeros ? 0 : 0xff, size_t(length));
        break;
    }
    case huge_header_word: {
        static const uint32_t values[] = {0x7fffffffu, 0xffffffffu, 0x80000000u, 0x00ffffffu, 0x0000ffffu, 0x40000000u};
        const uint32_t v = values[pick(0, 5)];
        // The word starts in the first 512 bytes, where headers are, and leaves room for its 4
        // bytes.
        const int at = pick(0, std::min(size, 512) - 4);
        // Written big- or little-endian at random, to suit either kind of header.
        const bool big = pick(0, 1);
        for (int k = 0; k < 4; ++k)
            out[at + k] = char(big ? v >> (24 - 8 * k) : v >> (8 * k));
        break;
    }
    case cut_chunk: {
        const int at = pick(0, size - 2);
        // At most `size - at - 1` bytes are removed, so at least the last byte survives.
        out.remove(at, pick(1, std::min(size - at - 1, 4096)));
        break;
    }
    case repeat_chunk: {
        const int at = pick(0, size - 2), length = pick(1, std::min(size - at, 4096));
        // Duplicates up to 4096 bytes in place, so the copy directly follows the original chunk.
        out.insert(at, file.mid(at, length));
        break;
    }
    case truncate:
        // Keeps between 1 and `size - 1` bytes.
        out.truncate(pick(1, size - 1));
        break;
    case exif_entry: {
        const int start = exif_start(file);
        const std::vector<int> entries = exif_entries(file, start);
        // With no entries found, the copy is returned unchanged.
        if (entries.empty())
            break;
        const int e = entries[size_t(pick(0, int(entries.size()) - 1))];
        const bool little = file[start] == 'I';
        // Either the count claims far more values than there are, or the value's offset points
        // outside the block (and the file).
        const uint32_t v = pick(0, 1) ? (pick(0, 1) ? 0x7fffffffu : 0x10000000u) : uint32_t(file.size() + pick(1, 1 << 20));
        // An entry's count sits at offset 4 and its value or value offset at offset 8.
        const int at = e + (pick(0, 1) ? 4 : 8);
        for (int k = 0; k < 4; ++k)
            out[at + k] = char(little ? v >> (8 * k) : v >> (24 - 8 * k));
        break;
    }
    }
    return out;
}

} // namespace image_mutations
