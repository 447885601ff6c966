/*
 * Checks the ICC device-link template and ks::icc::profile's reading, writing and CLUT replacement
 * against raw bytes and against Little CMS. The helpers read the header, the tag table at offset
 * 128 and the profile ID straight from the bytes, so each test can compare what profile parses or
 * writes with the file layout. Tests read the template, change tags or the A2B0 lattice, write it,
 * and read it again or let Little CMS apply it. The last two tests damage bytes and expect
 * ks::exception, with the profile or the lattice left untouched.
 */
#include "ks/icc/icc_profile.h"

#include "ks/foundation/exception.h"
#include "ks/lut/lut_rgba_variable.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDateTime>
#include <gtest/gtest.h>
#include <lcms2.h>

#include <cmath>
#include <functional>

using ks::icc::stored_signature;

namespace {

// Joins four bytes at the offset as one big-endian number, the byte order of every ICC field; the
// caller must keep at + 3 inside the vector.
uint32_t be32(const std::vector<unsigned char>& b, size_t at)
{
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}

// Copies the template into a vector so tests can index, resize and damage it.
std::vector<unsigned char> template_bytes()
{
    QByteArray t = ks::icc::template_data();
    return std::vector<unsigned char>(t.begin(), t.end());
}

// ICC.1's profile ID: MD5 of the profile with flags, intent and the ID field taken as zero.
QByteArray profile_id_of(std::vector<unsigned char> b)
{
    // The vector is taken by value, so zeroing these ranges leaves the caller's bytes, stored ID
    // included, free for the comparison.
    std::fill(b.begin() + 44, b.begin() + 48, 0);
    std::fill(b.begin() + 64, b.begin() + 68, 0);
    std::fill(b.begin() + 84, b.begin() + 100, 0);
    return QCryptographicHash::hash(QByteArray(reinterpret_cast<const char*>(b.data()), int(b.size())), QCryptographicHash::Md5).toHex();
}

struct tag_entry {
    std::string signature;
    uint32_t offset, size;
};

// The count is at 128 and each 12-byte row follows from 132: signature at +0, offset at +4, size
// at +8. Nothing checks bounds, so the bytes must hold the whole table.
std::vector<tag_entry> tag_table(const std::vector<unsigned char>& b)
{
    std::vector<tag_entry> out;
    for (uint32_t i = 0; i < be32(b, 128); ++i)
        out.push_back({std::string(b.begin() + 132 + 12 * i, b.begin() + 136 + 12 * i), be32(b, 136 + 12 * i), be32(b, 140 + 12 * i)});
    return out;
}

// blue out depends on red in, red out on blue in: an axis or channel swap shows.
ks::lut_rgba_variable asymmetric(unsigned n)
{
    ks::lut_rgba_variable t(n, false);
    for (unsigned i = 0; i < n; ++i)
        for (unsigned j = 0; j < n; ++j)
            for (unsigned k = 0; k < n; ++k) {
                float r = float(i) / (n - 1), g = float(j) / (n - 1), b = float(k) / (n - 1);
                // Example with n = 17 and i = 16: the first component is 0.1 + 0.8 = 0.9. With k =
                // 16 the third is 0.3 and the second is scaled by the full blue. Alpha stays 1.
                t.values[t.index(i, j, k)] = {0.1f + 0.8f * r * r, 0.9f * g * (0.5f + 0.5f * b), 1.0f - 0.7f * b, 1.0f};
            }
    return t;
}

} // namespace

TEST(icc_profile, template_layout)
{
    std::vector<unsigned char> bytes = template_bytes();
    // 30256 bytes: a 128-byte header, the 4-byte count, four 12-byte rows and the tag data;
    // profile_size below must agree.
    ASSERT_EQ(bytes.size(), 30256u);
    ks::icc::profile p;
    p.read(bytes.data(), bytes.size());
    const auto& h = p.header;
    EXPECT_EQ(h.profile_size, 30256u);
    // The major version 4 is in the top byte, with minor and bug-fix versions zero.
    EXPECT_EQ(h.profile_version, 0x04000000u);
    EXPECT_EQ(h.device_class, stored_signature("link"));
    EXPECT_EQ(h.colour_space, stored_signature("RGB "));
    EXPECT_EQ(h.connection_space, stored_signature("RGB "));
    EXPECT_EQ(h.cmm_type, stored_signature("ADBE"));
    EXPECT_EQ(h.profile_creator, stored_signature("ADBE"));
    EXPECT_EQ(h.date_time, (std::array<uint16_t, 6> {2020, 3, 10, 11, 3, 6}));
    EXPECT_EQ(h.rendering_intent, 0u);
    EXPECT_EQ(h.pcs_illuminant, (std::array<int32_t, 3> {0xF6D6, 0x10000, 0xD32D}));
    // ORing the four fields checks in one comparison that every one of them is zero.
    EXPECT_EQ(h.profile_flags | h.primary_platform | h.device_manufacturer | h.device_model, 0u);
    EXPECT_EQ(h.device_attributes, 0u);

    auto table = tag_table(bytes);
    ASSERT_EQ(table.size(), 4u);
    const char* names[] = {"desc", "cprt", "pseq", "A2B0"};
    const uint32_t sizes[] = {52, 110, 116, 29796};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(table[i].signature, names[i]);
        EXPECT_EQ(table[i].size, sizes[i]);
    }
    ASSERT_TRUE(p.description && p.copyright && p.a2b0);
    ASSERT_EQ(p.description->records.size(), 1u);
    // The stored text ends in a UTF-16 NUL that the record keeps: 11 letters plus the NUL, 24
    // bytes.
    EXPECT_EQ(p.description->records[0].text, u"neutral.3dl" + std::u16string(1, u'\0'));
    EXPECT_EQ(std::string(p.description->records[0].language.data(), 2), "de");
    EXPECT_EQ(std::string(p.copyright->records[0].country.data(), 2), "US");
    EXPECT_EQ(p.a2b0->channels, 3);
    // clut_offset points at the CLUT's 16-byte array of grid-point counts. Byte 0 is the first
    // axis's count, and byte 16 is the precision, where 2 means 16-bit values.
    const uint8_t* grid = p.a2b0->data.data() + p.a2b0->clut_offset;
    EXPECT_EQ(grid[0], 17);
    EXPECT_EQ(grid[16], 2);

    // The ID stored at bytes 84..99 must equal the MD5 recomputed over the whole file.
    EXPECT_EQ(profile_id_of(bytes), QByteArray(reinterpret_cast<const char*>(bytes.data() + 84), 16).toHex());

    cmsHPROFILE link = cmsOpenProfileFromMem(bytes.data(), cmsUInt32Number(bytes.size()));
    ASSERT_TRUE(link);
    EXPECT_EQ(cmsGetDeviceClass(link), cmsSigLinkClass);
    EXPECT_TRUE(cmsIsTag(link, cmsSigAToB0Tag));
    cmsCloseProfile(link);
}

TEST(icc_profile, rewriting_the_template)
{
    std::vector<unsigned char> original = template_bytes();
    ks::icc::profile p;
    p.read(original.data(), original.size());
    // Writing without changes must reproduce every byte except the ID and one size field.
    std::vector<unsigned char> rewritten = p.write();
    ASSERT_EQ(rewritten.size(), original.size());
    // Row 1 (cprt) starts at 132 + 12, and its size field is 8 bytes further in, at bytes
    // 152..155.
    const size_t cprt_size_field = 132 + 12 + 8;
    for (size_t i = 0; i < original.size(); ++i) {
        bool id = i >= 84 && i < 100;
        bool cprt_size = i >= cprt_size_field && i < cprt_size_field + 4;
        if (!id && !cprt_size) {
            ASSERT_EQ(original[i], rewritten[i]) << "byte " << i;
        }
    }
    EXPECT_EQ(be32(original, cprt_size_field), 110u);
    // Every other byte, tag data included, is unchanged, so only the recorded length grows from
    // 110 to a multiple of four.
    EXPECT_EQ(be32(rewritten, cprt_size_field), 112u);

    EXPECT_EQ(profile_id_of(rewritten), QByteArray(reinterpret_cast<const char*>(rewritten.data() + 84), 16).toHex());

    // A longer description moves every later tag by the growth of its padded length.
    auto before = tag_table(rewritten);
    p.description->records[0].text = u"A much longer description text";
    // set_timestamp puts this UTC date and time into the header, which is read back below as six
    // numbers.
    p.set_timestamp(QDateTime(QDate(2024, 2, 29), QTime(23, 30, 5), Qt::UTC));
    std::vector<unsigned char> longer = p.write();
    auto after = tag_table(longer);
    uint32_t growth = after[0].size - before[0].size;
    // mluc size: a 16-byte header, one 12-byte record and 30 UTF-16 characters of 2 bytes, rounded
    // up to a multiple of 4. That is 16 + 12 + 60 = 88, already aligned, so growth = 88 - 52 = 36.
    EXPECT_EQ(after[0].size, (16 + 12 + 2 * 30 + 3) & ~3u);
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(after[i].offset, before[i].offset + growth) << i;
    ks::icc::profile again;
    again.read(longer.data(), longer.size());
    EXPECT_EQ(again.description->records[0].text, u"A much longer description text");
    EXPECT_EQ(again.header.date_time, (std::array<uint16_t, 6> {2024, 2, 29, 23, 30, 5}));
}

TEST(icc_profile, missing_and_unknown_tags)
{
    struct other_tag : ks::icc::tag {};
    ks::icc::profile p;
    p.read(ks::icc::template_data());
    // Index 2 is pseq in template order (desc, cprt, pseq, A2B0); the shared_ptr keeps it alive
    // across the reassignment below.
    auto pseq = p.tags[2];
    auto other = std::make_shared<other_tag>();
    other->signature = stored_signature("zzzz");
    p.tags = {pseq, other};
    p.description.reset();
    p.copyright.reset();
    p.a2b0.reset();
    std::vector<unsigned char> bytes = p.write();
    auto table = tag_table(bytes);
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table[0].size, 116u);
    // A tag type with no content of its own is written as a table row of size 0, and reading it
    // back still lists it.
    EXPECT_EQ(table[1].size, 0u);
    ks::icc::profile back;
    back.read(bytes.data(), bytes.size());
    EXPECT_FALSE(back.description);
    EXPECT_FALSE(back.copyright);
    EXPECT_FALSE(back.a2b0);
    EXPECT_EQ(back.tags.size(), 2u);
}

TEST(icc_profile, replace_lut_values)
{
    ks::icc::profile p;
    p.read(ks::icc::template_data());
    ks::lut_rgba_variable identity(17, true);
    // The corner entry at index(16, 0, 0) gets one value below 0, one inside 0..1 and one above 1.
    identity.values[identity.index(16, 0, 0)] = {-0.2f, 0.5f, 1.5f, 1.0f}; // outside 0..1: clamped
    p.a2b0->replace_lut(identity);
    // Values start 20 bytes past clut_offset: 16 grid counts, the precision byte and three padding
    // bytes. Each point is three big-endian 16-bit values, 6 bytes in all.
    const uint8_t* v = p.a2b0->data.data() + p.a2b0->clut_offset + 20;
    auto value = [&](size_t point, int channel) { return uint16_t(v[point * 6 + channel * 2] << 8 | v[point * 6 + channel * 2 + 1]); };
    for (size_t point : {size_t(0), size_t(1), size_t(17 * 17 * 3 + 17 * 5 + 9), size_t(17 * 17 * 17 - 1)}) {
        // The first axis varies slowest. Point 961 = 3*289 + 5*17 + 9 is (3, 5, 9), so its channel
        // 0 must be lround(3 * 65535 / 16) = 12288.
        size_t i = point / 289, j = point / 17 % 17, k = point % 17;
        EXPECT_EQ(value(point, 0), std::lround(i * 65535.0 / 16)) << point;
        EXPECT_EQ(value(point, 1), std::lround(j * 65535.0 / 16)) << point;
        EXPECT_EQ(value(point, 2), std::lround(k * 65535.0 / 16)) << point;
    }
    size_t red_corner = 16 * 289;
    EXPECT_EQ(value(red_corner, 0), 65535);
    // Channel 0 carries the 1.5 clamped to 65535 and channel 2 the -0.2 clamped to 0, so stored
    // channels run opposite to the entry's components. 0.5 * 65535 = 32767.5 rounds to 32768.
    EXPECT_EQ(value(red_corner, 1), 32768);
    EXPECT_EQ(value(red_corner, 2), 0);
}

TEST(icc_profile, little_cms_applies_a_replaced_lattice)
{
    ks::icc::profile p;
    p.read(ks::icc::template_data());
    ks::lut_rgba_variable lut = asymmetric(17);
    p.a2b0->replace_lut(lut);
    std::vector<unsigned char> bytes = p.write();
    cmsHPROFILE link = cmsOpenProfileFromMem(bytes.data(), cmsUInt32Number(bytes.size()));
    ASSERT_TRUE(link);
    // NOOPTIMIZE and NOCACHE make Little CMS evaluate the written lattice itself rather than an
    // optimised copy or a cached result.
    cmsHTRANSFORM t = cmsCreateTransform(link, TYPE_RGB_16, nullptr, TYPE_RGB_16, INTENT_PERCEPTUAL, cmsFLAGS_NOOPTIMIZE | cmsFLAGS_NOCACHE);
    ASSERT_TRUE(t);
    // Every input is a lattice point, so no interpolation happens and only 16-bit rounding
    // separates output from entry; the 2/65535 tolerance covers that.
    for (int r : {0, 4, 16})
        for (int g : {0, 7, 16})
            for (int b : {0, 11, 16}) {
                cmsUInt16Number in[3] = {cmsUInt16Number(std::lround(r * 65535.0 / 16)), cmsUInt16Number(std::lround(g * 65535.0 / 16)),
                    cmsUInt16Number(std::lround(b * 65535.0 / 16))};
                cmsUInt16Number out[3];
                cmsDoTransform(t, in, out, 1);
                const auto& e = lut.values[lut.index(r, g, b)];
                // Output channels are compared with the entry's components in reverse order,
                // matching how replace_lut stores them.
                EXPECT_NEAR(out[0] / 65535.0, e[2], 2.0 / 65535) << r << " " << g << " " << b;
                EXPECT_NEAR(out[1] / 65535.0, e[1], 2.0 / 65535);
                EXPECT_NEAR(out[2] / 65535.0, e[0], 2.0 / 65535);
            }
    cmsDeleteTransform(t);
    cmsCloseProfile(link);
}

TEST(icc_profile, malformed_input_throws)
{
    const std::vector<unsigned char> good = template_bytes();
    // desc data starts right after the four-row table, at 132 + 48 = 180. A2B0 is at 460 = 180 +
    // 52 + 112 + 116, the cprt data taking 112 bytes.
    const size_t desc = 180, a2b0 = 460;
    // Stores v big-endian at the offset, the inverse of be32.
    auto set32 = [](std::vector<unsigned char>& b, size_t at, uint32_t v) {
        b[at] = uint8_t(v >> 24);
        b[at + 1] = uint8_t(v >> 16);
        b[at + 2] = uint8_t(v >> 8);
        b[at + 3] = uint8_t(v);
    };
    // Damaged places: 36 is the header's file signature, 128 the tag count, and 132 + 24 + 4 the
    // offset of row 2 (pseq). desc+4, +8 and +12 are the mluc reserved word, record count and
    // record size, and desc+20 is the first record's text length. a2b0+1 is a type byte and a2b0+9
    // the output channel count.
    struct row {
        const char* name;
        std::function<void(std::vector<unsigned char>&)> damage;
        const char* message; // exact text, or null for any bounds message
    } rows[] = {
        {"signature", [](auto& b) { b[36] = 'x'; }, "ICC header signature mismatch"},
        {"header cut", [](auto& b) { b.resize(100); }, nullptr},
        {"tag data cut", [](auto& b) { b.resize(30000); }, nullptr},
        {"tag count huge", [&](auto& b) { set32(b, 128, 0x10000000); }, nullptr},
        {"tag offset past end", [&](auto& b) { set32(b, 132 + 12 * 2 + 4, 0xFFFFFF00); }, nullptr},
        {"mluc type", [&](auto& b) { b[desc] = 'x'; }, "mluc tag signature not correct"},
        {"mluc reserved", [&](auto& b) { set32(b, desc + 4, 0x2a); }, "mluc tag reserved data is not 0 but 0x2a"},
        {"mluc record size", [&](auto& b) { set32(b, desc + 12, 13); }, "mluc tag name record size is not 12 but 13"},
        {"mluc record count", [&](auto& b) { set32(b, desc + 8, 100000); }, nullptr},
        {"mluc text past end", [&](auto& b) { set32(b, desc + 16 + 4, 0x7FFFFFFF); }, nullptr},
        {"a2b0 type", [&](auto& b) { b[a2b0 + 1] = 'F'; }, "Unsupported A2B0 table type 'mFB '"},
        {"a2b0 channels", [&](auto& b) { b[a2b0 + 9] = 4; }, "CLUT input (3) and output (4) channel count not equal"},
    };
    for (const row& r : rows) {
        std::vector<unsigned char> bad = good;
        r.damage(bad);
        ks::icc::profile p;
        try {
            p.read(bad.data(), bad.size());
            ADD_FAILURE() << r.name << " was accepted";
        } catch (const ks::exception& e) {
            if (r.message) {
                EXPECT_STREQ(e.what(), r.message) << r.name;
            }
        }
        EXPECT_TRUE(p.tags.empty()) << r.name << ": a failed read leaves the profile as it was";
    }
}

TEST(icc_profile, replace_lut_refusals)
{
    // grid_index -1 leaves the lattice alone; otherwise one byte of the CLUT header is
    // overwritten. Byte 3 is a fourth axis's count, and byte 16 is the precision, where 1 means
    // 8-bit.
    struct row {
        const char* name;
        int grid_index;
        uint8_t grid_value;
        unsigned edge;
        const char* message;
    } rows[] = {
        {"edge differs", -1, 0, 16, "CLUT Axis 1 has wrong point count. Expected 17, got 16"},
        {"fourth axis used", 3, 5, 17, "CLUT Axis 3 is not 0 but 5"},
        {"precision 8-bit", 16, 1, 17, "CLUT precision unsupported"},
    };
    for (const row& r : rows) {
        ks::icc::profile p;
        p.read(ks::icc::template_data());
        if (r.grid_index >= 0)
            p.a2b0->data[p.a2b0->clut_offset + r.grid_index] = r.grid_value;
        // Takes a copy of the A2B0 bytes before the attempt, since a refusal must leave them
        // unchanged byte for byte.
        std::vector<unsigned char> before = p.a2b0->data;
        try {
            p.a2b0->replace_lut(ks::lut_rgba_variable(r.edge, true));
            ADD_FAILURE() << r.name;
        } catch (const ks::exception& e) {
            EXPECT_STREQ(e.what(), r.message) << r.name;
        }
        EXPECT_EQ(p.a2b0->data, before) << r.name;
    }
    ks::icc::profile p;
    p.read(ks::icc::template_data());
    // The 20-byte grid header is still whole, but 100 bytes cannot hold 17^3 points of 6 bytes
    // each.
    p.a2b0->data.resize(p.a2b0->clut_offset + 100); // grid values cut off
    EXPECT_THROW(p.a2b0->replace_lut(ks::lut_rgba_variable(17, true)), ks::exception);
}
