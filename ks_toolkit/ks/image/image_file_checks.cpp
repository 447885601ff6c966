// Structure checks before decoding, and the view of a file that FreeImage decodes.
#include "ks/image/image_file_checks.h"

#include "ks/image/image_load.h"

#include <FreeImage.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <deque>
#include <set>

namespace ks {

namespace {

// Reads integers from a byte buffer in either byte order. u16, u32 and u64 do no bounds checks, so
// each caller must prove the bytes exist with has() first.
struct bytes_reader {
    const unsigned char* data;
    uint64_t size;
    bool little = true;

    // Written as count <= size - position so that position + count cannot wrap. A position equal
    // to size with a count of zero is in range.
    bool has(uint64_t position, uint64_t count) const { return position <= size && count <= size - position; }
    uint16_t u16(uint64_t p) const
    {
        return little ? uint16_t(data[p] | data[p + 1] << 8) : uint16_t(data[p] << 8 | data[p + 1]);
    }
    uint32_t u32(uint64_t p) const
    {
        const uint32_t a = data[p], b = data[p + 1], c = data[p + 2], d = data[p + 3];
        return little ? (a | b << 8 | c << 16 | d << 24) : (a << 24 | b << 16 | c << 8 | d);
    }
    uint64_t u64(uint64_t p) const
    {
        const uint64_t lo = u32(p), hi = u32(p + 4);
        // Built from two 32-bit reads: in little order the low word comes first, in big order the
        // high word does.
        return little ? (lo | hi << 32) : (lo << 32 | hi);
    }
};

// A result marked damaged, carrying the message that names what is wrong.
file_structure damaged(std::string detail)
{
    file_structure s;
    s.problem = file_structure::damaged;
    s.detail = std::move(detail);
    return s;
}

// A result marked too_large, carrying the claimed size so the caller can report it.
file_structure too_large(uint64_t width, uint64_t height)
{
    file_structure s;
    s.problem = file_structure::too_large;
    s.width = width;
    s.height = height;
    return s;
}

// Size check for decoders that allocate from the header without a header-only pass.
file_structure size_check(uint64_t width, uint64_t height, uint64_t bytes_per_pixel)
{
    // limit is the number of pixels that max_working_image_bytes allows at this working size per
    // pixel. A width or height of zero passes, and the decoder deals with it.
    const uint64_t limit = max_working_image_bytes / bytes_per_pixel;
    if (width && height && (width > limit || height > limit || width * height > limit))
        return too_large(width, height);
    return {};
}

// ---------------------------------------------------------------------------------------
// TIFF (DNG and most camera-raw files are TIFFs too)

uint64_t tiff_type_size(uint16_t type)
{
    // Maps a field type id to its element size in bytes. Unknown ids give 0, and the caller then
    // skips the entry.
    switch (type) {
    case 1: case 2: case 6: case 7:
        return 1;
    case 3: case 8:
        return 2;
    case 4: case 9: case 11: case 13:
        return 4;
    case 5: case 10: case 12: case 16: case 17: case 18:
        return 8;
    default:
        return 0;
    }
}

file_structure check_tiff(bytes_reader r)
{
    if (r.size < 8)
        return damaged("the file ends inside its header");
    // The first byte selects the byte order: 'I' means little-endian, anything else is read as
    // big-endian.
    r.little = r.data[0] == 'I';
    const uint16_t magic = r.u16(2);
    // 43 marks the 64-bit variant, whose counts and offsets are 8 bytes wide. Any other magic
    // value is not a TIFF to judge, so the result is fine.
    const bool big = magic == 43;
    if (magic != 42 && !big)
        return {};
    if (big && r.size < 16)
        return damaged("the file ends inside its header");
    // Per variant: the width of the entry count, the size of one directory entry, and the bytes an
    // entry can hold inline (also the width of the next-directory offset).
    const uint64_t count_size = big ? 8 : 2, entry_size = big ? 20 : 12, inline_size = big ? 8 : 4;

    // A breadth-first queue of directory offsets, starting with the first directory. The seen set
    // stops cycles, and the cap of 256 directories bounds the work on files whose chains never
    // end.
    std::deque<uint64_t> todo{big ? r.u64(8) : r.u32(4)};
    std::set<uint64_t> seen;
    bool first = true;
    file_structure result;
    while (!todo.empty() && seen.size() < 256) {
        const uint64_t at = todo.front();
        todo.pop_front();
        if (!seen.insert(at).second)
            continue;
        // Only a first directory out of range is damage. Later offsets that point outside the file
        // are skipped.
        const bool is_first = first;
        first = false;
        if (!r.has(at, count_size)) {
            if (is_first)
                return damaged("the image directory lies past the end of the file");
            continue;
        }
        const uint64_t n = big ? r.u64(at) : r.u16(at);
        // The n bound rejects counts that could not fit in the file and keeps n * entry_size from
        // overflowing. The range must also cover the next-directory offset after the entries.
        if (n > r.size / entry_size || !r.has(at + count_size, n * entry_size + inline_size))
            return damaged("an image directory runs past the end of the file");

        std::vector<uint64_t> strip_offsets, strip_counts, tile_offsets, tile_counts;
        uint64_t bits = 0, samples = 1, sample_format = 1;
        for (uint64_t i = 0; i < n; ++i) {
            const uint64_t e = at + count_size + i * entry_size;
            const uint16_t tag = r.u16(e), type = r.u16(e + 2);
            const uint64_t count = big ? r.u64(e + 4) : r.u32(e + 4);
            std::vector<uint64_t>* target = nullptr;
            // Only the tags named in these cases are read; every other entry is skipped at once.
            switch (tag) {
            case 273: target = &strip_offsets; break;
            case 279: target = &strip_counts; break;
            case 324: target = &tile_offsets; break;
            case 325: target = &tile_counts; break;
            case 258: case 277: case 339: case 330: break;
            default: continue;
            }
            const uint64_t size = tiff_type_size(type);
            // Only entries with a known size, a nonzero count and one of the listed integer type
            // ids are read. Others are skipped without judgment, which also leaves value() with
            // element sizes of 2, 4 or 8.
            if (size == 0 || count == 0 || (type != 3 && type != 4 && type != 16 && type != 13 && type != 18))
                continue;
            // A table with more elements than the file has bytes is damage; the check also keeps
            // count * size from overflowing.
            if (count > r.size / size)
                return damaged("a strip or tile table is larger than the file");
            const uint64_t bytes = count * size;
            // Values that fit in the inline field are read from the entry itself. Otherwise the
            // field holds their offset. For example, two 2-byte values in a classic file lie
            // inline at e + 8.
            const uint64_t data = bytes <= inline_size ? e + 4 + (big ? 8 : 4) : (big ? r.u64(e + 12) : r.u32(e + 8));
            if (!r.has(data, bytes))
                return damaged("a strip or tile table lies past the end of the file");
            auto value = [&](uint64_t k) -> uint64_t {
                const uint64_t p = data + k * size;
                return size == 2 ? r.u16(p) : size == 4 ? r.u32(p) : r.u64(p);
            };
            if (tag == 258)
                bits = value(0);
            else if (tag == 277)
                samples = value(0);
            else if (tag == 339)
                sample_format = value(0);
            else if (tag == 330) {
                // An entry of the tag handled here queues at most 64 offsets, each followed like
                // the next-directory link.
                for (uint64_t k = 0; k < count && k < 64; ++k)
                    todo.push_back(value(k));
            } else {
                // The size of the table is bounded by the check at 617, so the vector never holds
                // more elements than the file has bytes.
                target->resize(count);
                for (uint64_t k = 0; k < count; ++k)
                    (*target)[k] = value(k);
            }
        }
        // The next-directory offset follows the last entry; the range check at 596 already covers
        // its bytes.
        const uint64_t next_at = at + count_size + n * entry_size;
        const uint64_t next = big ? r.u64(next_at) : r.u32(next_at);
        if (next != 0)
            todo.push_back(next);

        // Offsets are paired with counts up to the shorter of the two lists, and pieces of length
        // zero are ignored. The message uses a 1-based index, for example "strip 3 of 10 runs past
        // the end of the file".
        auto past_end = [&](const std::vector<uint64_t>& offsets, const std::vector<uint64_t>& counts, const char* what) {
            const size_t k = std::min(offsets.size(), counts.size());
            for (size_t i = 0; i < k; ++i) {
                if (counts[i] != 0 && (offsets[i] > r.size || counts[i] > r.size - offsets[i]))
                    return std::string(what) + " " + std::to_string(i + 1) + " of " + std::to_string(offsets.size())
                        + " runs past the end of the file";
            }
            return std::string();
        };
        std::string problem = past_end(strip_offsets, strip_counts, "strip");
        if (problem.empty())
            problem = past_end(tile_offsets, tile_counts, "tile");
        if (!problem.empty())
            return damaged(problem);
        // Only the first directory can set this note. It is kept only if no later directory turns
        // out damaged.
        if (is_first && sample_format == 2 && bits == 16 && samples >= 3)
            result.problem = file_structure::signed_rgb16;
    }
    return result;
}

// ---------------------------------------------------------------------------------------
// OpenEXR: a malformed header can keep the library's header reader busy for minutes.

file_structure check_exr(bytes_reader r)
{
    r.little = true;
    // Unlike the TIFF check, a wrong magic number here is damage: the format was already chosen as
    // this one.
    if (r.size < 8 || r.u32(0) != 20000630u)
        return damaged("the header is cut short");
    const uint32_t version = r.u32(4);
    // The low byte must be 2. Above it, only the bits tested on the next line may be set.
    if ((version & 0xff) != 2 || (version & ~uint32_t(0x1eff)) != 0)
        return damaged("the header has an unknown version or flags");
    const bool tiled = version & 0x200, long_names = version & 0x400, deep = version & 0x800, multipart = version & 0x1000;
    const uint64_t name_limit = long_names ? 256 : 32; // including the terminating NUL

    uint64_t pos = 8;
    // Reads a NUL-terminated string of at most name_limit bytes, counting the NUL, and moves pos
    // past that NUL. It returns false when no NUL lies within the limit or before the end of the
    // file.
    auto text = [&](std::string& out) {
        const uint64_t limit = std::min<uint64_t>(name_limit, r.size - pos);
        const void* end = std::memchr(r.data + pos, 0, size_t(limit));
        if (!end)
            return false;
        out.assign(reinterpret_cast<const char*>(r.data + pos), static_cast<const unsigned char*>(end) - (r.data + pos));
        pos += out.size() + 1;
        return true;
    };

    // The defaults give a width and height of zero; the required dataWindow, checked at 787,
    // always replaces them.
    int64_t x0 = 0, y0 = 0, x1 = -1, y1 = -1;
    int compression = 0;
    uint32_t tile_x = 0, tile_y = 0;
    int tile_mode = 0;
    // A single-part file leaves after its first header. A multipart file may have up to 1024 part
    // headers.
    for (int part = 0; part < 1024; ++part) {
        // In a multipart file a NUL byte where the next part's header would start ends the list of
        // headers.
        if (multipart && part > 0) {
            if (!r.has(pos, 1))
                return damaged("the header is cut short");
            if (r.data[pos] == 0) {
                ++pos;
                break;
            }
        }
        std::set<std::string> names;
        for (;;) {
            if (!r.has(pos, 1))
                return damaged("the header is cut short");
            // A NUL where an attribute name would start ends this header's attributes.
            if (r.data[pos] == 0) {
                ++pos;
                break;
            }
            std::string name, type;
            if (!text(name) || !text(type))
                return damaged("an attribute's name or type is not terminated");
            if (type.empty())
                return damaged("the attribute \"" + name + "\" has no type");
            if (!r.has(pos, 4))
                return damaged("the header is cut short");
            // The size is read as signed so that a huge value shows as negative and is rejected
            // before it can move pos.
            const int32_t size = int32_t(r.u32(pos));
            pos += 4;
            if (size < 0 || !r.has(pos, uint64_t(size)))
                return damaged("the attribute \"" + name + "\" runs past the end of the file");
            const uint64_t value = pos;
            // Matches the attribute's type and, unless wanted_size is negative, its exact size.
            auto want = [&](const char* wanted_type, int32_t wanted_size) {
                return type == wanted_type && (wanted_size < 0 || size == wanted_size);
            };
            if (name == "dataWindow" || name == "displayWindow") {
                if (!want("box2i", 16))
                    return damaged("the attribute \"" + name + "\" is malformed");
                // The box holds signed 32-bit values: minimum x and y, then maximum x and y. For
                // example, (0, 0) to (1919, 1079) gives 1920 x 1080 at 798.
                const int64_t a = int32_t(r.u32(value)), b = int32_t(r.u32(value + 4)), c = int32_t(r.u32(value + 8)), d = int32_t(r.u32(value + 12));
                if (c < a || d < b)
                    return damaged("the attribute \"" + name + "\" describes an empty window");
                // Only the first part's data window decides the size checked below.
                if (name == "dataWindow" && part == 0) {
                    x0 = a, y0 = b, x1 = c, y1 = d;
                }
            } else if (name == "compression") {
                // Limiting the byte to 9 also keeps it a valid index into lines[] at 806.
                if (!want("compression", 1) || r.data[value] > 9)
                    return damaged("the attribute \"compression\" is malformed");
                if (part == 0)
                    compression = r.data[value];
            } else if (name == "lineOrder") {
                if (!want("lineOrder", 1) || r.data[value] > 2)
                    return damaged("the attribute \"lineOrder\" is malformed");
            } else if (name == "tiles") {
                if (!want("tiledesc", 9))
                    return damaged("the attribute \"tiles\" is malformed");
                if (part == 0) {
                    tile_x = r.u32(value);
                    tile_y = r.u32(value + 4);
                    // The low four bits of the mode byte select the tile layout; only layout 0
                    // gets a chunk count at 808.
                    tile_mode = r.data[value + 8] & 0x0f;
                }
                // Zero tile sizes are rejected, which also rules out a division by zero at 809.
                if (r.u32(value) == 0 || r.u32(value + 4) == 0)
                    return damaged("the attribute \"tiles\" is malformed");
            } else if (name == "channels") {
                if (type != "chlist")
                    return damaged("the attribute \"channels\" is malformed");
                const uint64_t end = value + uint64_t(size);
                uint64_t p = value;
                int channels = 0;
                // Each channel entry is a NUL-terminated name followed by 16 bytes. The list ends
                // with an empty name.
                for (;;) {
                    if (p >= end)
                        return damaged("the channel list is not terminated");
                    if (r.data[p] == 0)
                        break;
                    const void* nul = std::memchr(r.data + p, 0, size_t(std::min<uint64_t>(name_limit, end - p)));
                    if (!nul)
                        return damaged("a channel name is not terminated");
                    p = uint64_t(static_cast<const unsigned char*>(nul) - r.data) + 1;
                    // Checking that 16 bytes remain before the reads keeps them inside the
                    // attribute. The first word must be at most 2, and both words at +8 and +12
                    // must be at least 1.
                    if (end - p < 16 || r.u32(p) > 2 || int32_t(r.u32(p + 8)) < 1 || int32_t(r.u32(p + 12)) < 1)
                        return damaged("a channel description is malformed");
                    p += 16;
                    ++channels;
                }
                if (channels == 0)
                    return damaged("the image has no channels");
            } else if (name == "pixelAspectRatio" || name == "screenWindowWidth") {
                if (!want("float", 4))
                    return damaged("the attribute \"" + name + "\" is malformed");
            } else if (name == "screenWindowCenter") {
                if (!want("v2f", 8))
                    return damaged("the attribute \"screenWindowCenter\" is malformed");
            }
            names.insert(name);
            pos += uint64_t(size);
        }
        // Every part's header must carry all of these attributes; a missing one is reported by
        // name.
        for (const char* required : {"channels", "compression", "dataWindow", "displayWindow", "lineOrder", "pixelAspectRatio",
                                     "screenWindowCenter", "screenWindowWidth"}) {
            if (!names.count(required))
                return damaged(std::string("the header lacks the attribute \"") + required + "\"");
        }
        // Only a file flagged as tiled must carry the tiles attribute.
        if ((tiled || multipart) && !names.count("tiles") && tiled)
            return damaged("the header lacks the attribute \"tiles\"");
        if (!multipart)
            break;
    }

    // The size comes from the first part's data window and is checked at 8 working bytes per
    // pixel.
    const uint64_t width = uint64_t(x1 - x0 + 1), height = uint64_t(y1 - y0 + 1);
    if (file_structure s = size_check(width, height, 8); s.problem != file_structure::fine)
        return s;
    // Multipart and deep files pass here; only other files get their chunk offset table checked.
    if (multipart || deep)
        return {};
    // The chunk offset table follows the header; a file cut short points past its end.
    uint64_t chunks = 0;
    if (!tiled) {
        // Rows per chunk for each compression id. chunks is the ceiling of height / rows; for
        // example, 1080 rows at 16 rows per chunk give 68 chunks.
        static const int lines[] = {1, 1, 1, 16, 32, 16, 32, 32, 32, 256};
        chunks = (height + uint64_t(lines[compression]) - 1) / uint64_t(lines[compression]);
    } else if (tile_mode == 0) {
        // One chunk per tile. For example, 1920 x 1080 with 64 x 64 tiles gives 30 * 17 = 510
        // chunks. Any other tile layout is not checked.
        chunks = ((width + tile_x - 1) / tile_x) * ((height + tile_y - 1) / tile_y);
    } else {
        return {};
    }
    if (!r.has(pos, chunks * 8))
        return damaged("the table of pixel chunks is cut short");
    const uint64_t first_chunk = pos + chunks * 8;
    for (uint64_t i = 0; i < chunks; ++i) {
        const uint64_t offset = r.u64(pos + i * 8);
        // Each offset must point past the table itself and inside the file.
        if (offset < first_chunk || offset >= r.size)
            return damaged("pixel chunk " + std::to_string(i + 1) + " of " + std::to_string(chunks) + " lies past the end of the file");
    }
    return {};
}

// ---------------------------------------------------------------------------------------
// Formats whose pixels follow a header at a known length: a file cut short shows at once.

// Netpbm and PFM headers: whitespace-separated numbers, '#' comments in Netpbm.
struct text_header {
    const bytes_reader& r;
    // Starts after the two-byte magic, for example "P6".
    uint64_t pos = 2;
    // Skips whitespace and '#' comments up to the end of their line, then reads decimal digits. It
    // stops taking digits once the value reaches 2^40, so out * 10 cannot overflow. It fails when
    // no digit follows.
    bool number(uint64_t& out)
    {
        for (;;) {
            while (pos < r.size && std::isspace(r.data[pos]))
                ++pos;
            if (pos < r.size && r.data[pos] == '#') {
                while (pos < r.size && r.data[pos] != '\n' && r.data[pos] != '\r')
                    ++pos;
                continue;
            }
            break;
        }
        if (pos >= r.size || !std::isdigit(r.data[pos]))
            return false;
        out = 0;
        while (pos < r.size && std::isdigit(r.data[pos]) && out < (uint64_t(1) << 40))
            out = out * 10 + uint64_t(r.data[pos++] - '0');
        return true;
    }
    // Steps over the next run of non-space bytes, for example the scale in a float map header. It
    // returns false when nothing is left.
    bool skip_token()
    {
        while (pos < r.size && std::isspace(r.data[pos]))
            ++pos;
        const uint64_t start = pos;
        while (pos < r.size && !std::isspace(r.data[pos]))
            ++pos;
        return pos > start;
    }
};

// The size check comes first. Then all rows, row_bytes * height, must fit in the bytes from start
// to the end of the file.
file_structure expect_pixels(const bytes_reader& r, uint64_t start, uint64_t width, uint64_t height, uint64_t row_bytes, uint64_t working_bytes)
{
    if (file_structure s = size_check(width, height, working_bytes); s.problem != file_structure::fine)
        return s;
    if (start > r.size || row_bytes * height > r.size - start)
        return damaged("the pixel data ends early");
    return {};
}

file_structure check_netpbm(const bytes_reader& r, int format)
{
    if (r.size < 3)
        return damaged("the file ends inside its header");
    // The second byte of the magic selects the variant.
    const char kind = char(r.data[1]);
    text_header h{r};
    uint64_t width = 0, height = 0, maximum = 1;
    if (format == FIF_PFM) {
        if (!h.number(width) || !h.number(height) || !h.skip_token())
            return damaged("the header is incomplete");
        // 'F' means three channels, anything else one. Each sample is a 4-byte float, and the
        // pixels start after one whitespace byte that follows the scale.
        const uint64_t channels = kind == 'F' ? 3 : 1;
        return expect_pixels(r, h.pos + 1, width, height, width * channels * 4, channels == 3 ? 8 : 4);
    }
    if (kind != '4' && kind != '5' && kind != '6')
        return {}; // the text forms carry no fixed length
    // The bit form, '4', has no maximum value in its header; maximum keeps its default of 1.
    if (!h.number(width) || !h.number(height) || (kind != '4' && !h.number(maximum)))
        return damaged("the header is incomplete");
    // A maximum above 255 needs two bytes per sample.
    const uint64_t sample = maximum > 255 ? 2 : 1;
    // Bit rows are padded to whole bytes: a width of 10 needs 2 bytes per row. Form '6' has three
    // samples per pixel.
    const uint64_t row = kind == '4' ? (width + 7) / 8 : width * sample * (kind == '6' ? 3 : 1);
    return expect_pixels(r, h.pos + 1, width, height, row, sample == 2 && kind == '6' ? 8 : 4);
}

file_structure check_tga(bytes_reader r)
{
    r.little = true;
    if (r.size < 18)
        return damaged("the file ends inside its header");
    // Only these three type ids have rows of fixed length.
    const unsigned type = r.data[2];
    if (type != 1 && type != 2 && type != 3)
        return {}; // run-length encoded: no fixed length
    // The colour map occupies its entry count (at 5) times the bytes per entry, taken from its bit
    // size at 7 and rounded up. For example, 256 entries of 24 bits take 768 bytes. There is no
    // map unless byte 1 is set.
    const uint64_t map_length = r.data[1] ? uint64_t(r.u16(5)) * ((uint64_t(r.data[7]) + 7) / 8) : 0;
    const uint64_t width = r.u16(12), height = r.u16(14), bytes = (uint64_t(r.data[16]) + 7) / 8;
    // The pixels follow the 18-byte header, the ID field (its length is in byte 0) and the map.
    // Bytes per pixel are the bit depth rounded up, so 15 bits count as 2.
    return expect_pixels(r, 18 + uint64_t(r.data[0]) + map_length, width, height, width * bytes, 4);
}

file_structure check_bmp(bytes_reader r)
{
    r.little = true;
    if (r.size < 30)
        return damaged("the file ends inside its header");
    const uint32_t pixels = r.u32(10), header = r.u32(14);
    // Headers shorter than 40 bytes are not checked.
    if (header < 40 || !r.has(14, 20))
        return {};
    // Both sizes are signed; a negative height still counts its rows by magnitude at 917.
    const int64_t width = int32_t(r.u32(18)), height = int32_t(r.u32(22));
    const uint32_t bits = r.u16(28), compression = r.u32(30);
    // Only compression ids 0 and 3 are checked, since their rows have a fixed length; everything
    // else is left to the decoder.
    if (width <= 0 || height == 0 || (compression != 0 && compression != 3) || bits == 0)
        return {};
    const uint64_t h = uint64_t(height < 0 ? -height : height);
    // Rows are padded to a multiple of 4 bytes. For example, 101 pixels at 24 bits are 303 bytes,
    // padded to 304.
    const uint64_t row = ((uint64_t(width) * bits + 31) / 32) * 4;
    return expect_pixels(r, pixels, uint64_t(width), h, row, 4);
}

// ---------------------------------------------------------------------------------------
// Decoders without a header-only pass allocate whatever the header claims.

file_structure check_claimed_size(bytes_reader r, int format)
{
    switch (format) {
    case FIF_GIF:
        r.little = true;
        // The header's width and height are read as 16-bit little-endian values at offsets 6 and
        // 8.
        return r.size >= 10 ? size_check(r.u16(6), r.u16(8), 4) : damaged("the file ends inside its header");
    case FIF_SGI:
        r.little = false;
        // A byte 5 value above 1 counts as 8 working bytes per pixel.
        return r.size >= 12 ? size_check(r.u16(6), r.u16(8), r.data[5] > 1 ? 8 : 4) : damaged("the file ends inside its header");
    case FIF_DDS:
        r.little = true;
        // The width is at offset 16 and the height at offset 12.
        return r.size >= 20 ? size_check(r.u32(16), r.u32(12), 4) : damaged("the file ends inside its header");
    case FIF_J2K: {
        r.little = false;
        // SOC, then the SIZ marker: Xsiz, Ysiz, XOsiz, YOsiz.
        if (r.size < 24 || r.u16(2) != 0xff51)
            return {};
        const uint64_t x = r.u32(8), y = r.u32(12), x0 = r.u32(16), y0 = r.u32(20);
        // The image size is the extent minus the origin; an origin at or past the extent gives 0,
        // which passes.
        return size_check(x > x0 ? x - x0 : 0, y > y0 ? y - y0 : 0, 8);
    }
    case FIF_JP2: {
        r.little = false;
        // The image header box: height, then width.
        const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(r.data), int(std::min<uint64_t>(r.size, 4096)));
        // Only the first 4096 bytes are searched for the header box's type.
        const int at = bytes.indexOf("ihdr");
        // The 8 bytes that follow the type must be in the file; otherwise the file is left to the
        // decoder.
        if (at < 0 || !r.has(uint64_t(at) + 4, 8))
            return {};
        return size_check(r.u32(uint64_t(at) + 8), r.u32(uint64_t(at) + 4), 8);
    }
    default:
        return {};
    }
}

} // namespace

file_structure check_file_structure(int format, const QByteArray& bytes)
{
    // The reader starts little-endian; each check sets the byte order its format needs. Formats
    // that no case handles fall to check_claimed_size, which passes unknown formats.
    const bytes_reader r{reinterpret_cast<const unsigned char*>(bytes.constData()), uint64_t(bytes.size())};
    switch (format) {
    case FIF_TIFF:
        return check_tiff(r);
    case FIF_EXR:
        return check_exr(r);
    case FIF_PFM:
    case FIF_PBM:
    case FIF_PBMRAW:
    case FIF_PGM:
    case FIF_PGMRAW:
    case FIF_PPM:
    case FIF_PPMRAW:
        return check_netpbm(r, format);
    case FIF_BMP:
        return check_bmp(r);
    case FIF_TARGA:
        return check_tga(r);
    default:
        return check_claimed_size(r, format);
    }
}

// ---------------------------------------------------------------------------------------
// decoder_view

void decoder_view::add(uint64_t offset, uint64_t size)
{
    // Empty ranges add nothing, so no piece has a size of zero.
    if (size == 0)
        return;
    // A range that continues the previous file piece extends it, which keeps the piece list short.
    // Owned pieces are never merged.
    if (!pieces.empty() && !pieces.back().owned && pieces.back().source_offset + pieces.back().size == offset) {
        pieces.back().size += size;
        total += size;
        return;
    }
    // starts holds each piece's first position in the view, in ascending order, for the binary
    // search in read().
    starts.push_back(total);
    pieces.push_back({offset, size, false});
    total += size;
}

void decoder_view::add_owned(const QByteArray& bytes)
{
    starts.push_back(total);
    // For an owned piece, source_offset is its offset into replacements. read() takes constData()
    // at each call, so these offsets stay valid when append reallocates.
    pieces.push_back({uint64_t(replacements.size()), uint64_t(bytes.size()), true});
    replacements.append(bytes);
    total += uint64_t(bytes.size());
}

decoder_view::decoder_view(int format, const QByteArray& bytes) : source(bytes)
{
    const auto* d = reinterpret_cast<const unsigned char*>(bytes.constData());
    const uint64_t size = uint64_t(bytes.size());
    // Big-endian, as the JPEG and PNG lengths need; the TIFF and WebP branches reset the order.
    bytes_reader r{d, size, false};
    if (format == FIF_JPEG && size > 4 && d[0] == 0xff && d[1] == 0xd8) {
        // Segments up to the first scan; APP1 and APP13 are left out.
        uint64_t pos = 2;
        add(0, 2);
        // Walks the marker segments until a scan, the end marker, a bad length or the end of the
        // file. The remainder is added whole at 1036.
        while (r.has(pos, 4) && d[pos] == 0xff) {
            const unsigned char marker = d[pos + 1];
            if (marker == 0xda || marker == 0xd9)
                break;
            if (marker == 0xff) { // fill byte
                add(pos, 1);
                ++pos;
                continue;
            }
            // The length counts its own two bytes, so a segment spans 2 + length bytes from its
            // marker.
            const uint64_t length = r.u16(pos + 2);
            if (length < 2 || !r.has(pos + 2, length))
                break;
            if (marker != 0xe1 && marker != 0xed)
                add(pos, 2 + length);
            pos += 2 + length;
        }
        add(pos, size - pos);
    } else if (format == FIF_PNG && size > 8) {
        // FreeImage 3.18 ignores eXIf; later versions parse it with the same EXIF reader.
        uint64_t pos = 8;
        add(0, 8);
        // A chunk is a 4-byte length, a 4-byte type, the data and a 4-byte CRC, which makes 12 +
        // length bytes.
        while (r.has(pos, 12)) {
            const uint64_t length = r.u32(pos);
            // A truncated chunk ends the walk; it and the rest are copied unchanged.
            if (!r.has(pos + 8, length) || !r.has(pos + 8 + length, 4))
                break;
            if (std::memcmp(d + pos + 4, "eXIf", 4) != 0)
                add(pos, 12 + length);
            pos += 12 + length;
        }
        add(pos, size - pos);
    } else if (format == FIF_TIFF && size >= 8 && (d[0] == 'I' || d[0] == 'M')) {
        // In the first directory, EXIF (34665), GPS (34853) and IPTC (33723) become tags one
        // lower, which no reader knows: their blocks stay where they are, unread.
        r.little = d[0] == 'I';
        const bool big = r.u16(2) == 43;
        const uint64_t first = big ? (size >= 16 ? r.u64(8) : 0) : r.u32(4);
        const uint64_t count_size = big ? 8 : 2, entry_size = big ? 20 : 12;
        std::vector<std::pair<uint64_t, uint16_t>> renamed;
        // Only the first directory is looked at, up to 4096 entries, each only if its tag bytes
        // lie in the file.
        if ((r.u16(2) == 42 || big) && r.has(first, count_size)) {
            const uint64_t n = big ? r.u64(first) : r.u16(first);
            for (uint64_t i = 0; i < n && i < 4096 && r.has(first + count_size + i * entry_size, 2); ++i) {
                const uint64_t e = first + count_size + i * entry_size;
                const uint16_t tag = r.u16(e);
                if (tag == 34665 || tag == 34853 || tag == 33723)
                    renamed.emplace_back(e, uint16_t(tag - 1));
            }
        }
        uint64_t pos = 0;
        for (const auto& [at, tag] : renamed) {
            // Copies up to the entry, puts in the two new tag bytes in the file's byte order, and
            // resumes after the old ones. Entries are visited in file order, so the positions
            // ascend.
            add(pos, at - pos);
            const char word[2] = {char(r.little ? tag & 0xff : tag >> 8), char(r.little ? tag >> 8 : tag & 0xff)};
            add_owned(QByteArray(word, 2));
            pos = at + 2;
        }
        add(pos, size - pos);
    } else if (format == FIF_WEBP && size >= 12 && std::memcmp(d, "RIFF", 4) == 0 && std::memcmp(d + 8, "WEBP", 4) == 0) {
        // EXIF and XMP chunks are left out; the RIFF size and the extended header's flags
        // follow, or libwebp would refuse the file.
        r.little = true;
        std::vector<std::pair<uint64_t, uint64_t>> kept;
        uint64_t removed = 0, pos = 12, flags_at = 0;
        while (r.has(pos, 8)) {
            const uint64_t length = r.u32(pos + 4);
            // Chunks are padded to an even length, and the end is clamped to the file size: a
            // length of 7 spans 8 + 7 + 1 = 16 bytes.
            const uint64_t end = std::min(size, pos + 8 + length + (length & 1));
            if (std::memcmp(d + pos, "EXIF", 4) == 0 || std::memcmp(d + pos, "XMP ", 4) == 0) {
                removed += end - pos;
            } else {
                if (std::memcmp(d + pos, "VP8X", 4) == 0 && length >= 1 && end > pos + 8)
                    flags_at = pos + 8;
                kept.emplace_back(pos, end - pos);
            }
            pos = end;
        }
        // When nothing was removed, or the removal would exceed the RIFF size, the view is the
        // unchanged file.
        if (removed == 0 || removed > r.u32(4)) {
            add(0, size);
        } else {
            // The new RIFF size, written little-endian in place of bytes 4 to 7.
            const uint32_t riff = r.u32(4) - uint32_t(removed);
            const char riff_size[4] = {char(riff), char(riff >> 8), char(riff >> 16), char(riff >> 24)};
            add(0, 4);
            add_owned(QByteArray(riff_size, 4));
            add(8, 4);
            for (const auto& [at, length] : kept) {
                if (flags_at > at && flags_at < at + length) {
                    add(at, flags_at - at);
                    // Bits 0x0c of the flags byte are cleared; the rest of the chunk is copied
                    // around that byte.
                    add_owned(QByteArray(1, char(d[flags_at] & ~0x0c)));
                    add(flags_at + 1, at + length - flags_at - 1);
                } else {
                    add(at, length);
                }
            }
            // Any bytes after the last whole chunk are kept.
            add(pos, size - pos);
        }
    } else if (format == FIF_PSD && size >= 34 && std::memcmp(d, "8BPS", 4) == 0) {
        // Image resources EXIF (1058, 1059) and IPTC (1028) get an id nobody reads.
        const uint64_t resources = 26 + 4 + uint64_t(r.u32(26));
        std::vector<uint64_t> renamed;
        if (r.has(resources, 4)) {
            const uint64_t end = std::min(size, resources + 4 + r.u32(resources));
            uint64_t pos = resources + 4;
            // Each resource is "8BIM", a 2-byte id, a name padded to even length, a 4-byte length
            // and data padded to even length. At most 64 ids are renamed.
            while (pos + 12 <= end && std::memcmp(d + pos, "8BIM", 4) == 0 && renamed.size() < 64) {
                const uint16_t id = r.u16(pos + 4);
                // The name's length byte counts itself, so an empty name takes 1 byte, padded to
                // 2.
                const uint64_t name = 1 + uint64_t(d[pos + 6]);
                const uint64_t length_at = pos + 6 + name + (name & 1);
                if (!r.has(length_at, 4))
                    break;
                const uint64_t length = r.u32(length_at);
                if (id == 1058 || id == 1059 || id == 1028)
                    renamed.push_back(pos + 4);
                pos = length_at + 4 + length + (length & 1);
            }
        }
        uint64_t pos = 0;
        for (uint64_t at : renamed) {
            add(pos, at - pos);
            // The two id bytes are replaced; the resource's length and data stay in place.
            add_owned(QByteArray("\x7f\xff", 2));
            pos = at + 2;
        }
        add(pos, size - pos);
    } else {
        // Any other format, or a file whose signature does not match, is one piece: the whole
        // file.
        add(0, size);
    }
}

uint64_t decoder_view::read(uint64_t position, void* out, uint64_t count) const
{
    // A position at or past the end, or a count of zero, copies nothing.
    if (position >= total || count == 0)
        return 0;
    count = std::min(count, total - position);
    // upper_bound finds the first piece that starts after position; the piece before it holds
    // position. starts[0] is always 0 once the view holds anything.
    auto it = std::upper_bound(starts.begin(), starts.end(), position);
    size_t index = size_t(it - starts.begin()) - 1;
    uint64_t copied = 0;
    auto* target = static_cast<char*>(out);
    while (copied < count && index < pieces.size()) {
        const piece& p = pieces[index];
        // The offset inside the current piece. Only the first piece copied can start part-way;
        // every later one starts at 0.
        const uint64_t within = position + copied - starts[index];
        const uint64_t n = std::min(p.size - within, count - copied);
        const char* from = (p.owned ? replacements.constData() : source.constData()) + p.source_offset + within;
        std::memcpy(target + copied, from, size_t(n));
        copied += n;
        ++index;
    }
    // Fewer bytes than asked are returned only when the read reaches the end of the view.
    return copied;
}

} // namespace ks
