#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QByteArray;
class QDateTime;

namespace ks {
class lut_rgba_variable;

namespace icc {

// A four-character signature in its stored form (the file's bytes in memory order), so it
// compares equal to the bytes of a profile without conversion.
constexpr uint32_t stored_signature(const char (&s)[5])
{
    return uint32_t(uint8_t(s[0])) | uint32_t(uint8_t(s[1])) << 8 | uint32_t(uint8_t(s[2])) << 16 | uint32_t(uint8_t(s[3])) << 24;
}
std::string signature_text(uint32_t stored);

// The 128-byte profile header. Signatures are kept as stored, numbers in machine order.
struct profile_header {
    uint32_t profile_size = 0;
    uint32_t cmm_type = 0;               // as stored
    uint32_t profile_version = 0;
    uint32_t device_class = 0;           // as stored
    uint32_t colour_space = 0;           // as stored
    uint32_t connection_space = 0;       // as stored
    std::array<uint16_t, 6> date_time {}; // year, month, day, hour, minute, second
    uint32_t file_signature = 0;         // as stored
    uint32_t primary_platform = 0;
    uint32_t profile_flags = 0;
    uint32_t device_manufacturer = 0;
    uint32_t device_model = 0;
    uint64_t device_attributes = 0;
    uint32_t rendering_intent = 0;
    std::array<int32_t, 3> pcs_illuminant {}; // s15Fixed16 X, Y, Z
    uint32_t profile_creator = 0;        // as stored
    std::array<uint8_t, 16> profile_id {};
    std::array<uint8_t, 28> reserved {};
};

struct tag {
    uint32_t signature = 0; // as stored
    virtual ~tag();
};

// A tag kept as the bytes of the file, type signature included.
struct generic_tag : tag {
    std::vector<uint8_t> data;
};

// The 'mAB ' A2B0 tag, whose colour lookup grid can be replaced.
struct a2b0_tag : generic_tag {
    uint32_t clut_offset = 0; // from the start of data
    uint8_t channels = 0;     // input count, equal to the output count

    // Writes the table into the grid (first input channel slowest), 16-bit big-endian values
    // clamped to 0..65535. Throws ks::exception when the grid does not fit the table.
    void replace_lut(const lut_rgba_variable& lut);
};

struct mluc_tag : tag {
    struct record {
        std::array<char, 2> language {};
        std::array<char, 2> country {};
        std::u16string text; // may hold NUL characters
    };
    uint32_t type_signature = stored_signature("mluc");
    uint32_t reserved = 0;
    uint32_t record_count = 0;
    uint32_t record_size = 12;
    std::vector<record> records;
};

// Reads an ICC profile into this small model and writes it back with fresh offsets, size
// and profile ID. Every malformed input throws ks::exception; nothing is read outside the
// given bytes.
class profile {
public:
    profile_header header;
    std::shared_ptr<mluc_tag> description;
    std::shared_ptr<mluc_tag> copyright;
    std::shared_ptr<a2b0_tag> a2b0;
    std::vector<std::shared_ptr<tag>> tags; // in the order of the file's tag table

    void read(const unsigned char* data, size_t size);
    void read(const QByteArray& bytes);
    std::vector<unsigned char> write() const;
    void set_timestamp(const QDateTime& time);

    static profile_header read_header(const unsigned char* data, size_t size);
    void read_tag_table(const unsigned char* data, size_t size, size_t table_offset);
    static std::shared_ptr<a2b0_tag> read_a2b0_tag(uint32_t signature, const unsigned char* data, size_t size, uint32_t offset, uint32_t tag_size);
    static std::shared_ptr<mluc_tag> read_mluc_tag(uint32_t signature, const unsigned char* data, size_t size, uint32_t offset);
    static std::shared_ptr<generic_tag> read_generic_tag(uint32_t signature, const unsigned char* data, size_t size, uint32_t offset, uint32_t tag_size);
    std::vector<unsigned char> write_header() const;
    static std::vector<unsigned char> write_generic_tag(const std::shared_ptr<generic_tag>& t);
    static std::vector<unsigned char> write_mluc_tag(const std::shared_ptr<mluc_tag>& t);
};

// Stores the MD5 profile ID of a complete profile (flags, intent and ID taken as zero).
void compute_profile_id(std::vector<unsigned char>& profile_bytes);

// The compiled-in device-link template (30,256 bytes): RGB to RGB, tags 'desc', 'cprt',
// 'pseq' and an 'A2B0' with a 17-point 16-bit grid.
QByteArray template_data();

} // namespace icc
} // namespace ks
