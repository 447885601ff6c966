// Four-byte transparent-neighbourhood blur passes with 128-bit instructions (SSE2 up to SSE4.1).
#include "ks/filters/transparent_blur_passes.h"
#include "ks/filters/transparent_walk.h"

#include <smmintrin.h>

namespace ks {
namespace {

using namespace transparent_walk;

// Pixels of one column strip walked down the image at a time (groups of 4 keep their own lanes).
constexpr int strip_pixels = 1024;

// Moves the fourth byte of each 32-bit pixel into the low byte of its lane.
inline __m128i alphas(__m128i pixels)
{
    return _mm_srli_epi32(pixels, 24);
}

inline __m128i load4(const uint8_t* p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// Vector block: 4-pixel groups, one lane per column, rule rounded to nearest.
void columns_block(const byte_plane& in, const byte_plane& out, int first, int count, int r, alpha_rule rule)
{
    // One 4-lane vector of running alpha sums per 4 pixels of the strip, which is 256 vectors.
    __m128i sums[strip_pixels / 4];
    __m128i g = _mm_set1_epi32(rule.g);
    __m128 k = _mm_set1_ps(rule.k);
    __m128i zero = _mm_setzero_si128();
    __m128i max_alpha = _mm_set1_epi32(255);
    __m128i colour_mask = _mm_set1_epi32(0x00FFFFFF);
    int h = in.height;
    int last = h - 1;
    // When r ≥ h, the positions past the bottom repeat the last row, r - inside times.
    int inside = r < h ? r : h;
    for (int strip = 0; strip < count; strip += strip_pixels) {
        int n = count - strip < strip_pixels ? count - strip : strip_pixels;
        int byte0 = 4 * (first + strip);
        for (int i = 0; i < n; i += 4) {
            // The starting sum covers positions -r .. r - 1, clamped, matching clamped_sum(-r, 2r)
            // for each column.
            __m128i s = _mm_mullo_epi32(alphas(load4(plane_row(in, 0) + byte0 + 4 * i)), _mm_set1_epi32(r));
            for (int y = 0; y < inside; ++y)
                s = _mm_add_epi32(s, alphas(load4(plane_row(in, y) + byte0 + 4 * i)));
            if (r > inside)
                s = _mm_add_epi32(s, _mm_mullo_epi32(alphas(load4(plane_row(in, last) + byte0 + 4 * i)), _mm_set1_epi32(r - inside)));
            sums[i / 4] = s;
        }
        for (int y = 0; y < h; ++y) {
            const uint8_t* enter = plane_row(in, y + r > last ? last : y + r) + byte0;
            const uint8_t* leave = plane_row(in, y - r < 0 ? 0 : y - r) + byte0;
            const uint8_t* src = plane_row(in, y) + byte0;
            uint8_t* dst = plane_row(out, y) + byte0;
            for (int i = 0; i < n; i += 4) {
                __m128i s = _mm_add_epi32(sums[i / 4], alphas(load4(enter + 4 * i)));
                // Rounded to nearest here, whereas the scalar tail truncates, so equal sums can
                // give alphas one apart. For example, r = 1 and S = 510 give (510 - 382) × 255 /
                // 383 ≈ 85.2, which is 85 either way.
                __m128i a = _mm_cvtps_epi32(_mm_mul_ps(_mm_cvtepi32_ps(_mm_sub_epi32(s, g)), k));
                // Sums at or below G come out negative, and the clamp makes them 0.
                a = _mm_min_epi32(_mm_max_epi32(a, zero), max_alpha);
                __m128i own = load4(src + 4 * i);
                // Zeroes the lanes whose input alpha is 0.
                a = _mm_andnot_si128(_mm_cmpeq_epi32(alphas(own), zero), a);
                // The colour bytes come from the input pixel; the alpha goes into the top byte.
                __m128i result = _mm_or_si128(_mm_and_si128(own, colour_mask), _mm_slli_epi32(a, 24));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 4 * i), result);
                // Removes row y - r after the store, so the sums are ready for row y + 1.
                sums[i / 4] = _mm_sub_epi32(s, alphas(load4(leave + 4 * i)));
            }
        }
    }
}

} // namespace

void blur_transparent_rows_bpp4_sse2(const byte_plane& in, const byte_plane& out, int y1, int y2, int r)
{
    if (in.width <= 0)
        return;
    alpha_rule rule = make_alpha_rule(r);
    // The row pass of this family is entirely scalar; nothing runs when y2 < y1.
    for (int y = y1; y <= y2; ++y)
        row_bpp4(plane_row(in, y), plane_row(out, y), in.width, r, rule);
}

void blur_transparent_columns_bpp4_sse2(const byte_plane& in, const byte_plane& out, int x1, int x2, int r)
{
    int n = x2 - x1 + 1;
    if (n <= 0 || in.height <= 0)
        return;
    alpha_rule rule = make_alpha_rule(r);
    // Only whole multiples of 16 pixels use lanes, so every strip splits into 4-pixel groups. For
    // example, 70 columns give 64 in lanes and 6 on the scalar path.
    int block = n >= 16 ? 16 * (n / 16) : 0;
    if (block > 0)
        columns_block(in, out, x1, block, r, rule);
    if (block < n)
        columns_bpp4(in, out, x1 + block, n - block, r, rule);
}

} // namespace ks
