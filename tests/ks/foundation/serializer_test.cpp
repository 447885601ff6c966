/*
 * Tests packet, which keeps one vector per value type, writes them as tagged little-endian records
 * and parses such bytes back in its constructor. A single value becomes a tag and the value, while
 * serialize(false) writes a longer vector as one array record, the tag plus 16 and a one-byte
 * count, as 17, 2, 255, 255 for two int8 values. Decoding, counting, hex output and a readable
 * description are checked against exact bytes.
 */
#include "ks/foundation/serializer.h"

#include <gtest/gtest.h>

namespace {

std::string bytes(std::initializer_list<int> list)
{
    std::string s;
    for (int b : list)
        s += char(b);
    return s;
}

} // namespace

TEST(packet, encodings)
{
    ks::packet one;
    one.int8_values = {-1};
    EXPECT_EQ(one.serialize(false), bytes({1, 255}));

    ks::packet two;
    two.int8_values = {-1, -1};
    EXPECT_EQ(two.serialize(false), bytes({17, 2, 255, 255}));
    // serialize(true) writes every value as its own record even when an array record would fit.
    EXPECT_EQ(two.serialize(true), bytes({1, 255, 1, 255}));

    ks::packet str;
    str.string_values = {"abc"};
    // A string record holds a 4-byte little-endian length and then the raw bytes, with no
    // terminator.
    EXPECT_EQ(str.serialize(false), bytes({12, 3, 0, 0, 0, 'a', 'b', 'c'}));

    ks::packet mixed;
    mixed.uint16_values = {0x1234};
    mixed.double_values = {1.0};
    // Records follow the member order, uint16 before double, and 1.0 is written as its IEEE 754
    // bits in little-endian order.
    EXPECT_EQ(mixed.serialize(false), bytes({4, 0x34, 0x12, 10, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F}));
    EXPECT_EQ(mixed.to_hex(), "04 34 12 0A 00 00 00 00 00 00 F0 3F ");

    ks::packet many;
    many.float_values.assign(255, 0.5f);
    std::string packed = many.serialize(false);
    // A one-byte count holds up to 255: one tag, one count and 255 four-byte floats make 1022
    // bytes.
    EXPECT_EQ(packed.size(), 2u + 255 * 4);
    EXPECT_EQ(uint8_t(packed[0]), 25);
    many.float_values.push_back(0.5f);
    // 256 values no longer fit the count, so each float becomes a 5-byte single record: 1280
    // bytes.
    EXPECT_EQ(many.serialize(false).size(), 256u * 5);

    EXPECT_EQ(ks::packet().serialize(false), "");
}

TEST(packet, round_trip_and_decoding_rules)
{
    ks::packet p;
    p.int8_values = {-3, 4};
    p.uint8_values = {200};
    p.int16_values = {-30000, 1, 2};
    p.uint16_values = {65535};
    p.int32_values = {-2000000000};
    p.uint32_values = {4000000000u, 1};
    p.int64_values = {-1, INT64_MIN};
    p.uint64_values = {UINT64_MAX};
    p.float_values = {1.25f};
    p.double_values = {-2.5, 3.0, 1e300};
    p.string_values = {"", std::string("a\0b", 3)};
    for (bool single : {false, true}) {
        ks::packet back(p.serialize(single));
        EXPECT_EQ(back.int8_values, p.int8_values);
        EXPECT_EQ(back.uint8_values, p.uint8_values);
        EXPECT_EQ(back.int16_values, p.int16_values);
        EXPECT_EQ(back.uint16_values, p.uint16_values);
        EXPECT_EQ(back.int32_values, p.int32_values);
        EXPECT_EQ(back.uint32_values, p.uint32_values);
        EXPECT_EQ(back.int64_values, p.int64_values);
        EXPECT_EQ(back.uint64_values, p.uint64_values);
        EXPECT_EQ(back.float_values, p.float_values);
        EXPECT_EQ(back.double_values, p.double_values);
        EXPECT_EQ(back.string_values, p.string_values);
    }
    // 2+1+3+1+1+2+2+1+1+3+2 values across the eleven vectors make 19.
    EXPECT_EQ(p.count_elements(), 19u);

    // An array record replaces what single records of its type put there; tags 11 and 27 are
    // 64-bit-length strings; unknown tags are stepped over.
    ks::packet d(bytes({1, 5, 1, 6, 13, 17, 2, 7, 8, 11, 1, 0, 0, 0, 0, 0, 0, 0, 'x', 27, 0, 0, 0, 0, 0, 0, 0, 0, 200}));
    // Trace: 1,5 and 1,6 add two singles, 13 is skipped, the array 17,2,7,8 replaces them, 11 with
    // length 1 reads x, 27 with length 0 adds an empty string and 200 is skipped.
    EXPECT_EQ(d.int8_values, (std::vector<int8_t> {7, 8}));
    EXPECT_EQ(d.string_values, (std::vector<std::string> {"x", ""}));
    EXPECT_EQ(d.count_elements(), 4u);
}

TEST(packet, truncated_records_end_the_reading)
{
    struct row {
        const char* name;
        std::string data;
        size_t int32_count;
        size_t string_count;
    } rows[] = {
        {"single cut", bytes({5, 1, 0, 0, 0, 5, 1, 0}), 1, 0},
        {"array count past end", bytes({21, 200, 1, 0, 0, 0}), 0, 0},
        {"array count missing", bytes({21}), 0, 0},
        {"string length past end", bytes({12, 255, 255, 255, 255, 'a'}), 0, 0},
        {"string 64-bit huge length", bytes({11, 255, 255, 255, 255, 255, 255, 255, 255, 'a'}), 0, 0},
        {"string length field cut", bytes({12, 3, 0}), 0, 0},
    };
    // Reading stops at the first record that does not fit the rest of the data and keeps earlier
    // records: the single cut row keeps the first int32 and loses the one with only two of its
    // four bytes.
    for (const row& r : rows) {
        ks::packet p(r.data);
        EXPECT_EQ(p.int32_values.size(), r.int32_count) << r.name;
        EXPECT_EQ(p.string_values.size(), r.string_count) << r.name;
    }
}

TEST(packet, description)
{
    ks::packet empty;
    EXPECT_EQ(empty.describe(false, true),
        "packet data:\n8-Bit ints (0): \n8-Bit unsigned ints (0): \n16-Bit ints (0): \n16-Bit unsigned ints (0): "
        "\n32-Bit ints (0): \n32-Bit unsigned ints (0): \n64-Bit ints (0): \n64-Bit unsigned ints (0): "
        "\nfloats (0): \ndoubles (0): \nstrings (0): ");
    ks::packet p;
    p.int8_values = {-1, 65};
    p.double_values = {0.1};
    p.string_values = {"hi", std::string(101, 'z')};
    std::string text = p.describe(true, false);
    // With true, false the description begins with the serialized bytes in hex, and a 101-byte
    // string is replaced by a note of its size.
    EXPECT_EQ(text.rfind("packet data: 11 02 FF 41 0A ", 0), 0u) << text;
    EXPECT_NE(text.find("\n8-Bit ints (2):  -1 65\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\ndoubles (1):  0.1\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nstrings (2):  \"hi\" [string with 101 bytes skipped]"), std::string::npos) << text;
}
