#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace ks {

// Typed values grouped by type, with a compact tagged binary encoding (no header, no version).
// The order of values of different types is not kept: the encoding groups them by type.
class packet {
public:
    std::vector<int8_t> int8_values;
    std::vector<uint8_t> uint8_values;
    std::vector<int16_t> int16_values;
    std::vector<uint16_t> uint16_values;
    std::vector<int32_t> int32_values;
    std::vector<uint32_t> uint32_values;
    std::vector<int64_t> int64_values;
    std::vector<uint64_t> uint64_values;
    std::vector<float> float_values;
    std::vector<double> double_values;
    std::vector<std::string> string_values;

    packet() = default;
    explicit packet(std::string bytes);
    ~packet();

    // Empties every list, then reads the records. A record cut off by the end of the bytes
    // ends the reading; what came before it is kept.
    void deserialize(std::string bytes);
    // With one_record_per_element, lists of 2..255 numbers are not packed into array records.
    std::string serialize(bool one_record_per_element) const;
    std::string to_hex() const;
    std::string describe(bool shorten_long_strings, bool skip_hex_dump) const;
    uint32_t count_elements() const;
};

} // namespace ks
