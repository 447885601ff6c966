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

// Two neighbouring source pixels from p on, as eight blue, green, red, alpha bytes.
template <bool Wide>
inline __m128i load_pair(const uint8_t* p)
{
    if constexpr (Wide)
        return _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)),
            _mm_setr_epi8(5, 3, 1, 7, 13, 11, 9, 15, -1, -1, -1, -1, -1, -1, -1, -1));
    else
        return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
}

// Pairs of pixels k and k + 1 in the slot order 0, 1, 4, 5 | 2, 3, 6, 7, so that one shuffle
// of the two halves gives eight left pixels and another eight right pixels in column order.
inline void split_pairs(__m128i q0, __m128i q1, __m128i q2, __m128i q3, __m128i q4, __m128i q5, __m128i q6, __m128i q7,
    __m256i& left, __m256i& right)
{
    auto two = [](__m128i a, __m128i b) { return _mm_unpacklo_epi64(a, b); };
    __m256 a = _mm256_castsi256_ps(_mm256_inserti128_si256(_mm256_castsi128_si256(two(q0, q1)), two(q4, q5), 1));
    __m256 b = _mm256_castsi256_ps(_mm256_inserti128_si256(_mm256_castsi128_si256(two(q2, q3)), two(q6, q7), 1));
    left = _mm256_castps_si256(_mm256_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)));
    right = _mm256_castps_si256(_mm256_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)));
}

// Channel K of eight packed pixels as floats.
template <int K>
inline __m256 channel_of(__m256i pixels)
{
    if constexpr (K == 0)
        return _mm256_cvtepi32_ps(_mm256_and_si256(pixels, _mm256_set1_epi32(0xff)));
    else if constexpr (K == 3)
        return _mm256_cvtepi32_ps(_mm256_srli_epi32(pixels, 24));
    else
        return _mm256_cvtepi32_ps(_mm256_shuffle_epi8(pixels,
            _mm256_setr_epi8(K, -1, -1, -1, K + 4, -1, -1, -1, K + 8, -1, -1, -1, K + 12, -1, -1, -1,
                K, -1, -1, -1, K + 4, -1, -1, -1, K + 8, -1, -1, -1, K + 12, -1, -1, -1)));
}

template <int K>
inline __m256 blend_channel(__m256 wx, __m256 fx, __m256 wy, __m256 fy, __m256i n00, __m256i n01, __m256i n10, __m256i n11)
{
    return blend(wx, fx, wy, fy, channel_of<K>(n00), channel_of<K>(n01), channel_of<K>(n10), channel_of<K>(n11));
}

// Rounds the four channel values of eight pixels (ties to even), saturates them to bytes and
// stores the eight pixels. The saturating packs clamp as the clamp to 0..255 does for every
// value a blend of bytes can give.
inline void store_pixels(uint8_t* out, __m256 c0, __m256 c1, __m256 c2, __m256 c3)
{
    __m256i c01 = _mm256_packus_epi32(_mm256_cvtps_epi32(c0), _mm256_cvtps_epi32(c1));
    __m256i c23 = _mm256_packus_epi32(_mm256_cvtps_epi32(c2), _mm256_cvtps_epi32(c3));
    __m256i bytes = _mm256_packus_epi16(c01, c23);
    // Per half: channel-major bytes c * 4 + pixel to pixel-major pixel * 4 + c.
    const __m256i order = _mm256_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15,
        0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_shuffle_epi8(bytes, order));
}

// Four-channel bilinear pixels x_begin..x_end - 1 of row y. Eight pixels whose four neighbours
// all lie inside the source read each pair of neighbours with one load; the others clamp them
// one by one. Both blend in the order of blend(), lane by lane.
template <bool Wide>
void bilinear_four_span(const kernel_arguments& a, int y, int x_begin, int x_end, uint8_t* out)
{
    constexpr int pixel_bytes = Wide ? 8 : 4;
    const row_setup r = setup_row(a, y);
    avx2_row v;
    v.sine = _mm256_set1_ps(a.sine);
    v.cosine = _mm256_set1_ps(a.cosine);
    v.cx = _mm256_set1_ps(r.cx);
    v.cy = _mm256_set1_ps(r.cy);
    v.ys = _mm256_set1_ps(r.ys);
    v.yc = _mm256_set1_ps(r.yc);
    const __m256i last_x = _mm256_set1_epi32(a.width - 1), last_y = _mm256_set1_epi32(a.height - 1);
    const __m256i below_zero = _mm256_set1_epi32(-1);
    const __m256 one = _mm256_set1_ps(1.0f);
    const uint8_t* source = a.source;
    const int64_t stride = a.source_stride;
    alignas(32) int32_t xs[8], ys[8], x1s[8], y1s[8];
    alignas(32) uint32_t p00[8], p01[8], p10[8], p11[8];
    int x = x_begin;
    for (; x + 8 <= x_end; x += 8, out += 32) {
        __m256 sx, sy;
        positions(v, x, sx, sy);
        __m256 x0f = _mm256_floor_ps(sx);
        __m256 y0f = _mm256_floor_ps(sy);
        __m256 fx = _mm256_sub_ps(sx, x0f);
        __m256 fy = _mm256_sub_ps(sy, y0f);
        __m256 wx = _mm256_sub_ps(one, fx);
        __m256 wy = _mm256_sub_ps(one, fy);
        __m256i x0 = _mm256_cvtps_epi32(x0f);
        __m256i y0 = _mm256_cvtps_epi32(y0f);
        // 0 <= x0 < W - 1 and 0 <= y0 < H - 1; the out-of-range result of the conversion fails.
        __m256i inside = _mm256_and_si256(_mm256_and_si256(_mm256_cmpgt_epi32(x0, below_zero), _mm256_cmpgt_epi32(last_x, x0)),
            _mm256_and_si256(_mm256_cmpgt_epi32(y0, below_zero), _mm256_cmpgt_epi32(last_y, y0)));
        __m256i n00, n01, n10, n11;
        if (_mm256_movemask_epi8(inside) == -1) {
            _mm256_store_si256(reinterpret_cast<__m256i*>(xs), x0);
            _mm256_store_si256(reinterpret_cast<__m256i*>(ys), y0);
            __m128i top[8], bottom[8];
            // Unrolled, the pairs stay in registers instead of a round trip through the stack.
#pragma GCC unroll 8
            for (int k = 0; k < 8; ++k) {
                const uint8_t* p = source + int64_t(ys[k]) * stride + int64_t(xs[k]) * pixel_bytes;
                top[k] = load_pair<Wide>(p);
                bottom[k] = load_pair<Wide>(p + stride);
            }
            // The next result rows read the source a few rows further down, near these columns;
            // the hardware does not foresee that diagonal walk, so ask for those lines now.
            // A prefetch never faults; the address is formed as an integer as it may lie past the source.
            const uintptr_t ahead = reinterpret_cast<uintptr_t>(source) + uintptr_t(3 * stride);
            _mm_prefetch(reinterpret_cast<const char*>(ahead + uintptr_t(int64_t(ys[0]) * stride + int64_t(xs[0]) * pixel_bytes)), _MM_HINT_T0);
            _mm_prefetch(reinterpret_cast<const char*>(ahead + uintptr_t(int64_t(ys[7]) * stride + int64_t(xs[7] + 1) * pixel_bytes)), _MM_HINT_T0);
            split_pairs(top[0], top[1], top[2], top[3], top[4], top[5], top[6], top[7], n00, n10);
            split_pairs(bottom[0], bottom[1], bottom[2], bottom[3], bottom[4], bottom[5], bottom[6], bottom[7], n01, n11);
        } else {
            __m256i x1 = clamp8(_mm256_add_epi32(x0, _mm256_set1_epi32(1)), last_x);
            __m256i y1 = clamp8(_mm256_add_epi32(y0, _mm256_set1_epi32(1)), last_y);
            _mm256_store_si256(reinterpret_cast<__m256i*>(xs), clamp8(x0, last_x));
            _mm256_store_si256(reinterpret_cast<__m256i*>(ys), clamp8(y0, last_y));
            _mm256_store_si256(reinterpret_cast<__m256i*>(x1s), x1);
            _mm256_store_si256(reinterpret_cast<__m256i*>(y1s), y1);
            for (int k = 0; k < 8; ++k) {
                const uint8_t* row0 = source + int64_t(ys[k]) * stride;
                const uint8_t* row1 = source + int64_t(y1s[k]) * stride;
                p00[k] = narrow_pixel<Wide>(row0 + int64_t(xs[k]) * pixel_bytes);
                p01[k] = narrow_pixel<Wide>(row1 + int64_t(xs[k]) * pixel_bytes);
                p10[k] = narrow_pixel<Wide>(row0 + int64_t(x1s[k]) * pixel_bytes);
                p11[k] = narrow_pixel<Wide>(row1 + int64_t(x1s[k]) * pixel_bytes);
            }
            n00 = _mm256_load_si256(reinterpret_cast<const __m256i*>(p00));
            n01 = _mm256_load_si256(reinterpret_cast<const __m256i*>(p01));
            n10 = _mm256_load_si256(reinterpret_cast<const __m256i*>(p10));
            n11 = _mm256_load_si256(reinterpret_cast<const __m256i*>(p11));
        }
        store_pixels(out, blend_channel<0>(wx, fx, wy, fy, n00, n01, n10, n11), blend_channel<1>(wx, fx, wy, fy, n00, n01, n10, n11),
            blend_channel<2>(wx, fx, wy, fy, n00, n01, n10, n11), blend_channel<3>(wx, fx, wy, fy, n00, n01, n10, n11));
    }
    for (; x < x_end; ++x, out += 4)
        bilinear_four_pixel<Wide>(a, r, x, out);
}

} // namespace

void rotate_span_avx2(const kernel_arguments& a, int y, int x_begin, int x_end, uint8_t* out)
{
    if (a.width <= 0 || a.height <= 0)
        return;
    if (a.wide_source)
        bilinear_four_span<true>(a, y, x_begin, x_end, out);
    else
        bilinear_four_span<false>(a, y, x_begin, x_end, out);
}

void rotate_rows_avx2(const kernel_arguments& a, int first_row, int last_row)
{
    if (a.width <= 0 || a.height <= 0)
        return;
    if (a.channels == 4 && a.bilinear) {
        for (int y = first_row; y <= last_row; ++y)
            bilinear_four_span<false>(a, y, 0, a.width, a.target + int64_t(y) * a.target_stride);
        return;
    }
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
