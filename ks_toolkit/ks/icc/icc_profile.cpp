/*
 * Reads an ICC profile from bytes into a profile object and writes it back out. Every read goes
 * through the bounds-checked big-endian reader below, and every failure throws a ks::exception
 * through fail(), so a read either finishes or leaves the target untouched. The header is decoded
 * field by field. The tag table is walked once: desc and cprt tags are parsed as mluc text, an
 * A2B0 tag is copied and its CLUT located, and any other tag is kept as raw bytes. write() lays
 * the tags out again after a fresh table, then patches the total size and the MD5 profile ID.
 * replace_lut overwrites the CLUT values inside a parsed A2B0 tag in place.
 */
#include "ks/icc/icc_profile.h"

#include "ks/foundation/exception.h"
#include "ks/lut/lut_rgba_variable.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>

#include <cmath>
#include <cstdarg>
#include <cstring>

namespace ks {
namespace icc {

tag::~tag() = default;

namespace {

// Formats into a 256-byte buffer, so vsnprintf cuts longer messages short, and then always throws.
[[noreturn]] void fail(const char* format, ...) __attribute__((format(printf, 1, 2)));
void fail(const char* format, ...)
{
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    throw ks::exception(text);
}

// Bounds-checked big-endian reading over the whole profile.
class reader {
public:
    reader(const unsigned char* data, size_t size) : data(data), size(size) {}

    // Compares offset with size before subtracting, so the test cannot wrap. For example, with
    // size 100, offset 96 and length 8, the 8 bytes exceed the 4 that remain and the read fails.
    void need(uint64_t offset, uint64_t length, const char* what) const
    {
        if (offset > size || length > size - offset)
            fail("ICC profile too short: %s needs bytes %llu to %llu, the profile has %zu", what,
                (unsigned long long)offset, (unsigned long long)(offset + length), size);
    }
    uint8_t u8(uint64_t at) const
    {
        need(at, 1, "a field");
        return data[at];
    }
    uint16_t u16(uint64_t at) const
    {
        need(at, 2, "a field");
        return uint16_t(data[at] << 8 | data[at + 1]);
    }
    uint32_t u32(uint64_t at) const
    {
        need(at, 4, "a field");
        return uint32_t(data[at]) << 24 | uint32_t(data[at + 1]) << 16 | uint32_t(data[at + 2]) << 8 | data[at + 3];
    }
    // The high word comes first; each half is bounds-checked on its own.
    uint64_t u64(uint64_t at) const { return uint64_t(u32(at)) << 32 | u32(at + 4); }
    // Four bytes copied in memory order, not byte-swapped, so signature_text and put_stored turn
    // the value back into the same four bytes.
    uint32_t stored(uint64_t at) const
    {
        need(at, 4, "a signature");
        uint32_t v;
        std::memcpy(&v, data + at, 4);
        return v;
    }

    const unsigned char* data;
    size_t size;
};

// These writers do no bounds checks; callers size out before writing at an index.
void put_u16(std::vector<unsigned char>& out, size_t at, uint16_t v)
{
    out[at] = uint8_t(v >> 8);
    out[at + 1] = uint8_t(v);
}

void put_u32(std::vector<unsigned char>& out, size_t at, uint32_t v)
{
    out[at] = uint8_t(v >> 24);
    out[at + 1] = uint8_t(v >> 16);
    out[at + 2] = uint8_t(v >> 8);
    out[at + 3] = uint8_t(v);
}

void put_stored(std::vector<unsigned char>& out, size_t at, uint32_t v)
{
    std::memcpy(out.data() + at, &v, 4);
}

void append_u32(std::vector<unsigned char>& out, uint32_t v)
{
    out.resize(out.size() + 4);
    put_u32(out, out.size() - 4, v);
}

void append_stored(std::vector<unsigned char>& out, uint32_t v)
{
    out.resize(out.size() + 4);
    put_stored(out, out.size() - 4, v);
}

} // namespace

std::string signature_text(uint32_t stored)
{
    char text[4];
    std::memcpy(text, &stored, 4);
    return std::string(text, 4);
}

// The 128-byte check up front also covers the raw copies of the profile ID and the reserved bytes
// below, which bypass the reader.
profile_header profile::read_header(const unsigned char* data, size_t size)
{
    reader r(data, size);
    r.need(0, 128, "the header");
    profile_header h;
    h.profile_size = r.u32(0);
    h.cmm_type = r.stored(4);
    h.profile_version = r.u32(8);
    h.device_class = r.stored(12);
    h.colour_space = r.stored(16);
    h.connection_space = r.stored(20);
    for (int i = 0; i < 6; ++i)
        h.date_time[i] = r.u16(24 + 2 * i);
    h.file_signature = r.stored(36);
    h.primary_platform = r.u32(40);
    h.profile_flags = r.u32(44);
    h.device_manufacturer = r.u32(48);
    h.device_model = r.u32(52);
    h.device_attributes = r.u64(56);
    h.rendering_intent = r.u32(64);
    for (int i = 0; i < 3; ++i)
        h.pcs_illuminant[i] = int32_t(r.u32(68 + 4 * i));
    h.profile_creator = r.stored(80);
    std::memcpy(h.profile_id.data(), data + 84, 16);
    std::memcpy(h.reserved.data(), data + 100, 28);
    if (h.file_signature != stored_signature("acsp"))
        fail("ICC header signature mismatch");
    return h;
}

void profile::read(const unsigned char* data, size_t size)
{
    profile_header h = read_header(data, size);
    // Tags are gathered in a fresh profile rather than appended to this profile's existing tags.
    profile fresh;
    fresh.header = h;
    // The tag table starts directly after the 128-byte header.
    fresh.read_tag_table(data, size, 128);
    *this = std::move(fresh); // only a profile read in full replaces this one
}

void profile::read(const QByteArray& bytes)
{
    read(reinterpret_cast<const unsigned char*>(bytes.constData()), size_t(bytes.size()));
}

void profile::read_tag_table(const unsigned char* data, size_t size, size_t table_offset)
{
    reader r(data, size);
    uint32_t count = r.u32(table_offset);
    // The product is taken in 64 bits so a huge count cannot wrap. For example, 3 entries need 36
    // bytes after the count.
    r.need(table_offset + 4, uint64_t(count) * 12, "the tag table");
    for (uint32_t i = 0; i < count; ++i) {
        size_t entry = table_offset + 4 + size_t(i) * 12;
        uint32_t signature = r.stored(entry);
        uint32_t offset = r.u32(entry + 4);
        uint32_t tag_size = r.u32(entry + 8);
        if (signature == stored_signature("desc") || signature == stored_signature("cprt")) {
            auto t = read_mluc_tag(signature, data, size, offset);
            (signature == stored_signature("desc") ? description : copyright) = t;
            tags.push_back(t);
        } else if (signature == stored_signature("A2B0")) {
            // A later A2B0 likewise replaces the one held in a2b0, while both are written out from
            // tags.
            a2b0 = read_a2b0_tag(signature, data, size, offset, tag_size);
            tags.push_back(a2b0);
        } else {
            tags.push_back(read_generic_tag(signature, data, size, offset, tag_size));
        }
    }
}

std::shared_ptr<mluc_tag> profile::read_mluc_tag(uint32_t signature, const unsigned char* data, size_t size, uint32_t offset)
{
    reader r(data, size);
    auto t = std::make_shared<mluc_tag>();
    t->signature = signature;
    t->type_signature = r.stored(offset);
    if (t->type_signature != stored_signature("mluc"))
        fail("mluc tag signature not correct");
    // Offsets are widened to 64 bits before adding, so a tag near the 4 GiB limit cannot wrap
    // round.
    t->reserved = r.u32(uint64_t(offset) + 4);
    if (t->reserved != 0)
        fail("mluc tag reserved data is not 0 but %#x", t->reserved);
    t->record_count = r.u32(uint64_t(offset) + 8);
    t->record_size = r.u32(uint64_t(offset) + 12);
    if (t->record_size != 12)
        fail("mluc tag name record size is not 12 but %d", int(t->record_size));
    r.need(uint64_t(offset) + 16, uint64_t(t->record_count) * 12, "the mluc records");
    for (uint32_t i = 0; i < t->record_count; ++i) {
        uint64_t at = uint64_t(offset) + 16 + uint64_t(i) * 12;
        mluc_tag::record rec;
        std::memcpy(rec.language.data(), data + at, 2);
        std::memcpy(rec.country.data(), data + at + 2, 2);
        uint32_t length = r.u32(at + 4);
        // Text offsets count from the start of the tag, not from the start of the profile.
        uint64_t text_at = uint64_t(offset) + r.u32(at + 8);
        r.need(text_at, length, "an mluc text");
        // The length is in bytes of UTF-16 big-endian text; an odd trailing byte is dropped. For
        // example, length 11 gives 5 characters.
        rec.text.resize(length / 2);
        for (uint32_t k = 0; k < length / 2; ++k)
            rec.text[k] = char16_t(r.u16(text_at + 2 * uint64_t(k)));
        t->records.push_back(std::move(rec));
    }
    return t;
}

std::shared_ptr<a2b0_tag> profile::read_a2b0_tag(uint32_t signature, const unsigned char* data, size_t size, uint32_t offset, uint32_t tag_size)
{
    reader r(data, size);
    r.need(offset, tag_size, "the A2B0 tag");
    auto t = std::make_shared<a2b0_tag>();
    t->signature = signature;
    // The whole tag is copied, so the reads below use offsets from the start of the tag. Bytes 8
    // and 9 hold the input and output channel counts, and bytes 24 to 27 hold the CLUT offset.
    t->data.assign(data + offset, data + offset + tag_size);
    reader tag_reader(t->data.data(), t->data.size());
    uint32_t type = tag_reader.stored(0);
    if (type != stored_signature("mAB "))
        fail("Unsupported A2B0 table type '%s'", signature_text(type).c_str());
    uint8_t inputs = tag_reader.u8(8), outputs = tag_reader.u8(9);
    if (inputs != outputs)
        fail("CLUT input (%d) and output (%d) channel count not equal", inputs, outputs);
    t->channels = inputs;
    t->clut_offset = tag_reader.u32(24);
    return t;
}

std::shared_ptr<generic_tag> profile::read_generic_tag(uint32_t signature, const unsigned char* data, size_t size, uint32_t offset, uint32_t tag_size)
{
    reader r(data, size);
    r.need(offset, tag_size, ("the tag '" + signature_text(signature) + "'").c_str());
    auto t = std::make_shared<generic_tag>();
    t->signature = signature;
    t->data.assign(data + offset, data + offset + tag_size);
    return t;
}

std::vector<unsigned char> profile::write_header() const
{
    std::vector<unsigned char> out(128, 0);
    const profile_header& h = header;
    // A placeholder; write() patches in the real size once every tag is appended.
    put_u32(out, 0, 0);
    put_stored(out, 4, h.cmm_type);
    put_u32(out, 8, h.profile_version);
    put_stored(out, 12, h.device_class);
    put_stored(out, 16, h.colour_space);
    put_stored(out, 20, h.connection_space);
    for (int i = 0; i < 6; ++i)
        put_u16(out, 24 + 2 * i, h.date_time[i]);
    // The file signature is always written as acsp, whatever the header holds.
    put_stored(out, 36, stored_signature("acsp"));
    put_u32(out, 40, h.primary_platform);
    put_u32(out, 44, h.profile_flags);
    put_u32(out, 48, h.device_manufacturer);
    put_u32(out, 52, h.device_model);
    put_u32(out, 56, uint32_t(h.device_attributes >> 32));
    put_u32(out, 60, uint32_t(h.device_attributes));
    put_u32(out, 64, h.rendering_intent);
    for (int i = 0; i < 3; ++i)
        put_u32(out, 68 + 4 * i, uint32_t(h.pcs_illuminant[i]));
    put_stored(out, 80, h.profile_creator);
    return out; // profile ID and reserved stay zero
}

std::vector<unsigned char> profile::write_generic_tag(const std::shared_ptr<generic_tag>& t)
{
    // Raw tags go back out byte for byte.
    return t->data;
}

std::vector<unsigned char> profile::write_mluc_tag(const std::shared_ptr<mluc_tag>& t)
{
    const size_t n = t->records.size();
    std::vector<unsigned char> out;
    append_stored(out, stored_signature("mluc"));
    append_u32(out, 0);
    append_u32(out, uint32_t(n));
    append_u32(out, 12);
    // Texts start after the 16-byte tag header and the 12-byte records. For example, with 2
    // records the first text lies at offset 40.
    uint64_t text_offset = 16 + 12 * uint64_t(n);
    for (const auto& rec : t->records) {
        uint64_t length = 2 * uint64_t(rec.text.size());
        // Both the offset and the length of each text must fit the 32-bit fields.
        if (text_offset + length > UINT32_MAX)
            fail("mluc text too long for an ICC profile");
        out.insert(out.end(), rec.language.begin(), rec.language.end());
        out.insert(out.end(), rec.country.begin(), rec.country.end());
        append_u32(out, uint32_t(length));
        append_u32(out, uint32_t(text_offset));
        text_offset += length;
    }
    // Texts are appended in record order as UTF-16 big-endian, matching the offsets computed
    // above.
    for (const auto& rec : t->records)
        for (char16_t c : rec.text) {
            out.push_back(uint8_t(c >> 8));
            out.push_back(uint8_t(c));
        }
    return out;
}

std::vector<unsigned char> profile::write() const
{
    std::vector<unsigned char> out = write_header();
    const size_t count = tags.size();
    append_u32(out, uint32_t(count));
    const size_t table = out.size();
    // Table entries are reserved as zeros and filled in as each tag is appended.
    out.resize(table + 12 * count, 0);
    for (size_t i = 0; i < count; ++i) {
        const auto& t = tags[i];
        std::vector<unsigned char> bytes;
        // A tag that is neither an mluc_tag nor a generic_tag gets no bytes, so its entry points
        // at the current end with size 0.
        if (auto mluc = std::dynamic_pointer_cast<mluc_tag>(t))
            bytes = write_mluc_tag(mluc);
        else if (auto generic = std::dynamic_pointer_cast<generic_tag>(t))
            bytes = write_generic_tag(generic);
        // Each tag is padded with zeros to a multiple of 4 bytes, and the recorded size includes
        // the padding. For example, 13 bytes become 16.
        bytes.resize((bytes.size() + 3) & ~size_t(3), 0);
        if (out.size() + bytes.size() > UINT32_MAX)
            fail("ICC profile larger than 4 GiB");
        put_stored(out, table + 12 * i, t->signature);
        // The offset is the current end of out, so tags follow the table in their order in tags.
        put_u32(out, table + 12 * i + 4, uint32_t(out.size()));
        put_u32(out, table + 12 * i + 8, uint32_t(bytes.size()));
        out.insert(out.end(), bytes.begin(), bytes.end());
    }
    // The size is patched in before hashing because the profile ID covers these bytes.
    put_u32(out, 0, uint32_t(out.size()));
    compute_profile_id(out);
    return out;
}

void profile::set_timestamp(const QDateTime& time)
{
    QDateTime utc = time.toUTC();
    // The time is converted to UTC first and stored as year, month, day, hour, minute and second.
    header.date_time = {uint16_t(utc.date().year()), uint16_t(utc.date().month()), uint16_t(utc.date().day()),
        uint16_t(utc.time().hour()), uint16_t(utc.time().minute()), uint16_t(utc.time().second())};
}

// Takes MD5 over a copy in which the flags (44 to 47), the rendering intent (64 to 67) and the ID
// (84 to 99) are zeroed, then stores the digest at 84 to 99 of the original.
void compute_profile_id(std::vector<unsigned char>& bytes)
{
    if (bytes.size() < 128)
        fail("ICC profile too short for a header: %zu bytes", bytes.size());
    std::vector<unsigned char> copy = bytes;
    std::memset(copy.data() + 44, 0, 4);
    std::memset(copy.data() + 64, 0, 4);
    std::memset(copy.data() + 84, 0, 16);
    QByteArray digest = QCryptographicHash::hash(
        QByteArray::fromRawData(reinterpret_cast<const char*>(copy.data()), int(copy.size())), QCryptographicHash::Md5);
    std::memcpy(bytes.data() + 84, digest.constData(), 16);
}

void a2b0_tag::replace_lut(const lut_rgba_variable& lut)
{
    const uint32_t n = lut.edge_length;
    reader r(data.data(), data.size());
    // The CLUT header holds one grid point count per channel in bytes 0 to 15, a precision byte at
    // 16 (2 means 16-bit values) and three padding bytes; the values follow at byte 20.
    r.need(clut_offset, 20, "the CLUT header");
    const uint8_t* grid = data.data() + clut_offset;
    if (channels > 16)
        fail("CLUT with %d channels unsupported", channels);
    for (int i = 0; i < channels; ++i)
        if (grid[i] != n)
            fail("CLUT Axis %d has wrong point count. Expected %d, got %d", i + 1, int(grid[i]), int(n));
    for (int i = channels; i < 16; ++i)
        if (grid[i] != 0)
            fail("CLUT Axis %d is not 0 but %d", i, int(grid[i]));
    if (grid[16] != 2)
        fail("CLUT precision unsupported");
    // An edge length of 0 passes the checks only when every used axis is 0, and then there is
    // nothing to write.
    if (n == 0)
        return;
    if (channels != 3)
        fail("CLUT with %d channels unsupported; only 3 are", channels);
    // For example, an edge length of 17 gives 4913 points and 29478 bytes of values, 6 per point.
    const uint64_t points = uint64_t(n) * n * n;
    if (lut.values.size() != points)
        fail("LUT holds %zu entries, not %llu", lut.values.size(), (unsigned long long)points);
    r.need(uint64_t(clut_offset) + 20, points * 6, "the CLUT values");
    // Rounded halves upward and clamped: a value outside 0..1 must not wrap round.
    auto quantise = [](float v) -> uint16_t {
        // For example, 0.5 gives floor(32767.5 + 0.5) = 32768. NaN fails q > 0 and gives 0.
        double q = std::floor(double(v) * 65535.0 + 0.5);
        if (!(q > 0))
            return 0;
        return q >= 65535 ? 65535 : uint16_t(q);
    };
    uint8_t* out = data.data() + clut_offset + 20;
    for (uint64_t e = 0; e < points; ++e) {
        const auto& entry = lut.values[size_t(e)];
        // Each entry's channels are written in reverse order, 2, 1, 0, each as two big-endian
        // bytes.
        for (int c : {2, 1, 0}) {
            uint16_t q = quantise(entry[c]);
            *out++ = uint8_t(q >> 8);
            *out++ = uint8_t(q);
        }
    }
}

QByteArray template_data()
{
    // The template is read from the Qt resource system; fail() throws when it cannot be opened.
    QFile file(":/data/icc/lut_template.icc");
    if (!file.open(QIODevice::ReadOnly))
        fail("The compiled-in ICC template is missing");
    return file.readAll();
}

} // namespace icc
} // namespace ks
