// Four-byte transparent-neighbourhood blur passes with 256-bit AVX2 instructions.
#include "ks/filters/avx2_byte_gather.h"
#include "ks/filters/transparent_blur_passes.h"
#include "ks/filters/transparent_walk.h"

#include <immintrin.h>

namespace ks {
namespace {

using namespace transparent_walk;

// Pixels per column strip walked down the image. sums holds one 8-lane vector per 8 pixels, which
// is 128 vectors on the stack.
constexpr int strip_pixels = 1024;

// Moves each pixel's fourth byte into the low byte of its 32-bit lane, giving alphas 0..255.
inline __m256i alphas(__m256i pixels)
{
    return _mm256_srli_epi32(pixels, 24);
}

inline __m256i load8(const uint8_t* p)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

struct lane_rule {
    __m256i g;
    __m256 k;
    explicit lane_rule(alpha_rule rule) : g(_mm256_set1_epi32(rule.g)), k(_mm256_set1_ps(rule.k)) {}

    // New pixels from the window sums and the pass's input pixels: rounded rule, alpha 0 stays 0.
    __m256i apply(__m256i sum, __m256i own) const
    {
        __m256i zero = _mm256_setzero_si256();
        // (S - G) × K, rounded to nearest by the conversion. With r = 1, G = 382 and K = 255 /
        // 383, so S = 510 gives 85 and S = 765 gives 255.
        __m256i a = _mm256_cvtps_epi32(_mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_sub_epi32(sum, g)), k));
        // Sums at or below G come out negative; this clamp turns them into alpha 0.
        a = _mm256_min_epi32(_mm256_max_epi32(a, zero), _mm256_set1_epi32(255));
        // The compare mask zeroes the lanes whose input alpha is 0.
        a = _mm256_andnot_si256(_mm256_cmpeq_epi32(alphas(own), zero), a);
        // Keeps the three colour bytes of the input pixel and places the new alpha in the top
        // byte.
        return _mm256_or_si256(_mm256_and_si256(own, _mm256_set1_epi32(0x00FFFFFF)), _mm256_slli_epi32(a, 24));
    }
};

void columns_block(const byte_plane& in, const byte_plane& out, int first, int count, int r, alpha_rule rule)
{
    __m256i sums[strip_pixels / 8];
    lane_rule lanes(rule);
    int h = in.height;
    int last = h - 1;
    // Rows actually present in the first window. When r ≥ h, the remaining r - inside positions
    // repeat the last row.
    int inside = r < h ? r : h;
    for (int strip = 0; strip < count; strip += strip_pixels) {
        int n = count - strip < strip_pixels ? count - strip : strip_pixels;
        int byte0 = 4 * (first + strip);
        for (int i = 0; i < n; i += 8) {
            // The starting sum covers positions -r .. r - 1, clamped: r copies of row 0, then rows
            // 0 .. inside - 1, then the last row for the rest, as clamped_sum(-r, 2r) gives.
            __m256i s = _mm256_mullo_epi32(alphas(load8(plane_row(in, 0) + byte0 + 4 * i)), _mm256_set1_epi32(r));
            for (int y = 0; y < inside; ++y)
                s = _mm256_add_epi32(s, alphas(load8(plane_row(in, y) + byte0 + 4 * i)));
            if (r > inside)
                s = _mm256_add_epi32(s, _mm256_mullo_epi32(alphas(load8(plane_row(in, last) + byte0 + 4 * i)), _mm256_set1_epi32(r - inside)));
            sums[i / 8] = s;
        }
        for (int y = 0; y < h; ++y) {
            const uint8_t* enter = plane_row(in, y + r > last ? last : y + r) + byte0;
            const uint8_t* leave = plane_row(in, y - r < 0 ? 0 : y - r) + byte0;
            const uint8_t* src = plane_row(in, y) + byte0;
            uint8_t* dst = plane_row(out, y) + byte0;
            for (int i = 0; i < n; i += 8) {
                // Adding row y + r completes the 2r + 1 window before apply; subtracting row y - r
                // after the store readies the sum for row y + 1.
                __m256i s = _mm256_add_epi32(sums[i / 8], alphas(load8(enter + 4 * i)));
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + 4 * i), lanes.apply(s, load8(src + 4 * i)));
                sums[i / 8] = _mm256_sub_epi32(s, alphas(load8(leave + 4 * i)));
            }
        }
    }
}

// Eight rows of the row pass, one row per lane.
void row_group(const byte_plane& in, const byte_plane& out, int y, int r, alpha_rule rule, const row_gather& gather)
{
    int w = in.width;
    int last = w - 1;
    lane_rule lanes(rule);
    alignas(32) int32_t start[8];
    for (int k = 0; k < 8; ++k)
        start[k] = clamped_sum(plane_row(in, y + k) + 3, 4, w, -r, 2 * r);
    __m256i sum = _mm256_load_si256(reinterpret_cast<const __m256i*>(start));
    const uint8_t* rows = plane_row(in, y);
    uint8_t* dst = plane_row(out, y);
    alignas(32) uint32_t result[8];
    for (int x = 0; x < w; ++x) {
        int enter = x + r > last ? last : x + r;
        int leave = x - r < 0 ? 0 : x - r;
        // One add advances all eight row windows, one lane per row.
        sum = _mm256_add_epi32(sum, alphas(gather.pixel_column(rows, enter)));
        _mm256_store_si256(reinterpret_cast<__m256i*>(result), lanes.apply(sum, gather.pixel_column(rows, x)));
        // Results go back one row at a time, each written at its own row's stride.
        for (int k = 0; k < 8; ++k)
            __builtin_memcpy(dst + k * out.stride + 4 * std::ptrdiff_t(x), &result[k], 4);
        sum = _mm256_sub_epi32(sum, alphas(gather.pixel_column(rows, leave)));
    }
}

} // namespace

void blur_transparent_rows_bpp4_avx2(const byte_plane& in, const byte_plane& out, int y1, int y2, int r)
{
    if (in.width <= 0 || y2 < y1)
        return;
    alpha_rule rule = make_alpha_rule(r);
    row_gather gather(in);
    // Groups start only at or before this bound. For example, y1 = 0 and y2 = 20 give bound 8,
    // groups at rows 0 and 8, and rows 16 .. 20 on the scalar path.
    int bound = blur_transparent_row_group_bound(y2);
    int y = y1;
    for (; y <= bound; y += 8)
        row_group(in, out, y, r, rule, gather);
    for (; y <= y2; ++y)
        row_bpp4(plane_row(in, y), plane_row(out, y), in.width, r, rule);
}

void blur_transparent_columns_bpp4_avx2(const byte_plane& in, const byte_plane& out, int x1, int x2, int r)
{
    int n = x2 - x1 + 1;
    if (n <= 0 || in.height <= 0)
        return;
    alpha_rule rule = make_alpha_rule(r);
    // Only whole multiples of 32 pixels enter columns_block, so every strip splits into groups of
    // 8. For example, 70 columns give a block of 64 plus 6 scalar columns.
    int block = n >= 32 ? 32 * (n / 32) : 0;
    if (block > 0)
        columns_block(in, out, x1, block, r, rule);
    if (block < n)
        columns_bpp4(in, out, x1 + block, n - block, r, rule);
}

} // namespace ks
