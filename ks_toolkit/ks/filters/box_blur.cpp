/*
 * Runs the separable box blur. The entry points check the radius and the pixel size, choose the
 * AVX2 or SSE2 kernels, and hand them to run_kernel, which moves the pixels through one temporary
 * image: row pass first, column pass second. blur_box_through does the same with a source, a
 * target and a scratch image supplied by the caller. filter_frame's run_rows and run_columns split
 * each pass into bands of whole 8-row and 32-column groups. A radius of 0 or less leaves the image
 * untouched, and radii above the maximum throw before any pixel is written.
 */
#include "ks/filters/box_blur.h"

#include "ks/filters/box_blur_passes.h"
#include "ks/filters/filter_frame.h"
#include "ks/filters/kernel_choice.h"
#include "ks/filters/kept_scratch.h"
#include "ks/foundation/exception.h"
#include "ks/foundation/scope_timer.h"

#include <string>
#include <utility>

namespace ks {
namespace {

using filter_frame::pass_function;

// The kernels round their vector blocks (16 or 32 columns, 8-row groups) unlike the lines
// after them. Bands of whole 32-column and 8-row groups keep those blocks where they are for
// any number of bands, so the blur, and the auto-align angle measured through it, do not
// change with the core count.
constexpr int row_group = 8;
constexpr int column_group = 32;

// Thrown for plain images with a pixel size other than 1 or 4 bytes, and for image_crossbreed or
// image_freeimage images whose run-time size is not 1 or 4.
const char* const unsupported_size = "ERROR: box blur currently only available for a bpp of 1 or 4.";

// Only the upper limit is checked here; every caller has already returned for radii of 0 or less.
void check_radius(int r)
{
    if (r > separable_filter_max_radius)
        throw ks::exception("ERROR: box blur radius " + std::to_string(r) + " is above the largest supported radius of " +
                            std::to_string(separable_filter_max_radius) + ".");
}

// The frame every box-blur kernel shares: one temporary, the row pass into it, the column pass
// back. A pass that is off is replaced by handing the pixels over: plain images swap buffers;
// QImage and FreeImage-backed images copy the rows once instead, so they keep their own
// buffer objects with everything attached to them (QImage metadata, FreeImage ICC data).
template <class Impl>
void run_kernel(image_unified<Impl>& img, int r, bool rows, bool columns, int bytes_per_pixel, pass_function row_pass,
                pass_function column_pass, const char* label)
{
    // With both passes off the image is returned untouched, before any temporary is made.
    if (!rows && !columns)
        return;
    // The timer is given the number of bytes blurred: width × height × bytes per pixel.
    scope_timer timer(label, false, uint64_t(img.width()) * uint64_t(img.height()) * uint64_t(bytes_per_pixel));
    filter_frame::own_pixels(img);
    filter_frame::kept_scratch<Impl> kept(img.width(), img.height());
    image_unified<Impl>& temp = kept.get();
    timer.lap("init");
    constexpr bool swaps = is_image_simple<Impl>::value;
    byte_plane image = filter_frame::plane_of(img);
    byte_plane scratch = filter_frame::plane_of(temp);
    if (rows) {
        scope_timer pass_timer("rows", false);
        // Reads img's pixels and writes the row result into the temporary, so scratch always holds
        // the input of the column pass.
        filter_frame::run_rows(temp, image, scratch, r, row_pass, row_group);
    } else if (swaps) {
        std::swap(img.impl, temp.impl);
        std::swap(image, scratch);
    } else {
        filter_frame::copy_rows(image, scratch, bytes_per_pixel);
    }
    timer.lap("rows");
    if (columns) {
        scope_timer pass_timer("columns", false);
        // Writes the final result straight back into img's buffer.
        filter_frame::run_columns(temp, scratch, image, r, column_pass, column_group);
    } else if (swaps) {
        // Rows on, columns off: the row result sits in temp, and swapping the buffers again hands
        // it to img.
        std::swap(img.impl, temp.impl);
    } else {
        filter_frame::copy_rows(scratch, image, bytes_per_pixel);
    }
    timer.lap("columns");
}

} // namespace

// Each of the eight wrappers below binds one kernel pair to run_kernel: pixel size 1 or 4, SSE2 or
// AVX2, and the image type.
void blur_box_bpp1_sse2(image_unified<image_simple<1, unsigned char>>& img, int r, bool rows, bool columns)
{
    run_kernel(img, r, rows, columns, 1, blur_box_rows_bpp1_sse2, blur_box_columns_bpp1_sse2, "blur_box_bpp1 total blur");
}

void blur_box_bpp1_avx2(image_unified<image_simple<1, unsigned char>>& img, int r, bool rows, bool columns)
{
    run_kernel(img, r, rows, columns, 1, blur_box_rows_bpp1_avx2, blur_box_columns_bpp1_avx2, "blur_box_bpp1 total blur");
}

void blur_box_bpp4_sse2_simple4(image_unified<image_simple<4, unsigned char>>& img, int r, bool rows, bool columns)
{
    run_kernel(img, r, rows, columns, 4, blur_box_rows_bpp4_sse2, blur_box_columns_bpp4_sse2, "blur_box_bpp4 total blur");
}

void blur_box_bpp4_avx2_simple4(image_unified<image_simple<4, unsigned char>>& img, int r, bool rows, bool columns)
{
    run_kernel(img, r, rows, columns, 4, blur_box_rows_bpp4_avx2, blur_box_columns_bpp4_avx2, "blur_box_bpp4 total blur");
}

void blur_box_bpp4_sse2_crossbreed(image_unified<image_crossbreed>& img, int r, bool rows, bool columns)
{
    run_kernel(img, r, rows, columns, 4, blur_box_rows_bpp4_sse2, blur_box_columns_bpp4_sse2, "blur_box_bpp4 total blur");
}

void blur_box_bpp4_avx2_crossbreed(image_unified<image_crossbreed>& img, int r, bool rows, bool columns)
{
    run_kernel(img, r, rows, columns, 4, blur_box_rows_bpp4_avx2, blur_box_columns_bpp4_avx2, "blur_box_bpp4 total blur");
}

void blur_box_bpp4_sse2_freeimage(image_unified<image_freeimage>& img, int r, bool rows, bool columns)
{
    run_kernel(img, r, rows, columns, 4, blur_box_rows_bpp4_sse2, blur_box_columns_bpp4_sse2, "blur_box_bpp4 total blur");
}

void blur_box_bpp4_avx2_freeimage(image_unified<image_freeimage>& img, int r, bool rows, bool columns)
{
    run_kernel(img, r, rows, columns, 4, blur_box_rows_bpp4_avx2, blur_box_columns_bpp4_avx2, "blur_box_bpp4 total blur");
}

template <class Impl>
void blur_box_bpp1(image_unified<Impl>& img, int r, bool rows, bool columns)
{
    KS_ASSERT(img.bytes_per_pixel()==1||img.bytes_per_pixel()==4);
    // A radius of zero or less returns before check_radius and before the AVX2 test.
    if (r <= 0)
        return;
    check_radius(r);
    if (filters_use_avx2())
        blur_box_bpp1_avx2(img, r, rows, columns);
    else
        blur_box_bpp1_sse2(img, r, rows, columns);
}

template <class Impl>
void blur_box_bpp4(image_unified<Impl>& img, int r, bool rows, bool columns)
{
    KS_ASSERT(img.bytes_per_pixel()==4);
    if (r <= 0)
        return;
    check_radius(r);
    bool avx2 = filters_use_avx2();
    // The image type is fixed at compile time, so each instantiation names only the wrapper for
    // its own type.
    if constexpr (std::is_same<Impl, image_crossbreed>::value)
        avx2 ? blur_box_bpp4_avx2_crossbreed(img, r, rows, columns) : blur_box_bpp4_sse2_crossbreed(img, r, rows, columns);
    else if constexpr (std::is_same<Impl, image_freeimage>::value)
        avx2 ? blur_box_bpp4_avx2_freeimage(img, r, rows, columns) : blur_box_bpp4_sse2_freeimage(img, r, rows, columns);
    else
        avx2 ? blur_box_bpp4_avx2_simple4(img, r, rows, columns) : blur_box_bpp4_sse2_simple4(img, r, rows, columns);
}

template <class Impl>
void blur_box_through(const image_unified<Impl>& source, image_unified<Impl>& target, image_unified<Impl>& scratch, int r)
{
    // The grey plain image uses the one-byte kernels; every other type is taken to have four-byte
    // pixels, which the assertion checks.
    constexpr bool grey = std::is_same<Impl, image_simple<1, unsigned char>>::value;
    constexpr int bytes = grey ? 1 : 4;
    KS_ASSERT(source.bytes_per_pixel()==bytes||source.empty());
    KS_ASSERT(target.width()==source.width()&&target.height()==source.height());
    if (source.empty())
        return;
    // With no blur, the target still gets the source's bytes, unless it is the source itself.
    if (r <= 0) {
        if (&target != &source) {
            filter_frame::own_pixels(target);
            filter_frame::copy_rows(filter_frame::plane_of(source), filter_frame::plane_of(target), bytes);
        }
        return;
    }
    check_radius(r);
    filter_frame::own_pixels(target);
    // The scratch image is rebuilt only when its size differs, so a caller that keeps it across
    // calls of the same size pays for it once.
    if (scratch.width() != source.width() || scratch.height() != source.height())
        filter_frame::make_temporary_in(scratch, source.width(), source.height());
    filter_frame::own_pixels(scratch);
    const bool avx2 = filters_use_avx2();
    pass_function row_pass = grey ? (avx2 ? blur_box_rows_bpp1_avx2 : blur_box_rows_bpp1_sse2)
                                  : (avx2 ? blur_box_rows_bpp4_avx2 : blur_box_rows_bpp4_sse2);
    pass_function column_pass = grey ? (avx2 ? blur_box_columns_bpp1_avx2 : blur_box_columns_bpp1_sse2)
                                     : (avx2 ? blur_box_columns_bpp4_avx2 : blur_box_columns_bpp4_sse2);
    const byte_plane from = filter_frame::plane_of(source);
    const byte_plane between = filter_frame::plane_of(scratch);
    const byte_plane to = filter_frame::plane_of(target);
    // The row pass reads only the source and the column pass writes only the target, with scratch
    // in between. The source is fully read before the target is written, which is why the target
    // may be the source.
    filter_frame::run_rows(scratch, from, between, r, row_pass, row_group);
    filter_frame::run_columns(scratch, between, to, r, column_pass, column_group);
}

template void blur_box_through(const image_unified<image_simple<1, unsigned char>>&, image_unified<image_simple<1, unsigned char>>&,
                               image_unified<image_simple<1, unsigned char>>&, int);
template void blur_box_through(const image_unified<image_simple<4, unsigned char>>&, image_unified<image_simple<4, unsigned char>>&,
                               image_unified<image_simple<4, unsigned char>>&, int);
template void blur_box_through(const image_unified<image_crossbreed>&, image_unified<image_crossbreed>&,
                               image_unified<image_crossbreed>&, int);
template void blur_box_through(const image_unified<image_freeimage>&, image_unified<image_freeimage>&,
                               image_unified<image_freeimage>&, int);

template void blur_box_bpp1(image_unified<image_simple<1, unsigned char>>&, int, bool, bool);
template void blur_box_bpp4(image_unified<image_simple<4, unsigned char>>&, int, bool, bool);
template void blur_box_bpp4(image_unified<image_crossbreed>&, int, bool, bool);
template void blur_box_bpp4(image_unified<image_freeimage>&, int, bool, bool);

template <class Impl>
void image_unified<Impl>::blur_box(int r, bool rows, bool columns)
{
    // A radius of 0 or less returns before any type check, so even unsupported pixel sizes pass
    // without an exception.
    if (r <= 0)
        return;
    if constexpr (std::is_same<Impl, image_simple<1, unsigned char>>::value) {
        blur_box_bpp1(*this, r, rows, columns);
    } else if constexpr (std::is_same<Impl, image_simple<4, unsigned char>>::value) {
        blur_box_bpp4(*this, r, rows, columns);
    } else if constexpr (is_image_simple<Impl>::value) {
        throw ks::exception(unsupported_size);
    } else {
        // image_crossbreed and image_freeimage report their pixel size only at run time.
        int bpp = bytes_per_pixel();
        if (bpp != 1 && bpp != 4)
            throw ks::exception(unsupported_size);
        // No one-byte kernel for QImage or FreeImage-backed images: left as they are.
        if (bpp == 1)
            return;
        blur_box_bpp4(*this, r, rows, columns);
    }
}

template void image_unified<image_simple<1, unsigned char>>::blur_box(int, bool, bool);
template void image_unified<image_simple<3, unsigned char>>::blur_box(int, bool, bool);
template void image_unified<image_simple<4, unsigned char>>::blur_box(int, bool, bool);
template void image_unified<image_crossbreed>::blur_box(int, bool, bool);
template void image_unified<image_freeimage>::blur_box(int, bool, bool);

} // namespace ks
