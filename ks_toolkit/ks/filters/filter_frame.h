#pragma once
// What the filter kernels share about the image implementations: their pixel bytes as plain
// views, a temporary of the same kind, pixels made unshared before bands write, and the two
// band runs of a separable filter.
#include "ks/filters/byte_plane.h"
#include "ks/image/image_threaded_process.h"
#include "ks/foundation/scope_timer.h"
#include "ks/image/image_unified.h"

#include <QImage>
#include <QRect>

#include <algorithm>
#include <cstring>
#include <new>
#include <type_traits>

namespace ks {
namespace filter_frame {

using pass_function = void (*)(const byte_plane&, const byte_plane&, int, int, int);

// The image's pixel bytes as they lie: rows of width × bytes per pixel, each `stride` apart.
// Reached without detaching; own_pixels has already made them the image's own.
template <class Impl>
byte_plane plane_of(const image_unified<Impl>& img)
{
    const Impl& impl = img.impl;
    byte_plane p;
    p.width = img.width();
    p.height = img.height();
    if constexpr (std::is_same<Impl, image_crossbreed>::value) {
        p.data = const_cast<uint8_t*>(impl.constBits());
        p.stride = impl.bytesPerLine();
    } else if constexpr (std::is_same<Impl, image_freeimage>::value) {
        p.data = impl.data();
        p.stride = std::ptrdiff_t(impl.bytes_per_line());
    } else {
        p.data = reinterpret_cast<uint8_t*>(impl.data());
        p.stride = std::ptrdiff_t(impl.bytes_per_line());
    }
    if (!p.data)
        p.width = p.height = 0;
    return p;
}

// A temporary of the image's kind and size with unset pixels (32 bits per pixel for QImage
// and FreeImage-backed images). Throws std::bad_alloc when its pixels cannot be had, so the
// caller stops before any pixel of the image is written.
template <class Impl>
void make_temporary_in(image_unified<Impl>& temp, int width, int height)
{
    if constexpr (std::is_same<Impl, image_crossbreed>::value) {
        // Built directly: a failure must reach the caller as an exception, not as a message box.
        QImage q(width, height, QImage::Format_ARGB32);
        if (width > 0 && height > 0 && q.isNull())
            throw std::bad_alloc();
        static_cast<QImage&>(temp.impl) = q;
    } else if constexpr (std::is_same<Impl, image_freeimage>::value) {
        temp.impl = image_freeimage(width, height, false);
        if (width > 0 && height > 0 && temp.impl.bitmap == nullptr)
            throw std::bad_alloc();
    } else {
        temp.impl = Impl(width, height);
    }
}

template <class Impl>
image_unified<Impl> make_temporary(int width, int height)
{
    image_unified<Impl> temp;
    make_temporary_in(temp, width, height);
    return temp;
}

// Pixels a QImage-backed image shares with another QImage are copied once, here on the
// calling thread, so the bands write only this image's pixels. A copy that cannot be made
// throws std::bad_alloc and leaves the image as it was.
template <class Impl>
void own_pixels(image_unified<Impl>& img)
{
    if constexpr (std::is_same<Impl, image_crossbreed>::value) {
        QImage& q = img.impl;
        if (q.isNull() || q.isDetached())
            return;
        QImage copy = q.copy();
        if (copy.isNull())
            throw std::bad_alloc();
        q = copy;
    }
}

// Copies the pixel rows of one view into another of the same size and pixel size.
inline void copy_rows(const byte_plane& from, const byte_plane& to, int bytes_per_pixel)
{
    size_t row_bytes = size_t(from.width) * size_t(bytes_per_pixel);
    for (int y = 0; y < from.height; ++y)
        std::memcpy(plane_row(to, y), plane_row(from, y), row_bytes);
}

// Row pass over every row of `in` into `out`, in bands of whole rows. With a group above 1
// the band runner cuts whole groups of that many rows, counted from row 0 (the last group may
// be short), so a kernel whose vector blocks start at its band's first row meets the same
// blocks for any number of bands.
template <class Impl>
void run_rows(image_unified<Impl>& temp, const byte_plane& in, const byte_plane& out, int r, pass_function pass, int group = 1)
{
    if (in.width <= 0 || in.height <= 0)
        return;
    const int groups = in.height / group + (in.height % group != 0);
    image_threaded_process<Impl, 0>(temp, QRect(0, 0, in.width, groups),
        [&](image_unified<Impl>&, const QRect& band) {
            pass(in, out, band.top() * group, std::min(in.height - 1, band.bottom() * group + group - 1), r);
        },
        false);
}

// Column pass over every column of `in` into `out`, in bands of whole columns (of whole groups
// of columns, as for the rows).
template <class Impl>
void run_columns(image_unified<Impl>& temp, const byte_plane& in, const byte_plane& out, int r, pass_function pass, int group = 1)
{
    if (in.width <= 0 || in.height <= 0)
        return;
    const int groups = in.width / group + (in.width % group != 0);
    image_threaded_process<Impl, 0>(temp, QRect(0, 0, groups, in.height),
        [&](image_unified<Impl>&, const QRect& band) {
            pass(in, out, band.left() * group, std::min(in.width - 1, band.right() * group + group - 1), r);
        },
        true);
}

// The frame of the transparent-neighbourhood blur and the shrinking: one temporary, the row
// pass from the image into it, the column pass from it back into the image. The row pass
// writes every pixel of the temporary before the column pass reads it.
template <class Impl>
void run_two_passes(image_unified<Impl>& img, int r, int bytes_per_pixel, pass_function row_pass, pass_function column_pass,
                    const char* label)
{
    scope_timer timer(label, false, uint64_t(img.width()) * uint64_t(img.height()) * uint64_t(bytes_per_pixel));
    own_pixels(img);
    image_unified<Impl> temp = make_temporary<Impl>(img.width(), img.height());
    timer.lap("init");
    byte_plane image = plane_of(img);
    byte_plane scratch = plane_of(temp);
    run_rows(temp, image, scratch, r, row_pass);
    timer.lap("rows");
    run_columns(temp, scratch, image, r, column_pass);
    timer.lap("columns");
}

} // namespace filter_frame
} // namespace ks
