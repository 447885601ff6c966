// Box blur passes with 128-bit instructions (SSE2 up to SSE4.1).
#include "ks/filters/box_blur_passes.h"
#include "ks/filters/box_blur_pixel_lanes.h"
#include "ks/filters/window_walk.h"

#include <smmintrin.h>

#include <cstring>

namespace ks {
namespace {

using namespace window_walk;
using box_blur_lanes::box_blur_rows_pixel_lanes;

// Bytes of one column strip walked down the image row by row: each row of the strip is one
// run of memory, which the prefetcher follows. Each group still keeps its own lanes, so the
// result is the same as walking the groups one after another.
constexpr int strip_bytes = 4096;

// Vector block of a column band: groups of 16 bytes, each byte its own 32-bit lane, rule R.
void columns_block(const byte_plane& in, const byte_plane& out, int first_byte, int bytes, int r)
{
    // One 32-bit lane per strip byte: 4096 bytes take 1024 four-lane vectors, and the group at
    // byte g owns the four vectors from sums + g / 4.
    alignas(16) __m128i sums[strip_bytes / 4];
    __m128 reciprocal = _mm_set1_ps(1.0f / float(2 * r + 1));
    int h = in.height;
    int last = h - 1;
    // bytes arrives as whole 16-column blocks, so it and each strip width are multiples of 16 and
    // the groups cover every strip exactly; e.g. 4160 bytes walk as strips of 4096 and 64.
    for (int strip = 0; strip < bytes; strip += strip_bytes) {
        int strip_width = bytes - strip < strip_bytes ? bytes - strip : strip_bytes;
        int offset = first_byte + strip;
        // Priming adds 2r window positions, one short of 2r + 1, and the first row's step adds row
        // min(r, last) to complete row 0's window. E.g. h = 3, r = 5: row 0 five times, rows 0 ..
        // 2 once and row 2 twice more, ten in all.
        for (int g = 0; g < strip_width; g += 16) {
            // Start of the window: rows -r .. r - 1, clamped.
            int above = r;                       // positions -r .. -1 read row 0
            int inside = r < h ? r : h;          // rows 0 .. min(r, h) - 1
            int below = r - inside;              // positions h .. r - 1 read the last row
            __m128i* s = sums + g / 4;
            for (int k = 0; k < 4; ++k)
                s[k] = _mm_setzero_si128();
            // Widens 16 bytes into four four-lane vectors and adds each, times its count, to the
            // group's sums; with r = 0 every count is 0.
            auto add_row = [&](const uint8_t* p, int times) {
                __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
                __m128i f = _mm_set1_epi32(times);
                s[0] = _mm_add_epi32(s[0], _mm_mullo_epi32(_mm_cvtepu8_epi32(v), f));
                s[1] = _mm_add_epi32(s[1], _mm_mullo_epi32(_mm_cvtepu8_epi32(_mm_srli_si128(v, 4)), f));
                s[2] = _mm_add_epi32(s[2], _mm_mullo_epi32(_mm_cvtepu8_epi32(_mm_srli_si128(v, 8)), f));
                s[3] = _mm_add_epi32(s[3], _mm_mullo_epi32(_mm_cvtepu8_epi32(_mm_srli_si128(v, 12)), f));
            };
            add_row(plane_row(in, 0) + offset + g, above);
            for (int y = 0; y < inside; ++y)
                add_row(plane_row(in, y) + offset + g, 1);
            if (below > 0)
                add_row(plane_row(in, last) + offset + g, below);
        }
        // For each row the entering row is added, the result written, then the leaving row
        // dropped; in that order the written sum spans rows y - r .. y + r, clamped as in the
        // priming.
        for (int y = 0; y < h; ++y) {
            const uint8_t* enter = plane_row(in, y + r > last ? last : y + r) + offset;
            const uint8_t* leave = plane_row(in, y - r < 0 ? 0 : y - r) + offset;
            uint8_t* dst = plane_row(out, y) + offset;
            for (int g = 0; g < strip_width; g += 16) {
                __m128i* s = sums + g / 4;
                __m128i e = _mm_loadu_si128(reinterpret_cast<const __m128i*>(enter + g));
                s[0] = _mm_add_epi32(s[0], _mm_cvtepu8_epi32(e));
                s[1] = _mm_add_epi32(s[1], _mm_cvtepu8_epi32(_mm_srli_si128(e, 4)));
                s[2] = _mm_add_epi32(s[2], _mm_cvtepu8_epi32(_mm_srli_si128(e, 8)));
                s[3] = _mm_add_epi32(s[3], _mm_cvtepu8_epi32(_mm_srli_si128(e, 12)));
                // Rule R through the default round-to-nearest-even conversion: r = 1, S = 7 gives
                // 2.33 → 2, and S = 8 gives 2.67 → 3.
                __m128i v0 = _mm_cvtps_epi32(_mm_mul_ps(_mm_cvtepi32_ps(s[0]), reciprocal));
                __m128i v1 = _mm_cvtps_epi32(_mm_mul_ps(_mm_cvtepi32_ps(s[1]), reciprocal));
                __m128i v2 = _mm_cvtps_epi32(_mm_mul_ps(_mm_cvtepi32_ps(s[2]), reciprocal));
                __m128i v3 = _mm_cvtps_epi32(_mm_mul_ps(_mm_cvtepi32_ps(s[3]), reciprocal));
                // v0 holds bytes 0 .. 3 and v3 bytes 12 .. 15, so the two packs keep lane order
                // and packed lines up with the 16 input bytes.
                __m128i packed = _mm_packus_epi16(_mm_packs_epi32(v0, v1), _mm_packs_epi32(v2, v3));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + g), packed);
                __m128i l = _mm_loadu_si128(reinterpret_cast<const __m128i*>(leave + g));
                s[0] = _mm_sub_epi32(s[0], _mm_cvtepu8_epi32(l));
                s[1] = _mm_sub_epi32(s[1], _mm_cvtepu8_epi32(_mm_srli_si128(l, 4)));
                s[2] = _mm_sub_epi32(s[2], _mm_cvtepu8_epi32(_mm_srli_si128(l, 8)));
                s[3] = _mm_sub_epi32(s[3], _mm_cvtepu8_epi32(_mm_srli_si128(l, 12)));
            }
        }
    }
}

// The widest run of whole 16-column blocks goes to columns_block, and the rest (under 16 columns)
// goes to walk_columns with tail_rule; bpp turns columns into byte offsets.
template <class Rule>
void columns(const byte_plane& in, const byte_plane& out, int x1, int x2, int r, int bpp, Rule tail_rule)
{
    int n = x2 - x1 + 1;
    if (n <= 0 || in.height <= 0)
        return;
    // E.g. x1 = 10, x2 = 46, bpp 4: n = 37 and block = 32, so bytes 40 .. 167 go to the vector
    // block and the 20 bytes from 168 go to the tail.
    int block = n >= 16 ? 16 * (n / 16) : 0;
    if (block > 0)
        columns_block(in, out, x1 * bpp, block * bpp, r);
    if (block < n)
        walk_columns(in, out, (x1 + block) * bpp, (n - block) * bpp, r, tail_rule);
}

} // namespace

void blur_box_rows_bpp4_sse2(const byte_plane& in, const byte_plane& out, int y1, int y2, int r)
{
    box_blur_rows_pixel_lanes(in, out, y1, y2, r);
}

void blur_box_columns_bpp4_sse2(const byte_plane& in, const byte_plane& out, int x1, int x2, int r)
{
    int32_t window = 2 * r + 1;
    columns(in, out, x1, x2, r, 4, [window](int32_t s) { return rule_integer(s, window); });
}

void blur_box_rows_bpp1_sse2(const byte_plane& in, const byte_plane& out, int y1, int y2, int r)
{
    // Each row is one line for walk_line with rule T, truncating S × c.
    if (in.width <= 0)
        return;
    float reciprocal = 1.0f / float(2 * r + 1);
    for (int y = y1; y <= y2; ++y)
        walk_line(plane_row(in, y), 1, plane_row(out, y), 1, in.width, r, [reciprocal](int32_t s) { return rule_truncating(s, reciprocal); });
}

void blur_box_columns_bpp1_sse2(const byte_plane& in, const byte_plane& out, int x1, int x2, int r)
{
    float reciprocal = 1.0f / float(2 * r + 1);
    columns(in, out, x1, x2, r, 1, [reciprocal](int32_t s) { return rule_truncating(s, reciprocal); });
}

} // namespace ks
