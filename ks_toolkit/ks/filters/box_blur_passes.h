#pragma once
#include "ks/filters/byte_plane.h"

// The two passes of the box blur as band functions on plain views. The row pass reads rows
// y1 .. y2 of `in` and writes the same rows of `out`; the column pass reads columns x1 .. x2
// of `in` over all rows and writes the same columns of `out`. Window positions outside the
// line are clamped to its ends.
//
// Rounding: R = float(S) × c rounded to nearest (ties to even), T = the same product
// truncated, I = S / (2r + 1) in integers, with S the window sum and c = 1 / float(2r + 1).
//
//             row pass                      column pass
// bpp4 sse2   R                             R in 16-column blocks (4-pixel groups), I after
// bpp4 avx2   R                             R in 32-column blocks (8-pixel groups), I after
// bpp1 sse2   T                             R in 16-column blocks, T after
// bpp1 avx2   R in 8-row groups, T after    R in 32-column blocks, T after
namespace ks {

void blur_box_rows_bpp4_sse2(const byte_plane& in, const byte_plane& out, int y1, int y2, int r);
void blur_box_columns_bpp4_sse2(const byte_plane& in, const byte_plane& out, int x1, int x2, int r);
void blur_box_rows_bpp1_sse2(const byte_plane& in, const byte_plane& out, int y1, int y2, int r);
void blur_box_columns_bpp1_sse2(const byte_plane& in, const byte_plane& out, int x1, int x2, int r);

void blur_box_rows_bpp4_avx2(const byte_plane& in, const byte_plane& out, int y1, int y2, int r);
void blur_box_columns_bpp4_avx2(const byte_plane& in, const byte_plane& out, int x1, int x2, int r);
void blur_box_rows_bpp1_avx2(const byte_plane& in, const byte_plane& out, int y1, int y2, int r);
void blur_box_columns_bpp1_avx2(const byte_plane& in, const byte_plane& out, int x1, int x2, int r);

// First row of each 8-row group of the one-byte AVX2 row pass lies at y1, y1 + 8, ... up to
// this bound (inclusive), so that every group ends inside the band.
static inline int blur_box_row_group_bound(int y2)
{
    int q = y2 - 7;
    int floor8 = q >= 0 ? q / 8 : -((-q + 7) / 8);
    return 8 * floor8;
}

} // namespace ks
