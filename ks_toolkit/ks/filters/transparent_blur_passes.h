#pragma once
#include "ks/filters/byte_plane.h"

// Passes of the transparent-neighbourhood blur (and of the four-byte shrinking, which is the
// same filter) as band functions on plain views; the same band conventions as the box blur.
//
// Four-byte form: only alpha (the fourth byte) is filtered; blue, green and red are copied
// from the pass's input. A pixel whose input alpha is 0 gets alpha 0; any other gets
// (S - G) × K, S the alpha sum of the window, G = trunc(0.5 × F), K = 255 / (F - G),
// F = 255 × (2r + 1). Scalar code truncates, vector lanes round to nearest (ties to even).
//
//         row pass                              column pass
// sse2    scalar                                lanes in 16-column blocks (4-pixel groups), rest scalar
// avx2    lanes in 8-row groups, rest scalar    lanes in 32-column blocks (8-pixel groups), rest scalar
//
// One-byte form, scalar in both families: a pixel of value 0 stays 0; the row pass gives the
// window mean S × 255 / F, the column pass (S - F / 2) × 255 / (F - F / 2) in floats.
namespace ks {

void blur_transparent_rows_bpp4_sse2(const byte_plane& in, const byte_plane& out, int y1, int y2, int r);
void blur_transparent_columns_bpp4_sse2(const byte_plane& in, const byte_plane& out, int x1, int x2, int r);
void blur_transparent_rows_bpp4_avx2(const byte_plane& in, const byte_plane& out, int y1, int y2, int r);
void blur_transparent_columns_bpp4_avx2(const byte_plane& in, const byte_plane& out, int x1, int x2, int r);

void blur_transparent_rows_bpp1(const byte_plane& in, const byte_plane& out, int y1, int y2, int r);
void blur_transparent_columns_bpp1(const byte_plane& in, const byte_plane& out, int x1, int x2, int r);

// Last allowed first row of an 8-row group of the four-byte AVX2 row pass for a band ending at y2.
static inline int blur_transparent_row_group_bound(int y2)
{
    int floor8 = y2 >= 0 ? y2 / 8 : -((-y2 + 7) / 8);
    return 8 * floor8 - 8;
}

} // namespace ks
