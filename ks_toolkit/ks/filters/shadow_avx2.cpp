// Artificial shadow steps with AVX2 on 32-byte-aligned blocks.
#include "ks/filters/shadow_passes.h"
#include "ks/filters/shadow_walk.h"

#include <immintrin.h>

namespace ks {
namespace {

// Only the low eight bytes of the argument are used: each is zero-extended to a 32-bit lane and
// converted exactly to float.
inline __m256 bytes_to_float(__m128i eight_bytes)
{
    return _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(eight_bytes));
}

} // namespace

// The bytes before the first 32-byte boundary and the bytes after the last whole block go through
// the scalar step, so the aligned loads and streaming stores only ever see aligned addresses.
void shadow_strength_avx2(uint8_t* shadow, size_t count, float strength)
{
    size_t head = shadow_walk::head_to_alignment(shadow, 1, count);
    shadow_walk::strength(shadow, head, strength);
    __m256 factor = _mm256_set1_ps(strength);
    __m256 limit = _mm256_set1_ps(255.0f);
    size_t i = head;
    for (; i + 32 <= count; i += 32) {
        __m256i v = _mm256_load_si256(reinterpret_cast<const __m256i*>(shadow + i));
        __m128i lo = _mm256_castsi256_si128(v);
        __m128i hi = _mm256_extracti128_si256(v, 1);
        // Limited before the conversion, so large factors saturate instead of overflowing.
        __m256i r0 = _mm256_cvtps_epi32(_mm256_min_ps(_mm256_mul_ps(bytes_to_float(lo), factor), limit));
        // r0 to r3 hold bytes 0–7, 8–15, 16–23 and 24–31 of the block. The conversion rounds to
        // nearest, so a byte 3 with strength 1.2 becomes 4 here but 3 in the scalar head and tail,
        // which truncate.
        __m256i r1 = _mm256_cvtps_epi32(_mm256_min_ps(_mm256_mul_ps(bytes_to_float(_mm_srli_si128(lo, 8)), factor), limit));
        __m256i r2 = _mm256_cvtps_epi32(_mm256_min_ps(_mm256_mul_ps(bytes_to_float(hi), factor), limit));
        __m256i r3 = _mm256_cvtps_epi32(_mm256_min_ps(_mm256_mul_ps(bytes_to_float(_mm_srli_si128(hi, 8)), factor), limit));
        // The packs work inside each 128-bit half, leaving the dwords as r0 low, r1 low, r2 low,
        // r3 low, r0 high, r1 high, r2 high, r3 high; the permute restores byte order.
        __m256i packed = _mm256_packus_epi16(_mm256_packs_epi32(r0, r1), _mm256_packs_epi32(r2, r3));
        packed = _mm256_permutevar8x32_epi32(packed, _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7));
        _mm256_stream_si256(reinterpret_cast<__m256i*>(shadow + i), packed);
    }
    shadow_walk::strength(shadow + i, count - i, strength);
    // Streaming stores are weakly ordered; the fence orders them before any later store.
    _mm_sfence();
}

void shadow_combine_avx2(uint8_t* shadow, const uint8_t* mask, size_t count)
{
    size_t head = shadow_walk::head_to_alignment(shadow, 1, count);
    shadow_walk::combine(shadow, mask, head);
    size_t i = head;
    for (; i + 32 <= count; i += 32) {
        __m256i s = _mm256_load_si256(reinterpret_cast<const __m256i*>(shadow + i));
        __m256i m = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(mask + i));
        // The saturating unsigned subtraction gives max(s - m, 0) for 32 bytes; only shadow is
        // aligned, so the mask is loaded unaligned.
        _mm256_stream_si256(reinterpret_cast<__m256i*>(shadow + i), _mm256_subs_epu8(s, m));
    }
    shadow_walk::combine(shadow + i, mask + i, count - i);
    _mm_sfence();
}

void shadow_apply_avx2(uint8_t* pixels, const uint8_t* shadow, size_t count)
{
    // With element size 4, a pixel pointer off a 4-byte boundary makes the whole run scalar; for
    // an address 8 past a 32-byte boundary the head is (32 - 8) / 4 = 6 pixels.
    size_t head = shadow_walk::head_to_alignment(pixels, 4, count);
    shadow_walk::apply(pixels, shadow, head);
    __m256 scale = _mm256_set1_ps(0.003921569f);
    __m256i byte = _mm256_set1_epi32(0xFF);
    __m256i max_alpha = _mm256_set1_epi32(255);
    size_t i = head;
    for (; i + 8 <= count; i += 8) {
        __m256i px = _mm256_load_si256(reinterpret_cast<const __m256i*>(pixels + 4 * i));
        __m256i alpha = _mm256_srli_epi32(px, 24);
        __m256 factor = _mm256_mul_ps(_mm256_cvtepi32_ps(alpha), scale);
        __m256i result = _mm256_setzero_si256();
        // Shifts 0, 8 and 16 take blue, green and red; each is scaled in float, rounded to nearest
        // and put back in its own byte.
        for (int shift = 0; shift < 24; shift += 8) {
            __m256i c = _mm256_and_si256(_mm256_srli_epi32(px, shift), byte);
            __m256i scaled = _mm256_cvtps_epi32(_mm256_mul_ps(_mm256_cvtepi32_ps(c), factor));
            result = _mm256_or_si256(result, _mm256_sll_epi32(scaled, _mm_cvtsi32_si128(shift)));
        }
        __m256i s = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(shadow + i)));
        __m256i new_alpha = _mm256_min_epi32(_mm256_add_epi32(alpha, s), max_alpha);
        result = _mm256_or_si256(result, _mm256_slli_epi32(new_alpha, 24));
        _mm256_stream_si256(reinterpret_cast<__m256i*>(pixels + 4 * i), result);
    }
    shadow_walk::apply(pixels + 4 * i, shadow + i, count - i);
    _mm_sfence();
}

} // namespace ks
