#pragma once
// The four-byte row pass of the box blur, one pixel at a time with its four channels as four
// lanes; the SSE4.1 and AVX2 kernels share it. Internal linkage: see window_walk.h.
#include "ks/filters/byte_plane.h"

#include <smmintrin.h>

#include <cstring>

namespace ks {
namespace box_blur_lanes {

static inline __m128i load_pixel_lanes(const uint8_t* p)
{
    int32_t v;
    std::memcpy(&v, p, 4);
    return _mm_cvtepu8_epi32(_mm_cvtsi32_si128(v));
}

// Rule R on four lanes, packed with saturation into the low four bytes.
static inline __m128i round_pack4(__m128i sum, __m128 reciprocal)
{
    __m128i v = _mm_cvtps_epi32(_mm_mul_ps(_mm_cvtepi32_ps(sum), reciprocal));
    v = _mm_packs_epi32(v, v);
    return _mm_packus_epi16(v, v);
}

static inline void box_blur_rows_pixel_lanes(const byte_plane& in, const byte_plane& out, int y1, int y2, int r)
{
    int w = in.width;
    if (w <= 0)
        return;
    int last = w - 1;
    __m128 reciprocal = _mm_set1_ps(1.0f / float(2 * r + 1));
    int inside = r < w ? r : w;
    __m128i right_count = _mm_set1_epi32(r - inside);
    __m128i left_count = _mm_set1_epi32(r);
    for (int y = y1; y <= y2; ++y) {
        const uint8_t* src = plane_row(in, y);
        uint8_t* dst = plane_row(out, y);
        __m128i sum = _mm_mullo_epi32(load_pixel_lanes(src), left_count);
        for (int x = 0; x < inside; ++x)
            sum = _mm_add_epi32(sum, load_pixel_lanes(src + 4 * x));
        sum = _mm_add_epi32(sum, _mm_mullo_epi32(load_pixel_lanes(src + 4 * last), right_count));
        for (int x = 0; x < w; ++x) {
            int enter = x + r > last ? last : x + r;
            int leave = x - r < 0 ? 0 : x - r;
            sum = _mm_add_epi32(sum, load_pixel_lanes(src + 4 * enter));
            _mm_stream_si32(reinterpret_cast<int*>(dst + 4 * x), _mm_cvtsi128_si32(round_pack4(sum, reciprocal)));
            sum = _mm_sub_epi32(sum, load_pixel_lanes(src + 4 * leave));
        }
    }
    // The streamed stores must be visible before the band counts as done.
    _mm_sfence();
}

} // namespace box_blur_lanes
} // namespace ks
