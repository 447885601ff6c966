// scaled_bilinear(): bilinear enlargement and exact area-average reduction.
#include "ks/foundation/scope_timer.h"
#include "ks/geometry/image_rows.h"
#include "ks/geometry/scale_kernels.h"
#include "ks/image/image_threaded_process.h"

#include <memory>

namespace ks {
namespace {

// The result as created: opaque white for QImage-backed images, zero for FreeImage bitmaps (of
// the source's pixel size), unset for plain images (every pixel is written).
template <class Impl>
image_unified<Impl> new_result(int width, int height, int bytes_per_pixel)
{
    image_unified<Impl> result;
    if constexpr (geometry::is_crossbreed<Impl>)
        result.impl = image_crossbreed(width, height, pixel_argb(0xffffffffu));
    else if constexpr (geometry::is_freeimage<Impl>)
        result.impl = bytes_per_pixel == 1 ? image_freeimage(width, height, pixel_w{0}) : image_freeimage(width, height, pixel_argb(0));
    else
        result = image_unified<Impl>(width, height, false);
    return result;
}

} // namespace

template <class Impl>
image_unified<Impl> image_unified<Impl>::scaled_bilinear(int requested_width, int requested_height) const
{
    // QImage-backed images of other depths are scaled as ARGB32; 1-byte bitmaps keep their size.
    image_unified<Impl> converted;
    const image_unified<Impl>& source = geometry::is_crossbreed<Impl> ? geometry::four_byte_source(*this, converted, "scaled_bilinear") : *this;
    const int bpp = source.bytes_per_pixel();
    if constexpr (geometry::is_freeimage<Impl>)
        if (source.impl.bitmap && bpp != 1 && bpp != 4)
            geometry::refuse_pixel_size("scaled_bilinear", bpp, "Only 1 or 4 bytes per pixel are supported.");
    // Sizes take their default before the path choice and the budgets use them.
    const int w = requested_width <= 0 ? 10 : requested_width;
    const int h = requested_height <= 0 ? 10 : requested_height;
    image_unified<Impl> result = new_result<Impl>(w, h, bpp);
    const geometry::raster from = geometry::rows_of(source);
    const geometry::raster to = geometry::writable_rows_of(result);
    if (from.empty() || to.empty())
        return result;

    if (from.width >= w && from.height >= h) {
        // Rows first into an intermediate of the result's width, then down its columns.
        // Every byte of the intermediate is written by the first pass: no need to clear it.
        std::unique_ptr<uint8_t[]> buffer(new uint8_t[size_t(w) * size_t(from.height) * size_t(bpp)]);
        const geometry::raster intermediate{buffer.get(), w, from.height, int64_t(w) * bpp, bpp};
        image_threaded_process<Impl, 0>(QRect(0, 0, w, from.height),
            [&](const QRect& band) { geometry::reduce_rows(from, intermediate, band.top(), band.bottom()); }, false);
        image_threaded_process<Impl, 0>(QRect(0, 0, w, from.height),
            [&](const QRect& band) { geometry::reduce_columns(intermediate, to, band.left(), band.right()); }, true);
        return result;
    }
    scope_timer timer("upscaling", true, uint64_t(w) * uint64_t(h) * uint64_t(bpp));
    image_threaded_process<Impl, 0>(QRect(0, 0, w, h),
        [&](const QRect& band) {
            if (bpp == 4)
                geometry::enlarge_rows_4(from, to, band.top(), band.bottom());
            else
                geometry::enlarge_rows_1(from, to, band.top(), band.bottom());
        },
        false);
    return result;
}

template image_unified<image_simple<1, unsigned char>> image_unified<image_simple<1, unsigned char>>::scaled_bilinear(int, int) const;
template image_unified<image_simple<4, unsigned char>> image_unified<image_simple<4, unsigned char>>::scaled_bilinear(int, int) const;
template image_unified<image_freeimage> image_unified<image_freeimage>::scaled_bilinear(int, int) const;
template image_unified<image_crossbreed> image_unified<image_crossbreed>::scaled_bilinear(int, int) const;

} // namespace ks
