/*
 * Entry points of the transparent-neighbourhood blur. The member blur_transparent_adjacent chooses
 * the one-byte or four-byte template from the image type, or from bytes_per_pixel for images whose
 * pixel size is known only at run time. Each template skips radii of 0 or less, rejects oversized
 * radii through check_radius, and then calls the AVX2 or SSE2 wrapper according to
 * filters_use_avx2(). Every wrapper passes a row pass, a column pass and a label to
 * filter_frame::run_two_passes.
 */
#include "ks/filters/transparent_blur.h"

#include "ks/filters/filter_frame.h"
#include "ks/filters/kernel_choice.h"
#include "ks/filters/transparent_blur_passes.h"
#include "ks/foundation/exception.h"

#include <string>

namespace ks {

namespace transparent_detail {

// Both templates call this before dispatch, so an oversized radius throws before any pass runs.
// The message names the calling filter and the radius.
void check_radius(int r, const char* filter)
{
    if (r > separable_filter_max_radius)
        throw ks::exception(std::string("ERROR: ") + filter + " radius " + std::to_string(r) +
                            " is above the largest supported radius of " + std::to_string(separable_filter_max_radius) + ".");
}

} // namespace transparent_detail

namespace {

// Thrown by the member for fixed image_simple sizes other than 1 and 4, and for run-time pixel
// sizes other than 1 and 4.
const char* const unsupported_size = "ERROR: blur_transparent_adjacent currently only available for a bpp of 4.";
// One label per pixel size, shared by the SSE2 and AVX2 wrappers of that size.
const char* const label_bpp1 = "blur_transparent_adjacent_bpp1 total blur";
const char* const label_bpp4 = "blur_transparent_adjacent_bpp4 total blur";

} // namespace

// The one-byte passes are scalar in both kernel families, so the SSE2 and AVX2 wrappers of each
// one-byte type run the same two passes.
void blur_transparent_adjacent_bpp1_sse2_freeimage(image_unified<image_freeimage>& img, int r)
{
    filter_frame::run_two_passes(img, r, 1, blur_transparent_rows_bpp1, blur_transparent_columns_bpp1, label_bpp1);
}

void blur_transparent_adjacent_bpp1_avx2_freeimage(image_unified<image_freeimage>& img, int r)
{
    filter_frame::run_two_passes(img, r, 1, blur_transparent_rows_bpp1, blur_transparent_columns_bpp1, label_bpp1);
}

void blur_transparent_adjacent_bpp1_sse2_simple1(image_unified<image_simple<1, unsigned char>>& img, int r)
{
    filter_frame::run_two_passes(img, r, 1, blur_transparent_rows_bpp1, blur_transparent_columns_bpp1, label_bpp1);
}

void blur_transparent_adjacent_bpp1_avx2_simple1(image_unified<image_simple<1, unsigned char>>& img, int r)
{
    filter_frame::run_two_passes(img, r, 1, blur_transparent_rows_bpp1, blur_transparent_columns_bpp1, label_bpp1);
}

// The four-byte wrappers pair a row pass and a column pass from the same instruction family; that
// pairing is the only difference between the sse2 and avx2 names.
void blur_transparent_adjacent_bpp4_sse2_freeimage(image_unified<image_freeimage>& img, int r)
{
    filter_frame::run_two_passes(img, r, 4, blur_transparent_rows_bpp4_sse2, blur_transparent_columns_bpp4_sse2, label_bpp4);
}

void blur_transparent_adjacent_bpp4_avx2_freeimage(image_unified<image_freeimage>& img, int r)
{
    filter_frame::run_two_passes(img, r, 4, blur_transparent_rows_bpp4_avx2, blur_transparent_columns_bpp4_avx2, label_bpp4);
}

void blur_transparent_adjacent_bpp4_sse2_crossbreed(image_unified<image_crossbreed>& img, int r)
{
    filter_frame::run_two_passes(img, r, 4, blur_transparent_rows_bpp4_sse2, blur_transparent_columns_bpp4_sse2, label_bpp4);
}

void blur_transparent_adjacent_bpp4_avx2_crossbreed(image_unified<image_crossbreed>& img, int r)
{
    filter_frame::run_two_passes(img, r, 4, blur_transparent_rows_bpp4_avx2, blur_transparent_columns_bpp4_avx2, label_bpp4);
}

void blur_transparent_adjacent_bpp4_sse2_simple4(image_unified<image_simple<4, unsigned char>>& img, int r)
{
    filter_frame::run_two_passes(img, r, 4, blur_transparent_rows_bpp4_sse2, blur_transparent_columns_bpp4_sse2, label_bpp4);
}

void blur_transparent_adjacent_bpp4_avx2_simple4(image_unified<image_simple<4, unsigned char>>& img, int r)
{
    filter_frame::run_two_passes(img, r, 4, blur_transparent_rows_bpp4_avx2, blur_transparent_columns_bpp4_avx2, label_bpp4);
}

template <class Impl>
void blur_transparent_adjacent_bpp1(image_unified<Impl>& img, int r)
{
    KS_ASSERT(img.bytes_per_pixel()==1);
    // A radius of 0 or less returns here, so it never reaches check_radius or the passes.
    if (r <= 0)
        return;
    transparent_detail::check_radius(r, "blur_transparent_adjacent");
    // The instruction family is chosen at run time on every call, while the image type is fixed at
    // compile time by the if constexpr below.
    bool avx2 = filters_use_avx2();
    // Only image_freeimage and image_simple<1, unsigned char> are instantiated, so the else branch
    // serves the simple image.
    if constexpr (std::is_same<Impl, image_freeimage>::value)
        avx2 ? blur_transparent_adjacent_bpp1_avx2_freeimage(img, r) : blur_transparent_adjacent_bpp1_sse2_freeimage(img, r);
    else
        avx2 ? blur_transparent_adjacent_bpp1_avx2_simple1(img, r) : blur_transparent_adjacent_bpp1_sse2_simple1(img, r);
}

template <class Impl>
void blur_transparent_adjacent_bpp4(image_unified<Impl>& img, int r)
{
    // Same order as the one-byte template: assert, skip non-positive radii, check the radius, then
    // dispatch.
    KS_ASSERT(img.bytes_per_pixel()==4);
    if (r <= 0)
        return;
    transparent_detail::check_radius(r, "blur_transparent_adjacent");
    bool avx2 = filters_use_avx2();
    if constexpr (std::is_same<Impl, image_freeimage>::value)
        avx2 ? blur_transparent_adjacent_bpp4_avx2_freeimage(img, r) : blur_transparent_adjacent_bpp4_sse2_freeimage(img, r);
    else if constexpr (std::is_same<Impl, image_crossbreed>::value)
        avx2 ? blur_transparent_adjacent_bpp4_avx2_crossbreed(img, r) : blur_transparent_adjacent_bpp4_sse2_crossbreed(img, r);
    else
        avx2 ? blur_transparent_adjacent_bpp4_avx2_simple4(img, r) : blur_transparent_adjacent_bpp4_sse2_simple4(img, r);
}

// These match the extern template declarations in the header, so other files link against these
// copies.
template void blur_transparent_adjacent_bpp1(image_unified<image_simple<1, unsigned char>>&, int);
template void blur_transparent_adjacent_bpp1(image_unified<image_freeimage>&, int);
template void blur_transparent_adjacent_bpp4(image_unified<image_simple<4, unsigned char>>&, int);
template void blur_transparent_adjacent_bpp4(image_unified<image_crossbreed>&, int);
template void blur_transparent_adjacent_bpp4(image_unified<image_freeimage>&, int);

template <class Impl>
void image_unified<Impl>::blur_transparent_adjacent(int r)
{
    // Checked first, so the size exceptions below are thrown only for positive radii;
    // image_simple<3> with r = 0 returns quietly.
    if (r <= 0)
        return;
    if constexpr (std::is_same<Impl, image_simple<1, unsigned char>>::value) {
        blur_transparent_adjacent_bpp1(*this, r);
    } else if constexpr (std::is_same<Impl, image_simple<4, unsigned char>>::value) {
        blur_transparent_adjacent_bpp4(*this, r);
    } else if constexpr (is_image_simple<Impl>::value) {
        // Any other fixed-size simple image, such as the instantiated image_simple<3, unsigned
        // char>, throws for every positive radius.
        throw ks::exception(unsupported_size);
    } else {
        // Run-time pixel size: only 1 and 4 pass, and anything else throws before any pixel
        // changes.
        int bpp = bytes_per_pixel();
        if (bpp != 1 && bpp != 4)
            throw ks::exception(unsupported_size);
        if constexpr (std::is_same<Impl, image_crossbreed>::value) {
            // No one-byte form for QImage-backed images: left as they are.
            if (bpp == 4)
                blur_transparent_adjacent_bpp4(*this, r);
        } else {
            bpp == 1 ? blur_transparent_adjacent_bpp1(*this, r) : blur_transparent_adjacent_bpp4(*this, r);
        }
    }
}

// The image_simple<3, unsigned char> instantiation can only return early or throw.
template void image_unified<image_simple<1, unsigned char>>::blur_transparent_adjacent(int);
template void image_unified<image_simple<3, unsigned char>>::blur_transparent_adjacent(int);
template void image_unified<image_simple<4, unsigned char>>::blur_transparent_adjacent(int);
template void image_unified<image_crossbreed>::blur_transparent_adjacent(int);
template void image_unified<image_freeimage>::blur_transparent_adjacent(int);

} // namespace ks
