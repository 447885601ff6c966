// One-byte shrinking passes with AVX2: eight rows or eight columns at a time, one count per lane.
#include "ks/filters/avx2_byte_gather.h"
#include "ks/filters/shrink_passes.h"
#include "ks/filters/shrink_walk.h"

#include <immintrin.h>

namespace ks {
namespace {

using namespace window_walk;

// Columns per strip; the per-strip count array is then 4096 / 8 = 512 vectors, 16 KB on the stack.
constexpr int strip_columns = 4096;

// Eight rows y .. y + 7 at once, lane k for row y + k; the start counts come from the same call as
// shrink_walk::row, so each lane matches the scalar path.
void row_group(const byte_plane& image, const byte_plane& mask, int y, int r, const row_gather& gather)
{
    int w = image.width;
    int last = w - 1;
    alignas(32) int32_t start[8];
    for (int k = 0; k < 8; ++k)
        start[k] = clamped_zero_count(plane_row(image, y + k), 1, w, -r, 2 * r);
    __m256i zeros = _mm256_load_si256(reinterpret_cast<const __m256i*>(start));
    __m256i zero = _mm256_setzero_si256();
    const uint8_t* rows = plane_row(image, y);
    uint8_t* dst = plane_row(mask, y);
    alignas(32) int32_t result[8];
    for (int x = 0; x < w; ++x) {
        int enter = x + r > last ? last : x + r;
        int leave = x - r < 0 ? 0 : x - r;
        // A true compare is -1 in every bit: subtracting it counts a zero.
        zeros = _mm256_sub_epi32(zeros, _mm256_cmpeq_epi32(gather.byte_column(rows, enter), zero));
        // A lane is -1 where its window holds no 0; stored as uint8_t that becomes 255, else 0,
        // scattered into the eight mask rows by stride.
        _mm256_store_si256(reinterpret_cast<__m256i*>(result), _mm256_cmpeq_epi32(zeros, zero));
        for (int k = 0; k < 8; ++k)
            dst[k * mask.stride + x] = uint8_t(result[k]);
        zeros = _mm256_add_epi32(zeros, _mm256_cmpeq_epi32(gather.byte_column(rows, leave), zero));
    }
}

inline __m256i load8_widened(const uint8_t* p)
{
    return _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
}

// Columns in groups of eight adjacent ones; `count` is a multiple of 8.
void column_groups(const byte_plane& mask, const byte_plane& image, int first, int count, int r)
{
    // One vector of eight counts per group of eight adjacent columns in the current strip; n is a
    // multiple of 8 because count is.
    __m256i zeros[strip_columns / 8];
    __m256i zero = _mm256_setzero_si256();
    int h = mask.height;
    int last = h - 1;
    for (int strip = first; strip < first + count; strip += strip_columns) {
        int n = first + count - strip < strip_columns ? first + count - strip : strip_columns;
        for (int i = 0; i < n; i += 8) {
            alignas(32) int32_t start[8];
            for (int k = 0; k < 8; ++k)
                start[k] = clamped_zero_count(mask.data + strip + i + k, mask.stride, h, -r, 2 * r);
            zeros[i / 8] = _mm256_load_si256(reinterpret_cast<const __m256i*>(start));
        }
        for (int y = 0; y < h; ++y) {
            const uint8_t* enter = plane_row(mask, y + r > last ? last : y + r) + strip;
            const uint8_t* leave = plane_row(mask, y - r < 0 ? 0 : y - r) + strip;
            uint8_t* dst = plane_row(image, y) + strip;
            for (int i = 0; i < n; i += 8) {
                __m256i z = _mm256_sub_epi32(zeros[i / 8], _mm256_cmpeq_epi32(load8_widened(enter + i), zero));
                __m256i keep = _mm256_cmpeq_epi32(z, zero);
                // The saturating packs keep -1 as 0xFF and 0 as 0, so the low eight bytes become a
                // byte mask: lanes (-1, 0, …) give FF 00 …, and the AND keeps or zeroes each image
                // byte.
                __m128i keep16 = _mm_packs_epi32(_mm256_castsi256_si128(keep), _mm256_extracti128_si256(keep, 1));
                __m128i keep8 = _mm_packs_epi16(keep16, keep16);
                __m128i own = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(dst + i));
                _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + i), _mm_and_si128(own, keep8));
                zeros[i / 8] = _mm256_add_epi32(z, _mm256_cmpeq_epi32(load8_widened(leave + i), zero));
            }
        }
    }
}

} // namespace

// Whole groups of eight rows go through row_group, the rest one row at a time: y1 = 0, y2 = 20
// gives n = 21, rows 0–15 in two groups and rows 16–20 scalar.
void shrink_rows_bpp1_avx2(const byte_plane& image, const byte_plane& mask, int y1, int y2, int r)
{
    if (image.width <= 0 || y2 < y1)
        return;
    row_gather gather(image);
    int n = y2 - y1 + 1;
    int grouped = 8 * (n / 8);
    for (int y = y1; y < y1 + grouped; y += 8)
        row_group(image, mask, y, r, gather);
    for (int y = y1 + grouped; y <= y2; ++y)
        shrink_walk::row(plane_row(image, y), plane_row(mask, y), image.width, r);
}

// x1 = 3, x2 = 22 gives n = 20: columns 3–18 in two vector groups, columns 19–22 through the
// scalar walk.
void shrink_columns_bpp1_avx2(const byte_plane& mask, const byte_plane& image, int x1, int x2, int r)
{
    int n = x2 - x1 + 1;
    if (mask.height <= 0 || n <= 0)
        return;
    int grouped = 8 * (n / 8);
    if (grouped > 0)
        column_groups(mask, image, x1, grouped, r);
    if (grouped < n)
        shrink_walk::columns(mask, image, x1 + grouped, n - grouped, r);
}

} // namespace ks
