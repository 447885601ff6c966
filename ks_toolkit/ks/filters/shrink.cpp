/*
 * Routes shrinking from transparent areas to row and column kernel passes. The member
 * shrink_from_transparent accepts only one-byte images: the one-byte simple image and a one-byte
 * image_freeimage go to shrink_from_transparent_bpp1, which picks AVX2 or SSE2 passes through
 * filters_use_avx2() and hands them to filter_frame::run_two_passes with r capped by
 * effective_radius. Any other image_simple, and any other image without one byte per pixel,
 * throws; a one-byte image_crossbreed is left unchanged. The four-byte template checks the radius
 * and runs the transparent-blur passes through the same frame, with r uncapped.
 */
#include "ks/filters/shrink.h"

#include "ks/filters/filter_frame.h"
#include "ks/filters/kernel_choice.h"
#include "ks/filters/shrink_passes.h"
#include "ks/filters/transparent_blur.h"
#include "ks/filters/transparent_blur_passes.h"
#include "ks/foundation/exception.h"

#include <algorithm>

namespace ks {
namespace {

// Thrown by the member for every image_simple but the one-byte one, and for any other image whose
// bytes_per_pixel is not 1.
const char* const unsupported_size = "ERROR: shrink_from_transparent currently only available for a bpp of 1.";
const char* const label_bpp1 = "shrink_from_transparent_bpp1 total shrink";
const char* const label_bpp4 = "shrink_from_transparent_bpp4 total shrink";

// Once the square covers the whole image a larger radius erodes nothing more, so the counts
// never need more than the image's longer side.
template <class Impl>
int effective_radius(const image_unified<Impl>& img, int r)
{
    // For a 640 × 480 image and r = 1000 this gives min(1000, 640) = 640; the inner max keeps the
    // cap at least 1 when both sides are 0.
    return std::min(r, std::max(std::max(img.width(), img.height()), 1));
}

} // namespace

void shrink_from_transparent_bpp1_sse2_freeimage(image_unified<image_freeimage>& img, int r)
{
    // The row pass writes the mask that the column pass reads and erodes the image with, as
    // described in shrink_passes.h.
    filter_frame::run_two_passes(img, effective_radius(img, r), 1, shrink_rows_bpp1_sse2, shrink_columns_bpp1_sse2, label_bpp1);
}

void shrink_from_transparent_bpp1_avx2_freeimage(image_unified<image_freeimage>& img, int r)
{
    filter_frame::run_two_passes(img, effective_radius(img, r), 1, shrink_rows_bpp1_avx2, shrink_columns_bpp1_avx2, label_bpp1);
}

void shrink_from_transparent_bpp1_sse2_simple1(image_unified<image_simple<1, unsigned char>>& img, int r)
{
    filter_frame::run_two_passes(img, effective_radius(img, r), 1, shrink_rows_bpp1_sse2, shrink_columns_bpp1_sse2, label_bpp1);
}

void shrink_from_transparent_bpp1_avx2_simple1(image_unified<image_simple<1, unsigned char>>& img, int r)
{
    filter_frame::run_two_passes(img, effective_radius(img, r), 1, shrink_rows_bpp1_avx2, shrink_columns_bpp1_avx2, label_bpp1);
}

void shrink_from_transparent_bpp4_sse2_freeimage(image_unified<image_freeimage>& img, int r)
{
    // The four-byte wrappers pass r as given; its limit is checked by check_radius in
    // shrink_from_transparent_bpp4 instead.
    filter_frame::run_two_passes(img, r, 4, blur_transparent_rows_bpp4_sse2, blur_transparent_columns_bpp4_sse2, label_bpp4);
}

void shrink_from_transparent_bpp4_avx2_freeimage(image_unified<image_freeimage>& img, int r)
{
    filter_frame::run_two_passes(img, r, 4, blur_transparent_rows_bpp4_avx2, blur_transparent_columns_bpp4_avx2, label_bpp4);
}

void shrink_from_transparent_bpp4_sse2_crossbreed(image_unified<image_crossbreed>& img, int r)
{
    filter_frame::run_two_passes(img, r, 4, blur_transparent_rows_bpp4_sse2, blur_transparent_columns_bpp4_sse2, label_bpp4);
}

void shrink_from_transparent_bpp4_avx2_crossbreed(image_unified<image_crossbreed>& img, int r)
{
    filter_frame::run_two_passes(img, r, 4, blur_transparent_rows_bpp4_avx2, blur_transparent_columns_bpp4_avx2, label_bpp4);
}

void shrink_from_transparent_bpp4_sse2_simple4(image_unified<image_simple<4, unsigned char>>& img, int r)
{
    filter_frame::run_two_passes(img, r, 4, blur_transparent_rows_bpp4_sse2, blur_transparent_columns_bpp4_sse2, label_bpp4);
}

void shrink_from_transparent_bpp4_avx2_simple4(image_unified<image_simple<4, unsigned char>>& img, int r)
{
    filter_frame::run_two_passes(img, r, 4, blur_transparent_rows_bpp4_avx2, blur_transparent_columns_bpp4_avx2, label_bpp4);
}

template <class Impl>
void shrink_from_transparent_bpp1(image_unified<Impl>& img, int r)
{
    // Callers must pass a one-byte image; r of 0 or less leaves it untouched before any kernel is
    // chosen.
    KS_ASSERT(img.bytes_per_pixel()==1);
    if (r <= 0)
        return;
    bool avx2 = filters_use_avx2();
    // Every Impl other than image_freeimage goes to the simple1 wrappers, which take only
    // image_unified<image_simple<1, unsigned char>>, so the two instantiations below are the only
    // ones that compile.
    if constexpr (std::is_same<Impl, image_freeimage>::value)
        avx2 ? shrink_from_transparent_bpp1_avx2_freeimage(img, r) : shrink_from_transparent_bpp1_sse2_freeimage(img, r);
    else
        avx2 ? shrink_from_transparent_bpp1_avx2_simple1(img, r) : shrink_from_transparent_bpp1_sse2_simple1(img, r);
}

template <class Impl>
void shrink_from_transparent_bpp4(image_unified<Impl>& img, int r)
{
    KS_ASSERT(img.bytes_per_pixel()==4);
    if (r <= 0)
        return;
    // Only the four-byte path checks the radius here, before dispatch; the one-byte path caps it
    // instead.
    transparent_detail::check_radius(r, "shrink_from_transparent");
    bool avx2 = filters_use_avx2();
    if constexpr (std::is_same<Impl, image_freeimage>::value)
        avx2 ? shrink_from_transparent_bpp4_avx2_freeimage(img, r) : shrink_from_transparent_bpp4_sse2_freeimage(img, r);
    else if constexpr (std::is_same<Impl, image_crossbreed>::value)
        avx2 ? shrink_from_transparent_bpp4_avx2_crossbreed(img, r) : shrink_from_transparent_bpp4_sse2_crossbreed(img, r);
    else
        avx2 ? shrink_from_transparent_bpp4_avx2_simple4(img, r) : shrink_from_transparent_bpp4_sse2_simple4(img, r);
}

// The header declares these extern, so other units link to these copies.
template void shrink_from_transparent_bpp1(image_unified<image_simple<1, unsigned char>>&, int);
template void shrink_from_transparent_bpp1(image_unified<image_freeimage>&, int);
template void shrink_from_transparent_bpp4(image_unified<image_simple<4, unsigned char>>&, int);
template void shrink_from_transparent_bpp4(image_unified<image_crossbreed>&, int);
template void shrink_from_transparent_bpp4(image_unified<image_freeimage>&, int);

template <class Impl>
void image_unified<Impl>::shrink_from_transparent(int r)
{
    if (r <= 0)
        return;
    if constexpr (std::is_same<Impl, image_simple<1, unsigned char>>::value) {
        shrink_from_transparent_bpp1(*this, r);
    } else if constexpr (is_image_simple<Impl>::value) {
        // Three- and four-byte simple images always throw; the member never routes them to the
        // four-byte form.
        throw ks::exception(unsupported_size);
    } else {
        // For non-simple images the byte size is known only at run time, so it is checked here.
        if (bytes_per_pixel() != 1)
            throw ks::exception(unsupported_size);
        // No one-byte form for QImage-backed images: left as they are.
        if constexpr (std::is_same<Impl, image_freeimage>::value)
            shrink_from_transparent_bpp1(*this, r);
    }
}

template void image_unified<image_simple<1, unsigned char>>::shrink_from_transparent(int);
template void image_unified<image_simple<3, unsigned char>>::shrink_from_transparent(int);
template void image_unified<image_simple<4, unsigned char>>::shrink_from_transparent(int);
template void image_unified<image_crossbreed>::shrink_from_transparent(int);
template void image_unified<image_freeimage>::shrink_from_transparent(int);

} // namespace ks
