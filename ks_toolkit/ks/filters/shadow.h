#pragma once
#include "ks/image/image_unified.h"

// Artificial shadow: a soft black shadow below the opaque parts of a 32-bit image with
// transparency. The alpha channel, blurred and strengthened, becomes the shadow; the same
// alpha moved up and widened becomes a mask that is taken off the shadow; colours are then
// scaled by their own alpha and the shadow is added to alpha. Mask and shadow are prepared
// side by side on a private pool of two threads per kernel, kept for the life of the program.
namespace ks {

void shadow_artificial_sse2(image_access<pixel_argb> view, float strength, float shadow_blur, float mask_blur,
                            float mask_shift, float mask_spread);
void shadow_artificial_avx2(image_access<pixel_argb> view, float strength, float shadow_blur, float mask_blur,
                            float mask_shift, float mask_spread);

// A new one-byte image of width × height (a width below 1 or a height of 0 or less takes the
// source's) whose pixel (x, y) is the source pixel (x + column_offset, y + row_offset) where
// that lies inside the source, else `fill`.
image_unified<image_simple<1, unsigned char>> copy_shifted_region(const image_unified<image_simple<1, unsigned char>>& source,
                                                                  int column_offset, int row_offset, int width, int height,
                                                                  unsigned char fill);

} // namespace ks
