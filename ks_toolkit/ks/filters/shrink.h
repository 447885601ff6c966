#pragma once
#include "ks/image/image_unified.h"

// Shrinking from transparent areas. One-byte form (the member image_unified<Impl>::
// shrink_from_transparent): every pixel with a 0 in the (2r + 1)-square around it becomes 0,
// every other pixel keeps its value. Four-byte form (reached only through the template): the
// same images as the four-byte transparent-neighbourhood blur.
namespace ks {

template <class Impl>
void shrink_from_transparent_bpp1(image_unified<Impl>& img, int r);
template <class Impl>
void shrink_from_transparent_bpp4(image_unified<Impl>& img, int r);

void shrink_from_transparent_bpp1_sse2_freeimage(image_unified<image_freeimage>& img, int r);
void shrink_from_transparent_bpp1_avx2_freeimage(image_unified<image_freeimage>& img, int r);
void shrink_from_transparent_bpp1_sse2_simple1(image_unified<image_simple<1, unsigned char>>& img, int r);
void shrink_from_transparent_bpp1_avx2_simple1(image_unified<image_simple<1, unsigned char>>& img, int r);
void shrink_from_transparent_bpp4_sse2_freeimage(image_unified<image_freeimage>& img, int r);
void shrink_from_transparent_bpp4_avx2_freeimage(image_unified<image_freeimage>& img, int r);
void shrink_from_transparent_bpp4_sse2_crossbreed(image_unified<image_crossbreed>& img, int r);
void shrink_from_transparent_bpp4_avx2_crossbreed(image_unified<image_crossbreed>& img, int r);
void shrink_from_transparent_bpp4_sse2_simple4(image_unified<image_simple<4, unsigned char>>& img, int r);
void shrink_from_transparent_bpp4_avx2_simple4(image_unified<image_simple<4, unsigned char>>& img, int r);

extern template void shrink_from_transparent_bpp1(image_unified<image_simple<1, unsigned char>>&, int);
extern template void shrink_from_transparent_bpp1(image_unified<image_freeimage>&, int);
extern template void shrink_from_transparent_bpp4(image_unified<image_simple<4, unsigned char>>&, int);
extern template void shrink_from_transparent_bpp4(image_unified<image_crossbreed>&, int);
extern template void shrink_from_transparent_bpp4(image_unified<image_freeimage>&, int);

} // namespace ks
