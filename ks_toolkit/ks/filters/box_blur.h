#pragma once
#include "ks/filters/byte_plane.h"
#include "ks/image/image_unified.h"

// Box blur: every byte of every pixel becomes the mean of the 2r + 1 bytes of its channel
// along its row (row pass), then along its column (column pass); either pass can be off.
// The member image_unified<Impl>::blur_box checks the radius and the pixel size and reaches
// the kernels through the two templates below; box_blur_passes.h holds the rounding rules.
// Radii above separable_filter_max_radius throw ks::exception.
namespace ks {

template <class Impl>
void blur_box_bpp1(image_unified<Impl>& img, int r, bool rows, bool columns);
template <class Impl>
void blur_box_bpp4(image_unified<Impl>& img, int r, bool rows, bool columns);

// Both passes of the box blur from source into target (of the source's size), through a scratch
// image that the caller keeps between calls (made or resized here when it does not fit). The
// result is the one blur_box(r, true, true) gives on a copy of source; target may be source.
// One-byte pixels for the grey plain image, four bytes for the others.
template <class Impl>
void blur_box_through(const image_unified<Impl>& source, image_unified<Impl>& target, image_unified<Impl>& scratch, int r);

void blur_box_bpp1_sse2(image_unified<image_simple<1, unsigned char>>& img, int r, bool rows, bool columns);
void blur_box_bpp1_avx2(image_unified<image_simple<1, unsigned char>>& img, int r, bool rows, bool columns);
void blur_box_bpp4_sse2_simple4(image_unified<image_simple<4, unsigned char>>& img, int r, bool rows, bool columns);
void blur_box_bpp4_avx2_simple4(image_unified<image_simple<4, unsigned char>>& img, int r, bool rows, bool columns);
void blur_box_bpp4_sse2_crossbreed(image_unified<image_crossbreed>& img, int r, bool rows, bool columns);
void blur_box_bpp4_avx2_crossbreed(image_unified<image_crossbreed>& img, int r, bool rows, bool columns);
void blur_box_bpp4_sse2_freeimage(image_unified<image_freeimage>& img, int r, bool rows, bool columns);
void blur_box_bpp4_avx2_freeimage(image_unified<image_freeimage>& img, int r, bool rows, bool columns);

extern template void blur_box_bpp1(image_unified<image_simple<1, unsigned char>>&, int, bool, bool);
extern template void blur_box_bpp4(image_unified<image_simple<4, unsigned char>>&, int, bool, bool);
extern template void blur_box_bpp4(image_unified<image_crossbreed>&, int, bool, bool);
extern template void blur_box_bpp4(image_unified<image_freeimage>&, int, bool, bool);

} // namespace ks
