// Box blur passes with 256-bit AVX2 instructions.
#include "ks/filters/box_blur_passes.h"
#include "ks/filters/avx2_byte_gather.h"
#include "ks/filters/box_blur_pixel_lanes.h"
#include "ks/filters/window_walk.h"

#include <immintrin.h>

#include <cstdint>

namespace ks {
namespace {

using namespace window_walk;
using box_blur_lanes::box_blur_rows_pixel_lanes;

// Bytes of one column strip walked down the image at a time (see box_blur_sse41.cpp).
constexpr int strip_bytes = 4096;

// Zero-extends the low eight bytes into eight 32-bit lanes, the width the running sums use.
inline __m256i widen(__m128i eight_bytes)
{
    return _mm256_cvtepu8_epi32(eight_bytes);
}

// Rule R on 32 lanes (four vectors of eight, in byte order), packed into 32 bytes.
inline __m256i round_pack32(const __m256i* s, __m256 reciprocal)
{
    // Each lane is the window sum times 1 / (2r + 1), converted in the current rounding mode
    // (round to nearest by default). For example, a sum of 11 with r = 1 gives 3.67 and stores 4.
    __m256i v0 = _mm256_cvtps_epi32(_mm256_mul_ps(_mm256_cvtepi32_ps(s[0]), reciprocal));
    __m256i v1 = _mm256_cvtps_epi32(_mm256_mul_ps(_mm256_cvtepi32_ps(s[1]), reciprocal));
    __m256i v2 = _mm256_cvtps_epi32(_mm256_mul_ps(_mm256_cvtepi32_ps(s[2]), reciprocal));
    __m256i v3 = _mm256_cvtps_epi32(_mm256_mul_ps(_mm256_cvtepi32_ps(s[3]), reciprocal));
    // The packs work inside 128-bit halves; the permute puts the 4-byte runs back in order.
    __m256i packed = _mm256_packus_epi16(_mm256_packs_epi32(v0, v1), _mm256_packs_epi32(v2, v3));
    // The saturating packs clamp each value to 0..255. They leave the 4-byte runs as lanes 0–3 of
    // s[0], s[1], s[2] and s[3], then lanes 4–7 of each; indices 0, 4, 1, 5, … restore s[0] lanes
    // 0–7 first, then s[1], and so on.
    return _mm256_permutevar8x32_epi32(packed, _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7));
}

// Byte i of the 32 goes into lane i mod 8 of s[i / 8], so the sums stay in byte order.
inline void add_bytes(__m256i* s, __m256i bytes)
{
    __m128i lo = _mm256_castsi256_si128(bytes);
    __m128i hi = _mm256_extracti128_si256(bytes, 1);
    s[0] = _mm256_add_epi32(s[0], widen(lo));
    s[1] = _mm256_add_epi32(s[1], widen(_mm_srli_si128(lo, 8)));
    s[2] = _mm256_add_epi32(s[2], widen(hi));
    s[3] = _mm256_add_epi32(s[3], widen(_mm_srli_si128(hi, 8)));
}

inline void sub_bytes(__m256i* s, __m256i bytes)
{
    __m128i lo = _mm256_castsi256_si128(bytes);
    __m128i hi = _mm256_extracti128_si256(bytes, 1);
    s[0] = _mm256_sub_epi32(s[0], widen(lo));
    s[1] = _mm256_sub_epi32(s[1], widen(_mm_srli_si128(lo, 8)));
    s[2] = _mm256_sub_epi32(s[2], widen(hi));
    s[3] = _mm256_sub_epi32(s[3], widen(_mm_srli_si128(hi, 8)));
}

// Adds each byte times a count, for the clamped rows the window repeats beyond the top and bottom
// edges.
inline void add_bytes_times(__m256i* s, __m256i bytes, int times)
{
    __m256i f = _mm256_set1_epi32(times);
    __m128i lo = _mm256_castsi256_si128(bytes);
    __m128i hi = _mm256_extracti128_si256(bytes, 1);
    s[0] = _mm256_add_epi32(s[0], _mm256_mullo_epi32(widen(lo), f));
    s[1] = _mm256_add_epi32(s[1], _mm256_mullo_epi32(widen(_mm_srli_si128(lo, 8)), f));
    s[2] = _mm256_add_epi32(s[2], _mm256_mullo_epi32(widen(hi), f));
    s[3] = _mm256_add_epi32(s[3], _mm256_mullo_epi32(widen(_mm_srli_si128(hi, 8)), f));
}

inline __m256i load32(const uint8_t* p)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

// Vector block of a column band: groups of 32 bytes, each byte its own 32-bit lane, rule R.
void columns_block(const byte_plane& in, const byte_plane& out, int first_byte, int bytes, int r)
{
    // Holds one 32-bit sum per byte of a strip: 4096 lanes in 512 vectors, 16 KiB on the stack.
    alignas(32) __m256i sums[strip_bytes / 8];
    __m256 reciprocal = _mm256_set1_ps(1.0f / float(2 * r + 1));
    int h = in.height;
    int last = h - 1;
    // inside limits rows 0 .. r - 1 to the rows that exist; any shortfall is made up with copies
    // of the last row below.
    int inside = r < h ? r : h;
    // Each strip is walked through the whole height before the next one starts, so only that
    // strip's sums are live.
    for (int strip = 0; strip < bytes; strip += strip_bytes) {
        int strip_width = bytes - strip < strip_bytes ? bytes - strip : strip_bytes;
        int offset = first_byte + strip;
        for (int g = 0; g < strip_width; g += 32) {
            __m256i* s = sums + g / 8;
            for (int k = 0; k < 4; ++k)
                s[k] = _mm256_setzero_si256();
            // Rows -r .. r - 1, clamped.
            add_bytes_times(s, load32(plane_row(in, 0) + offset + g), r);
            for (int y = 0; y < inside; ++y)
                add_bytes(s, load32(plane_row(in, y) + offset + g));
            if (r > inside)
                add_bytes_times(s, load32(plane_row(in, last) + offset + g), r - inside);
        }
        for (int y = 0; y < h; ++y) {
            // Each output row adds the row entering at y + r, stores, then removes the row at y -
            // r, both clamped to the image, so the sum always covers 2r + 1 rows.
            const uint8_t* enter = plane_row(in, y + r > last ? last : y + r) + offset;
            const uint8_t* leave = plane_row(in, y - r < 0 ? 0 : y - r) + offset;
            uint8_t* dst = plane_row(out, y) + offset;
            for (int g = 0; g < strip_width; g += 32) {
                __m256i* s = sums + g / 8;
                add_bytes(s, load32(enter + g));
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + g), round_pack32(s, reciprocal));
                sub_bytes(s, load32(leave + g));
            }
        }
    }
}

template <class Rule>
void columns(const byte_plane& in, const byte_plane& out, int x1, int x2, int r, int bpp, Rule tail_rule)
{
    int n = x2 - x1 + 1;
    if (n <= 0 || in.height <= 0)
        return;
    // Whole groups of 32 pixels go to the vector block and the rest to walk_columns. For example,
    // 100 four-byte pixels give 96 pixels (384 bytes) in the block and 4 pixels (16 bytes) in the
    // tail.
    int block = n >= 32 ? 32 * (n / 32) : 0;
    if (block > 0)
        columns_block(in, out, x1 * bpp, block * bpp, r);
    if (block < n)
        walk_columns(in, out, (x1 + block) * bpp, (n - block) * bpp, r, tail_rule);
}

// Eight rows of the one-byte row pass, one row per lane, rule R.
void row_group_bpp1(const byte_plane& in, const byte_plane& out, int y, int r, const row_gather& gather)
{
    int w = in.width;
    int last = w - 1;
    __m256 reciprocal = _mm256_set1_ps(1.0f / float(2 * r + 1));
    alignas(32) int32_t start[8];
    // Each lane starts with clamped_sum over its own row from offset -r for 2r bytes: the window
    // as it stands before pixel 0 enters byte r.
    for (int k = 0; k < 8; ++k)
        start[k] = clamped_sum(plane_row(in, y + k), 1, w, -r, 2 * r);
    __m256i sum = _mm256_load_si256(reinterpret_cast<const __m256i*>(start));
    const uint8_t* rows = plane_row(in, y);
    uint8_t* dst = plane_row(out, y);
    alignas(32) int32_t result[8];
    for (int x = 0; x < w; ++x) {
        int enter = x + r > last ? last : x + r;
        int leave = x - r < 0 ? 0 : x - r;
        sum = _mm256_add_epi32(sum, gather.byte_column(rows, enter));
        __m256i v = _mm256_cvtps_epi32(_mm256_mul_ps(_mm256_cvtepi32_ps(sum), reciprocal));
        // Clamps to 0..255 before the eight results are scattered, one byte to each row.
        v = _mm256_min_epi32(_mm256_max_epi32(v, _mm256_setzero_si256()), _mm256_set1_epi32(255));
        _mm256_store_si256(reinterpret_cast<__m256i*>(result), v);
        for (int k = 0; k < 8; ++k)
            dst[k * out.stride + x] = uint8_t(result[k]);
        sum = _mm256_sub_epi32(sum, gather.byte_column(rows, leave));
    }
}

} // namespace

// Four-byte rows use the pixel-lane pass from box_blur_pixel_lanes.h.
void blur_box_rows_bpp4_avx2(const byte_plane& in, const byte_plane& out, int y1, int y2, int r)
{
    box_blur_rows_pixel_lanes(in, out, y1, y2, r);
}

void blur_box_columns_bpp4_avx2(const byte_plane& in, const byte_plane& out, int x1, int x2, int r)
{
    int32_t window = 2 * r + 1;
    // Columns past the last whole group of 32 use rule_integer with a window of 2r + 1.
    columns(in, out, x1, x2, r, 4, [window](int32_t s) { return rule_integer(s, window); });
}

void blur_box_rows_bpp1_avx2(const byte_plane& in, const byte_plane& out, int y1, int y2, int r)
{
    if (in.width <= 0 || y2 < y1)
        return;
    row_gather gather(in);
    // Groups of eight rows run while y is at most the bound blur_box_row_group_bound gives for y2.
    // The rows left over go one at a time through walk_line with the truncating rule.
    int bound = blur_box_row_group_bound(y2);
    int y = y1;
    for (; y <= bound; y += 8)
        row_group_bpp1(in, out, y, r, gather);
    float reciprocal = 1.0f / float(2 * r + 1);
    for (; y <= y2; ++y)
        walk_line(plane_row(in, y), 1, plane_row(out, y), 1, in.width, r, [reciprocal](int32_t s) { return rule_truncating(s, reciprocal); });
}

void blur_box_columns_bpp1_avx2(const byte_plane& in, const byte_plane& out, int x1, int x2, int r)
{
    float reciprocal = 1.0f / float(2 * r + 1);
    columns(in, out, x1, x2, r, 1, [reciprocal](int32_t s) { return rule_truncating(s, reciprocal); });
}

} // namespace ks
