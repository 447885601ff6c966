/*
 * Encodes and decodes a packet's typed lists as a stream of tagged records. Each record starts
 * with a one-byte tag: 1 to 10 mean a single number of one type, that tag plus 16 means a count
 * byte followed by that many numbers, and 11, 12 and 27 mean a string with a 64-, 32- or 64-bit
 * length. serialize writes the lists in a fixed type order, then every string with the 32-bit
 * length. deserialize accepts these tags in any order and sorts each record into the list of its
 * type.
 */
#include "ks/foundation/serializer.h"

#include "ks/foundation/exception.h"

#include <cstring>
#include <limits>
#include <sstream>
#include <type_traits>

namespace ks {

namespace {

enum : uint8_t {
    tag_string64 = 11,
    tag_string32 = 12,
    tag_array_offset = 16, // array tag = single tag + 16
    tag_string64_alt = 27,
};

// Values are written in memory order; the format is little-endian, as is every machine we run on.
template <class T>
void append_value(std::string& out, T v)
{
    char bytes[sizeof(T)];
    std::memcpy(bytes, &v, sizeof(T));
    out.append(bytes, sizeof(T));
}

template <class T>
void append_list(std::string& out, uint8_t tag, const std::vector<T>& list, bool one_record_per_element)
{
    // Packing needs at least two values, and the count must fit one byte: three uint16 values take
    // 1+1+6 = 8 bytes packed, against 3 × 3 = 9 as single records. Empty lists write nothing; a
    // single value, or more than 255, goes out as single records.
    if (!one_record_per_element && list.size() >= 2 && list.size() <= 255) {
        out += char(tag + tag_array_offset);
        out += char(uint8_t(list.size()));
        for (T v : list)
            append_value(out, v);
        return;
    }
    for (T v : list) {
        out += char(tag);
        append_value(out, v);
    }
}

template <class T>
T read_value(const std::string& bytes, size_t at)
{
    // memcpy reads at any offset, whatever the alignment of that position in the string.
    T v;
    std::memcpy(&v, bytes.data() + at, sizeof(T));
    return v;
}

template <class T>
void describe_list(std::ostringstream& out, const char* header, const std::vector<T>& list)
{
    out << header << list.size() << "): ";
    for (T v : list) {
        // One-byte types are widened so they print as numbers rather than characters.
        if constexpr (sizeof(T) == 1)
            out << ' ' << int(v);
        else
            out << ' ' << v;
    }
}

} // namespace

packet::packet(std::string bytes)
{
    deserialize(std::move(bytes));
}

packet::~packet() = default;

void packet::deserialize(std::string bytes)
{
    int8_values.clear();
    uint8_values.clear();
    int16_values.clear();
    uint16_values.clear();
    int32_values.clear();
    uint32_values.clear();
    int64_values.clear();
    uint64_values.clear();
    float_values.clear();
    double_values.clear();
    string_values.clear();

    const size_t size = bytes.size();
    size_t pos = 0;
    // True when `need` more bytes follow position `from`.
    auto fits = [&](size_t from, uint64_t need) { return from <= size && need <= size - from; };

    // Reads one value (single) or a counted run (array) of type T into list.
    auto read_numbers = [&](auto& list, bool array) -> bool {
        using T = typename std::decay_t<decltype(list)>::value_type;
        if (!array) {
            // fits compares need against size - from after checking from <= size, so a huge length
            // never wraps around when added to a position.
            if (!fits(pos + 1, sizeof(T)))
                return false;
            list.push_back(read_value<T>(bytes, pos + 1));
            pos += 1 + sizeof(T);
            return true;
        }
        if (!fits(pos + 1, 1))
            return false;
        // The count byte allows 0 to 255 values; its product with the element size is taken in 64
        // bits before the check.
        size_t count = uint8_t(bytes[pos + 1]);
        if (!fits(pos + 2, uint64_t(count) * sizeof(T)))
            return false;
        list.resize(count);
        for (size_t i = 0; i < count; ++i)
            list[i] = read_value<T>(bytes, pos + 2 + i * sizeof(T));
        // pos moves past the tag, the count byte and the data: an int32 array of 3 advances by 2 +
        // 12 = 14.
        pos += 2 + count * sizeof(T);
        return true;
    };
    auto read_string = [&](size_t length_bytes) -> bool {
        if (!fits(pos + 1, length_bytes))
            return false;
        // The length field follows the tag, and only once it is read can the string body be
        // checked against the bytes that remain.
        uint64_t length = length_bytes == 4 ? read_value<uint32_t>(bytes, pos + 1) : read_value<uint64_t>(bytes, pos + 1);
        if (!fits(pos + 1 + length_bytes, length))
            return false;
        string_values.emplace_back(bytes, pos + 1 + length_bytes, size_t(length));
        pos += 1 + length_bytes + size_t(length);
        return true;
    };

    while (pos < size) {
        uint8_t tag = uint8_t(bytes[pos]);
        // Tags 17 to 26 are the array forms of types 1 to 10; 27 lies outside that range and
        // reaches the switch unchanged, where it reads like tag 11.
        bool array = tag >= 17 && tag <= 26;
        uint8_t type = array ? uint8_t(tag - tag_array_offset) : tag;
        bool ok = true;
        switch (type) {
        case 1: ok = read_numbers(int8_values, array); break;
        case 2: ok = read_numbers(uint8_values, array); break;
        case 3: ok = read_numbers(int16_values, array); break;
        case 4: ok = read_numbers(uint16_values, array); break;
        case 5: ok = read_numbers(int32_values, array); break;
        case 6: ok = read_numbers(uint32_values, array); break;
        case 7: ok = read_numbers(int64_values, array); break;
        case 8: ok = read_numbers(uint64_values, array); break;
        case 9: ok = read_numbers(float_values, array); break;
        case 10: ok = read_numbers(double_values, array); break;
        case tag_string64:
        case tag_string64_alt: ok = read_string(8); break;
        case tag_string32: ok = read_string(4); break;
        // Advancing one byte per unknown tag lets reading continue at the next byte, which is then
        // taken as a tag.
        default: ++pos; break; // unknown tags are stepped over
        }
        if (!ok)
            break; // a record cut off by the end of the bytes
    }
}

std::string packet::serialize(bool one_record_per_element) const
{
    std::string out;
    append_list(out, 1, int8_values, one_record_per_element);
    append_list(out, 2, uint8_values, one_record_per_element);
    append_list(out, 3, int16_values, one_record_per_element);
    append_list(out, 4, uint16_values, one_record_per_element);
    append_list(out, 5, int32_values, one_record_per_element);
    append_list(out, 6, uint32_values, one_record_per_element);
    append_list(out, 7, int64_values, one_record_per_element);
    append_list(out, 8, uint64_values, one_record_per_element);
    append_list(out, 9, float_values, one_record_per_element);
    append_list(out, 10, double_values, one_record_per_element);
    // Strings are always written with tag 12, whatever tag they were read with; a string longer
    // than the 32-bit field throws instead of writing a cut length.
    for (const std::string& s : string_values) {
        if (s.size() > std::numeric_limits<uint32_t>::max())
            throw ks::exception("ERROR: packet string of " + std::to_string(s.size()) + " bytes exceeds the 32-bit length field");
        out += char(tag_string32);
        append_value(out, uint32_t(s.size()));
        out += s;
    }
    return out;
}

std::string packet::to_hex() const
{
    static const char digits[] = "0123456789ABCDEF";
    // Dumps the packed encoding, so the dump matches serialize(false), not necessarily the bytes
    // the packet was read from.
    std::string bytes = serialize(false);
    std::string out;
    // Three characters per byte: two upper-case hex digits and a blank, including after the last
    // byte.
    out.reserve(bytes.size() * 3);
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
        out += ' ';
    }
    return out;
}

std::string packet::describe(bool shorten_long_strings, bool skip_hex_dump) const
{
    std::ostringstream out;
    if (skip_hex_dump)
        out << "packet data:\n";
    else
        out << "packet data: " << to_hex() << "\n";
    describe_list(out, "8-Bit ints (", int8_values);
    describe_list(out, "\n8-Bit unsigned ints (", uint8_values);
    describe_list(out, "\n16-Bit ints (", int16_values);
    describe_list(out, "\n16-Bit unsigned ints (", uint16_values);
    describe_list(out, "\n32-Bit ints (", int32_values);
    describe_list(out, "\n32-Bit unsigned ints (", uint32_values);
    describe_list(out, "\n64-Bit ints (", int64_values);
    describe_list(out, "\n64-Bit unsigned ints (", uint64_values);
    describe_list(out, "\nfloats (", float_values);
    describe_list(out, "\ndoubles (", double_values);
    out << "\nstrings (" << string_values.size() << "): ";
    for (const std::string& s : string_values) {
        // With shortening on, strings over 100 bytes show only their size.
        if (shorten_long_strings && s.size() > 100)
            out << " [string with " << s.size() << " bytes skipped]";
        else
            out << " \"" << s << '"';
    }
    return out.str();
}

uint32_t packet::count_elements() const
{
    // Counts values, not records: a packed array of 5 counts as 5.
    size_t n = int8_values.size() + uint8_values.size() + int16_values.size() + uint16_values.size()
        + int32_values.size() + uint32_values.size() + int64_values.size() + uint64_values.size()
        + float_values.size() + double_values.size() + string_values.size();
    return uint32_t(n);
}

} // namespace ks
