#pragma once
// Row kernels of the edge finder's two per-byte steps: a plain form, which says what the step
// computes, and an SSE2 form for sixteen bytes at a time that gives the same bytes (a test
// holds them equal on every input byte). Bytes is 1 (grey) or 4 (blue, green, red, alpha).
#include <emmintrin.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace ks::edge_finder::rows {

// The edge response of one channel: 13 times the amount by which b exceeds a, 255 at most,
// with responses of 24 or less (a difference of 0 or 1, the blurs' rounding) cleared.
inline unsigned char edge_response(int a, int b)
{
    const int d = b - a;
    int v = d <= 0 ? 0 : 13 * d;
    if (v >= 255)
        v = 255;
    return v <= 24 ? 0 : (unsigned char)v;
}

// One channel through the tone curve that maps black .. white to 0 .. 255 (scale = 255 / (white
// - black), infinite when they are equal), truncated, 255 at most.
inline unsigned char tone(int v, int black, float scale)
{
    const float t = float(std::max(v - black, 0)) * scale;
    return t < 255.0f ? (unsigned char)t : 255;
}

template <int Bytes>
void edge_row_plain(const unsigned char* a, const unsigned char* b, unsigned char* out, int width)
{
    for (int x = 0; x < width; ++x, a += Bytes, b += Bytes, out += Bytes) {
        if constexpr (Bytes == 1) {
            out[0] = edge_response(a[0], b[0]);
        } else {
            out[2] = edge_response(a[2], b[2]);
            out[1] = edge_response(a[1], b[1]);
            out[0] = edge_response(a[0], b[0]);
            out[3] = 255;
        }
    }
}

// out may be a.
template <int Bytes>
void edge_row(const unsigned char* a, const unsigned char* b, unsigned char* out, int width)
{
    const int bytes = width * Bytes;
    const __m128i thirteen = _mm_set1_epi16(13);
    const __m128i one = _mm_set1_epi8(1);
    const __m128i alpha = Bytes == 4 ? _mm_set1_epi32(int(0xFF000000u)) : _mm_setzero_si128();
    const __m128i zero = _mm_setzero_si128();
    int i = 0;
    for (; i + 16 <= bytes; i += 16) {
        const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
        const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
        const __m128i d = _mm_subs_epu8(vb, va); // b - a, 0 when b is not above a
        const __m128i lo = _mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), thirteen);
        const __m128i hi = _mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), thirteen);
        const __m128i v = _mm_packus_epi16(lo, hi);                        // 255 at most
        const __m128i weak = _mm_cmpeq_epi8(_mm_min_epu8(d, one), d);      // d is 0 or 1
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_or_si128(_mm_andnot_si128(weak, v), alpha));
    }
    edge_row_plain<Bytes>(a + i, b + i, out + i, (bytes - i) / Bytes);
}

template <int Bytes>
void tone_row_plain(const unsigned char* in, unsigned char* out, int width, int black, float scale)
{
    for (int x = 0; x < width; ++x, in += Bytes, out += Bytes) {
        for (int c = 0; c < (Bytes == 1 ? 1 : 3); ++c)
            out[c] = tone(in[c], black, scale);
        if constexpr (Bytes == 4)
            out[3] = in[3];
    }
}

// Alpha is copied. black lies in 0 .. 255.
template <int Bytes>
void tone_row(const unsigned char* in, unsigned char* out, int width, int black, float scale)
{
    const int bytes = width * Bytes;
    int i = 0;
    const __m128i keep = Bytes == 4 ? _mm_set1_epi32(int(0xFF000000u)) : _mm_setzero_si128();
    if (scale == std::numeric_limits<float>::infinity()) {
        // Every channel becomes 255 (0 times infinity included).
        for (; i + 16 <= bytes; i += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_or_si128(_mm_and_si128(v, keep), _mm_andnot_si128(keep, _mm_set1_epi8(char(0xFF)))));
        }
    } else if (scale >= 0.0f && scale <= 255.0f) {
        // Products stay below 65536, so the conversion back never overflows.
        const __m128i black8 = _mm_set1_epi8(char(black));
        const __m128 factor = _mm_set1_ps(scale);
        const __m128i zero = _mm_setzero_si128();
        for (; i + 16 <= bytes; i += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
            const __m128i d = _mm_subs_epu8(v, black8); // max(v - black, 0)
            const __m128i lo = _mm_unpacklo_epi8(d, zero), hi = _mm_unpackhi_epi8(d, zero);
            __m128i q[4] = {_mm_unpacklo_epi16(lo, zero), _mm_unpackhi_epi16(lo, zero), _mm_unpacklo_epi16(hi, zero),
                            _mm_unpackhi_epi16(hi, zero)};
            for (__m128i& w : q)
                w = _mm_cvttps_epi32(_mm_mul_ps(_mm_cvtepi32_ps(w), factor));
            const __m128i t = _mm_packus_epi16(_mm_packs_epi32(q[0], q[1]), _mm_packs_epi32(q[2], q[3]));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_or_si128(_mm_and_si128(v, keep), _mm_andnot_si128(keep, t)));
        }
    }
    tone_row_plain<Bytes>(in + i, out + i, (bytes - i) / Bytes, black, scale);
}

} // namespace ks::edge_finder::rows
