// One-byte shrinking passes of the 128-bit kernel family: one pixel at a time.
#include "ks/filters/shrink_passes.h"
#include "ks/filters/shrink_walk.h"

namespace ks {

void shrink_rows_bpp1_sse2(const byte_plane& image, const byte_plane& mask, int y1, int y2, int r)
{
    if (image.width <= 0)
        return;
    for (int y = y1; y <= y2; ++y)
        shrink_walk::row(plane_row(image, y), plane_row(mask, y), image.width, r);
}

void shrink_columns_bpp1_sse2(const byte_plane& mask, const byte_plane& image, int x1, int x2, int r)
{
    if (mask.height <= 0 || x2 < x1)
        return;
    shrink_walk::columns(mask, image, x1, x2 - x1 + 1, r);
}

} // namespace ks
