#pragma once
#include <immintrin.h>

#include <string>

namespace ks {

// Debug text of vector registers: each group of four bytes in memory order as hexadecimal,
// then the 32-bit lanes as unsigned decimals, e.g. "0x01000000,0x02000000,0x03000000,0x04000000 1,2,3,4".
// The 256-bit forms take a reference, so this file needs no AVX code generation.
std::string stringify_m128i(__m128i value);
std::string stringify_m128i(const char* label, __m128i value);
void print_m128i(__m128i value);
std::string stringify_m256i(const __m256i& value);
std::string stringify_m256i(const char* label, const __m256i& value);
void print_m256i(const __m256i& value);

} // namespace ks
