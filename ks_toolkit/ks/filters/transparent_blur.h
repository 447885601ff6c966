#pragma once
#include "ks/filters/byte_plane.h"
#include "ks/image/image_unified.h"

// Transparent-neighbourhood blur: the opaque area fades out over about r pixels towards
// transparent neighbours; only alpha (four-byte pixels) or the byte itself (one-byte pixels)
// changes, and a pixel of 0 stays 0. The member image_unified<Impl>::blur_transparent_adjacent
// checks radius and pixel size; transparent_blur_passes.h holds the value rules and lanes.
// Radii above separable_filter_max_radius throw ks::exception.
namespace ks {

template <class Impl>
void blur_transparent_adjacent_bpp1(image_unified<Impl>& img, int r);
template <class Impl>
void blur_transparent_adjacent_bpp4(image_unified<Impl>& img, int r);

void blur_transparent_adjacent_bpp1_sse2_freeimage(image_unified<image_freeimage>& img, int r);
void blur_transparent_adjacent_bpp1_avx2_freeimage(image_unified<image_freeimage>& img, int r);
void blur_transparent_adjacent_bpp1_sse2_simple1(image_unified<image_simple<1, unsigned char>>& img, int r);
void blur_transparent_adjacent_bpp1_avx2_simple1(image_unified<image_simple<1, unsigned char>>& img, int r);
void blur_transparent_adjacent_bpp4_sse2_freeimage(image_unified<image_freeimage>& img, int r);
void blur_transparent_adjacent_bpp4_avx2_freeimage(image_unified<image_freeimage>& img, int r);
void blur_transparent_adjacent_bpp4_sse2_crossbreed(image_unified<image_crossbreed>& img, int r);
void blur_transparent_adjacent_bpp4_avx2_crossbreed(image_unified<image_crossbreed>& img, int r);
void blur_transparent_adjacent_bpp4_sse2_simple4(image_unified<image_simple<4, unsigned char>>& img, int r);
void blur_transparent_adjacent_bpp4_avx2_simple4(image_unified<image_simple<4, unsigned char>>& img, int r);

extern template void blur_transparent_adjacent_bpp1(image_unified<image_simple<1, unsigned char>>&, int);
extern template void blur_transparent_adjacent_bpp1(image_unified<image_freeimage>&, int);
extern template void blur_transparent_adjacent_bpp4(image_unified<image_simple<4, unsigned char>>&, int);
extern template void blur_transparent_adjacent_bpp4(image_unified<image_crossbreed>&, int);
extern template void blur_transparent_adjacent_bpp4(image_unified<image_freeimage>&, int);

namespace transparent_detail {
// Throws ks::exception for radii whose window sums would leave 32 bits.
void check_radius(int r, const char* filter);
} // namespace transparent_detail

} // namespace ks
