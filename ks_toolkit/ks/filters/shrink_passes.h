#pragma once
#include "ks/filters/byte_plane.h"

// Passes of the one-byte shrinking (a square erosion of the non-zero area) as band functions.
// The row pass writes a mask: 255 where the row window of 2r + 1 pixels holds no 0, else 0.
// The column pass sets an image pixel to 0 where the column window of the mask holds a 0 and
// leaves every other pixel as it is. Counts are integers, so both families give the same image.
namespace ks {

void shrink_rows_bpp1_sse2(const byte_plane& image, const byte_plane& mask, int y1, int y2, int r);
void shrink_columns_bpp1_sse2(const byte_plane& mask, const byte_plane& image, int x1, int x2, int r);
void shrink_rows_bpp1_avx2(const byte_plane& image, const byte_plane& mask, int y1, int y2, int r);
void shrink_columns_bpp1_avx2(const byte_plane& mask, const byte_plane& image, int x1, int x2, int r);

} // namespace ks
