/*
 * Formats 128- and 256-bit integer vectors as text by copying them into byte arrays and passing
 * them to one shared formatter. The print forms write that text with a newline to standard output,
 * and the labelled forms prefix the label and a colon and add a trailing blank.
 */
#include "ks/foundation/simd_debug.h"

#include <cstdint>
#include <cstring>
#include <iostream>

namespace ks {

namespace {

std::string stringify_bytes(const unsigned char* bytes, int groups)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(100);
    // The hex part follows byte order in memory, while the decimal part reads each group as a
    // native 32-bit value, so on a little-endian machine the two show the bytes in opposite
    // orders.
    for (int g = 0; g < groups; ++g) {
        text += g == 0 ? "0x" : ",0x";
        for (int i = 0; i < 4; ++i) {
            unsigned char b = bytes[g * 4 + i];
            text += digits[b >> 4];
            text += digits[b & 15];
        }
    }
    text += ' ';
    for (int g = 0; g < groups; ++g) {
        uint32_t lane;
        std::memcpy(&lane, bytes + g * 4, 4);
        if (g != 0)
            text += ',';
        text += std::to_string(lane);
    }
    return text;
}

} // namespace

std::string stringify_m128i(__m128i value)
{
    unsigned char bytes[16];
    std::memcpy(bytes, &value, 16);
    return stringify_bytes(bytes, 4);
}

std::string stringify_m128i(const char* label, __m128i value)
{
    return std::string(label) + ": " + stringify_m128i(value) + " ";
}

void print_m128i(__m128i value)
{
    std::cout << stringify_m128i(value) << std::endl;
}

std::string stringify_m256i(const __m256i& value)
{
    unsigned char bytes[32];
    std::memcpy(bytes, &value, 32);
    return stringify_bytes(bytes, 8);
}

std::string stringify_m256i(const char* label, const __m256i& value)
{
    return std::string(label) + ": " + stringify_m256i(value) + " ";
}

void print_m256i(const __m256i& value)
{
    std::cout << stringify_m256i(value) << std::endl;
}

} // namespace ks
