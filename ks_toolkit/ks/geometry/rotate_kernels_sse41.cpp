/*
 * Rotates a source image into a target with SSE4.1, a band of rows or one span of four-byte pixels
 * at a time. Each row takes its centre and sine/cosine terms from setup_row. The row kernel
 * derives source positions for four columns at once, samples each lane through sample_at, and
 * finishes the leftover columns singly through rotate_one_pixel. gather_indices_fit separately
 * checks that every source index fits a 32-bit int.
 */
#include "ks/geometry/rotate_kernels.h"
#include "ks/geometry/rotate_pixel.h"

#include <climits>

namespace ks::rotation {

// For four channels an index counts four-byte units, so the stride must also divide by four;
// otherwise it counts stride bytes plus x.
bool gather_indices_fit(const kernel_arguments& a)
{
    if (a.width <= 0 || a.height <= 0 || a.channels == 3)
        return true; // three-channel images are never gathered
    // The largest index any step can form is that of the last pixel of the last row.
    int64_t row = a.channels == 4 ? a.source_stride / 4 : a.source_stride;
    int64_t last = int64_t(a.height - 1) * row + (a.width - 1);
    return last <= INT_MAX && (a.channels != 4 || a.source_stride % 4 == 0);
}

void rotate_rows_sse41(const kernel_arguments& a, int first_row, int last_row)
{
    if (a.width <= 0 || a.height <= 0)
        return;
    // Four columns a step up to 4 * floor((W - 1) / 4), the rest one by one.
    const int vector_end = 4 * ((a.width - 1) / 4);
    const __m128i lane = _mm_setr_epi32(0, 1, 2, 3);
    const __m128 vc = _mm_set1_ps(a.cosine);
    const __m128 vs = _mm_set1_ps(a.sine);
    alignas(16) float sx[4];
    alignas(16) float sy[4];
    for (int y = first_row; y <= last_row; ++y) {
        const row_setup r = setup_row(a, y);
        uint8_t* out = a.target + int64_t(y) * a.target_stride;
        const __m128 vcx = _mm_set1_ps(r.cx), vcy = _mm_set1_ps(r.cy);
        const __m128 vys = _mm_set1_ps(r.ys), vyc = _mm_set1_ps(r.yc);
        int x = 0;
        for (; x < vector_end; x += 4) {
            __m128 dx = _mm_sub_ps(_mm_cvtepi32_ps(_mm_add_epi32(_mm_set1_epi32(x), lane)), vcx);
            // Same formula and operation order as rotate_one_pixel, so vector and single columns
            // get matching source positions.
            _mm_store_ps(sx, _mm_add_ps(vcx, _mm_add_ps(vys, _mm_mul_ps(dx, vc))));
            _mm_store_ps(sy, _mm_add_ps(vcy, _mm_sub_ps(vyc, _mm_mul_ps(dx, vs))));
            for (int k = 0; k < 4; ++k)
                sample_at(a, sx[k], sy[k], out + int64_t(x + k) * a.channels);
        }
        for (; x < a.width; ++x)
            rotate_one_pixel(a, r, x, out + int64_t(x) * a.channels);
    }
}

// Writes columns x_begin to x_end - 1 of row y as consecutive four-byte pixels starting at out.
void rotate_span_sse41(const kernel_arguments& a, int y, int x_begin, int x_end, uint8_t* out)
{
    if (a.width <= 0 || a.height <= 0)
        return;
    const row_setup r = setup_row(a, y);
    for (int x = x_begin; x < x_end; ++x, out += 4) {
        if (a.wide_source)
            bilinear_four_pixel<true>(a, r, x, out);
        else
            bilinear_four_pixel<false>(a, r, x, out);
    }
}

} // namespace ks::rotation
