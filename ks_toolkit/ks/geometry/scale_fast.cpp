// scaled_fast() and scaled_and_translated_fast(): nearest-neighbour resampling.
#include "ks/foundation/scope_timer.h"
#include "ks/geometry/image_rows.h"
#include "ks/geometry/scale_kernels.h"
#include "ks/image/image_threaded_process.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace ks {
namespace {

// Splits the result's rows into bands and hands each band's inclusive top and bottom row to rows.
template <class Impl>
void run_rows(image_unified<Impl>& result, const std::function<void(int, int)>& rows)
{
    image_threaded_process<Impl, 0>(result, QRect(0, 0, result.width(), result.height()),
        [&rows](image_unified<Impl>&, const QRect& band) { rows(band.top(), band.bottom()); }, false);
}

[[noreturn]] void refuse_freeimage_depth()
{
    throw ks::exception("ERROR: only 1 and 4 BPP supported");
}

// A FreeImage result of the source's pixel size, every pixel 0.
image_unified<image_freeimage> zeroed_freeimage(int width, int height, int bytes_per_pixel)
{
    // Any pixel size but 1 gets the ARGB constructor, so the result is one or four bytes per
    // pixel.
    image_unified<image_freeimage> result;
    if (bytes_per_pixel == 1)
        result.impl = image_freeimage(width, height, pixel_w{0});
    else
        result.impl = image_freeimage(width, height, pixel_argb(0));
    return result;
}

} // namespace

template <class Impl>
image_unified<Impl> image_unified<Impl>::scaled_fast(int requested_width, int requested_height) const
{
    if constexpr (geometry::is_freeimage<Impl>) {
        // FreeImage sources under 3 pixels on a side come back unchanged, before the depth check
        // and whatever size was requested.
        if (width() < 3 || height() < 3)
            return *this;
        const int bpp = bytes_per_pixel();
        if (bpp != 1 && bpp != 4)
            refuse_freeimage_depth();
        // Zero or negative sizes become 10.
        const int w = requested_width <= 0 ? 10 : requested_width;
        const int h = requested_height <= 0 ? 10 : requested_height;
        image_unified<Impl> result = zeroed_freeimage(w, h, bpp);
        const geometry::raster from = geometry::rows_of(*this);
        const geometry::raster to = geometry::writable_rows_of(result);
        if (from.empty() || to.empty())
            return result;
        // One-byte images take the rounded nearest rule, four-byte ones the fixed-point rule; no
        // other depth gets this far.
        run_rows(result, [&](int top, int bottom) {
            if (bpp == 1)
                geometry::scale_nearest_rounded_rows(from, to, top, bottom);
            else
                geometry::scale_nearest_fixed_rows(from, to, top, bottom);
        });
        return result;
    } else {
        // An empty image comes back as itself, before any conversion.
        if (width() <= 0 || height() <= 0)
            return *this;
        image_unified<Impl> converted;
        const image_unified<Impl>& source = geometry::four_byte_source(*this, converted, "scaled_fast");
        // One named result per function, so a QImage-backed result is not copied on return.
        return [&source, requested_width, requested_height] {
            // Requested sizes below 2, zero and negative included, become 1 here, not 10 as on the
            // FreeImage path.
            const int w = requested_width < 2 ? 1 : requested_width;
            const int h = requested_height < 2 ? 1 : requested_height;
            image_unified<Impl> result(w, h, false);
            const geometry::raster from = geometry::rows_of(source);
            const geometry::raster to = geometry::writable_rows_of(result);
            if (!from.empty() && !to.empty())
                run_rows(result, [&](int top, int bottom) { geometry::scale_nearest_rows(from, to, top, bottom); });
            return result;
        }();
    }
}

template <class Impl>
image_unified<Impl> image_unified<Impl>::scaled_and_translated_fast(int dx, int dy, int requested_width, int requested_height, float scale, bool centre) const
{
    if constexpr (geometry::is_freeimage<Impl>) {
        // Sizes take their default before anything uses them, the timer's label included.
        const int w = requested_width <= 0 ? 10 : requested_width;
        const int h = requested_height <= 0 ? 10 : requested_height;
        // Clamped at 0 so the timer's byte estimate never multiplies by a negative size.
        const int bpp = std::max(bytes_per_pixel(), 0);
        scope_timer timer(std::string(__PRETTY_FUNCTION__) + " " + std::to_string(w) + "x" + std::to_string(h), true,
            uint64_t(std::max(width(), w)) * uint64_t(std::max(height(), h)) * uint64_t(bpp));
        // Sources under 3 pixels on a side give an opaque black result of the requested size; this
        // happens before the depth check, so such sources never throw.
        if (width() < 3 || height() < 3) {
            image_unified<Impl> black;
            black.impl = image_freeimage(w, h, pixel_argb(0xff000000u));
            return black;
        }
        if (bpp != 1 && bpp != 4)
            refuse_freeimage_depth();
        // For W = 101, W' = 40 and scale 2 the integer halves give 50 - 20 * 2 = 10, so result
        // column 20 samples source column 50.
        if (centre) {
            // Result pixel x samples x * scale + dx: the source centre lands on the result
            // centre when dx = W / 2 - (W' / 2) * scale.
            int cx = 0, cy = 0;
            geometry::truncate_to_int(float(width() / 2) - float(w / 2) * scale, cx);
            geometry::truncate_to_int(float(height() / 2) - float(h / 2) * scale, cy);
            dx = cx;
            dy = cy;
        }
        // scale_translate_rows skips pixels whose source position falls outside the image, so they
        // keep this zero.
        image_unified<Impl> result = zeroed_freeimage(w, h, bpp);
        const geometry::raster from = geometry::rows_of(*this);
        const geometry::raster to = geometry::writable_rows_of(result);
        if (from.empty() || to.empty())
            return result;
        run_rows(result, [&](int top, int bottom) { geometry::scale_translate_rows(from, to, scale, dx, dy, top, bottom); });
        return result;
    } else {
        // Defaults here are 2, not 10 as on the FreeImage path.
        const int w = requested_width <= 0 ? 2 : requested_width;
        const int h = requested_height <= 0 ? 2 : requested_height;
        image_unified<Impl> converted;
        const image_unified<Impl>& source = geometry::four_byte_source(*this, converted, "scaled_and_translated_fast");
        image_unified<Impl> result(w, h, false);
        const geometry::raster from = geometry::rows_of(source);
        const geometry::raster to = geometry::writable_rows_of(result);
        // Only the result is checked: with an empty source the bands below still clear every row,
        // giving an all-zero result.
        if (to.empty())
            return result;
        run_rows(result, [&](int top, int bottom) {
            // The result is created with false and scale_translate_rows leaves out-of-range pixels
            // untouched, so each band clears its own rows first.
            for (int y = top; y <= bottom; ++y)
                std::memset(to.row(y), 0, size_t(int64_t(to.width) * to.bytes_per_pixel));
            if (!from.empty())
                geometry::scale_translate_rows(from, to, scale, dx, dy, top, bottom);
        });
        return result;
    }
}

using simple_1 = image_simple<1, unsigned char>;
using simple_3 = image_simple<3, unsigned char>;
using simple_4 = image_simple<4, unsigned char>;
// Instantiates both members for each image type listed below.
#define KS_GEOMETRY_SCALE_FAST(IMPL)                                                   \
    template image_unified<IMPL> image_unified<IMPL>::scaled_fast(int, int) const; \
    template image_unified<IMPL> image_unified<IMPL>::scaled_and_translated_fast(int, int, int, int, float, bool) const;
KS_GEOMETRY_SCALE_FAST(simple_1)
KS_GEOMETRY_SCALE_FAST(simple_4)
KS_GEOMETRY_SCALE_FAST(image_freeimage)
KS_GEOMETRY_SCALE_FAST(image_crossbreed)
#undef KS_GEOMETRY_SCALE_FAST

} // namespace ks
