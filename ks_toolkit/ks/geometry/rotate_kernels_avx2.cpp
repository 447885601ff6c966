#include "ks/geometry/rotate_kernels.h"
#include "ks/geometry/rotate_pixel.h"

#include <immintrin.h>

namespace ks::rotation {
namespace {

struct avx2_row {
    __m256 cx, cy, ys, yc, sine, cosine;
    __m256i last_x, last_y, row_pixels;
};

// Source positions of the eight columns x..x+7, clamped sample coordinates and weights.
inline void positions(const avx2_row& v, int x, __m256& sx, __m256& sy)
{
    __m256 dx = _mm256_sub_ps(_mm256_cvtepi32_ps(_mm256_add_epi32(_mm256_set1_epi32(x), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7))), v.cx);
    sx = _mm256_add_ps(v.cx, _mm256_add_ps(v.ys, _mm256_mul_ps(dx, v.cosine)));
    sy = _mm256_add_ps(v.cy, _mm256_sub_ps(v.yc, _mm256_mul_ps(dx, v.sine)));
}

inline __m256i clamp8(__m256i i, __m256i high)
{
    return _mm256_min_epi32(_mm256_max_epi32(i, _mm256_setzero_si256()), high);
}

// The byte at each index, read as the low byte of a 32-bit gather. The index is kept at least
// four bytes before the end of the source so no gather reads past it; the shift brings the
// wanted byte down again.
inline __m256i gather_bytes(const uint8_t* base, __m256i index, __m256i last_word)
{
    __m256i safe = _mm256_min_epi32(index, last_word);
    __m256i shift = _mm256_slli_epi32(_mm256_sub_epi32(index, safe), 3);
    __m256i words = _mm256_i32gather_epi32(reinterpret_cast<const int*>(base), safe, 1);
    return _mm256_and_si256(_mm256_srlv_epi32(words, shift), _mm256_set1_epi32(0xff));
}

inline __m256 channel(__m256i pixels, int k)
{
    return _mm256_cvtepi32_ps(_mm256_and_si256(_mm256_srli_epi32(pixels, 8 * k), _mm256_set1_epi32(0xff)));
}

inline __m256 blend(__m256 wx, __m256 fx, __m256 wy, __m256 fy, __m256 p00, __m256 p01, __m256 p10, __m256 p11)
{
    __m256 col0 = _mm256_add_ps(_mm256_mul_ps(wy, p00), _mm256_mul_ps(fy, p01));
    __m256 col1 = _mm256_add_ps(_mm256_mul_ps(wy, p10), _mm256_mul_ps(fy, p11));
    return _mm256_add_ps(_mm256_mul_ps(wx, col0), _mm256_mul_ps(fx, col1));
}

inline void store_bytes(uint8_t* out, __m256i values)
{
    __m128i p16 = _mm_packus_epi32(_mm256_castsi256_si128(values), _mm256_extracti128_si256(values, 1));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(p16, p16));
}

} // namespace

void rotate_rows_avx2(const kernel_arguments& a, int first_row, int last_row)
{
    if (a.width <= 0 || a.height <= 0)
        return;
    if (a.channels == 3 || !gather_indices_fit(a)) {
        rotate_rows_sse41(a, first_row, last_row);
        return;
    }
    // Eight columns a step up to 8 * floor((W - 1) / 8), the rest one by one.
    const int vector_end = 8 * ((a.width - 1) / 8);
    const bool four = a.channels == 4;
    const int* base = reinterpret_cast<const int*>(a.source);
    avx2_row v;
    v.sine = _mm256_set1_ps(a.sine);
    v.cosine = _mm256_set1_ps(a.cosine);
    v.last_x = _mm256_set1_epi32(a.width - 1);
    v.last_y = _mm256_set1_epi32(a.height - 1);
    v.row_pixels = _mm256_set1_epi32(int(four ? a.source_stride / 4 : a.source_stride));
    // Last byte index from which a 32-bit word still lies inside the source.
    const int64_t source_bytes = int64_t(a.height - 1) * a.source_stride + a.width;
    const __m256i last_word = _mm256_set1_epi32(int(source_bytes >= 4 ? source_bytes - 4 : 0));
    const __m256 one = _mm256_set1_ps(1.0f);
    const __m256i byte_max = _mm256_set1_epi32(255);
    for (int y = first_row; y <= last_row; ++y) {
        const row_setup r = setup_row(a, y);
        uint8_t* out = a.target + int64_t(y) * a.target_stride;
        v.cx = _mm256_set1_ps(r.cx);
        v.cy = _mm256_set1_ps(r.cy);
        v.ys = _mm256_set1_ps(r.ys);
        v.yc = _mm256_set1_ps(r.yc);
        int x = 0;
        for (; x < vector_end; x += 8) {
            __m256 sx, sy;
            positions(v, x, sx, sy);
            if (!a.bilinear) {
                __m256i i = clamp8(_mm256_cvtps_epi32(sx), v.last_x);
                __m256i j = clamp8(_mm256_cvtps_epi32(sy), v.last_y);
                __m256i index = _mm256_add_epi32(_mm256_mullo_epi32(j, v.row_pixels), i);
                if (four)
                    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + int64_t(x) * 4), _mm256_i32gather_epi32(base, index, 4));
                else
                    store_bytes(out + x, gather_bytes(a.source, index, last_word));
                continue;
            }
            __m256 x0f = _mm256_floor_ps(sx);
            __m256 y0f = _mm256_floor_ps(sy);
            __m256 fx = _mm256_sub_ps(sx, x0f);
            __m256 fy = _mm256_sub_ps(sy, y0f);
            __m256 wx = _mm256_sub_ps(one, fx);
            __m256 wy = _mm256_sub_ps(one, fy);
            __m256i x0 = _mm256_cvtps_epi32(x0f);
            __m256i y0 = _mm256_cvtps_epi32(y0f);
            __m256i x1 = clamp8(_mm256_add_epi32(x0, _mm256_set1_epi32(1)), v.last_x);
            __m256i y1 = clamp8(_mm256_add_epi32(y0, _mm256_set1_epi32(1)), v.last_y);
            x0 = clamp8(x0, v.last_x);
            y0 = clamp8(y0, v.last_y);
            __m256i row0 = _mm256_mullo_epi32(y0, v.row_pixels);
            __m256i row1 = _mm256_mullo_epi32(y1, v.row_pixels);
            __m256i i00 = _mm256_add_epi32(row0, x0), i01 = _mm256_add_epi32(row1, x0);
            __m256i i10 = _mm256_add_epi32(row0, x1), i11 = _mm256_add_epi32(row1, x1);
            if (four) {
                __m256i p00 = _mm256_i32gather_epi32(base, i00, 4);
                __m256i p01 = _mm256_i32gather_epi32(base, i01, 4);
                __m256i p10 = _mm256_i32gather_epi32(base, i10, 4);
                __m256i p11 = _mm256_i32gather_epi32(base, i11, 4);
                __m256i packed = _mm256_setzero_si256();
                for (int k = 0; k < 4; ++k) {
                    __m256 value = blend(wx, fx, wy, fy, channel(p00, k), channel(p01, k), channel(p10, k), channel(p11, k));
                    __m256i c = clamp8(_mm256_cvtps_epi32(value), byte_max);
                    packed = _mm256_or_si256(packed, _mm256_slli_epi32(c, 8 * k));
                }
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + int64_t(x) * 4), packed);
            } else {
                __m256 value = blend(wx, fx, wy, fy,
                    _mm256_cvtepi32_ps(gather_bytes(a.source, i00, last_word)),
                    _mm256_cvtepi32_ps(gather_bytes(a.source, i01, last_word)),
                    _mm256_cvtepi32_ps(gather_bytes(a.source, i10, last_word)),
                    _mm256_cvtepi32_ps(gather_bytes(a.source, i11, last_word)));
                // Ties go to the even value here, unlike the single-pixel steps.
                store_bytes(out + x, clamp8(_mm256_cvtps_epi32(value), byte_max));
            }
        }
        for (; x < a.width; ++x)
            rotate_one_pixel(a, r, x, out + int64_t(x) * a.channels);
    }
}

} // namespace ks::rotation
