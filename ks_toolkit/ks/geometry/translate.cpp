// translated(): shifts the content by whole pixels within the same frame.
#include "ks/geometry/image_rows.h"
#include "ks/image/image_threaded_process.h"

#include <cstdlib>
#include <cstring>

namespace ks {

template <class Impl>
image_unified<Impl> image_unified<Impl>::translated(int dx, int dy, pixel_type background) const
{
    // A zero shift returns the image as it is, without conversion or copying.
    if (dx == 0 && dy == 0)
        return *this;
    image_unified<Impl> converted;
    const image_unified<Impl>& source = geometry::four_byte_source(*this, converted, "translated");
    // One named result per function, so a QImage-backed result is not copied on return.
    return [&source, dx, dy, &background] {
        const int w = source.width(), h = source.height();
        image_unified<Impl> result(w, h, false);
        if (w <= 0 || h <= 0)
            return result;
        const geometry::raster from = geometry::rows_of(source);
        const geometry::raster to = geometry::writable_rows_of(result);
        if (from.empty() || to.empty())
            return result;
        const geometry::line_colour fill = geometry::colour_of(background);
        const int bpp = to.bytes_per_pixel;
        // Shifts beyond the frame leave the background only; 64 bits keep |dx| of INT_MIN whole.
        const int64_t count = int64_t(w) - std::llabs(int64_t(dx));
        const int64_t from_column = dx > 0 ? dx : 0;
        const int64_t to_column = dx < 0 ? -int64_t(dx) : 0;
        // Each band writes only its own rows of result and reads from source, so bands do not
        // overlap.
        image_threaded_process<Impl, 0>(result, QRect(0, 0, w, h),
            [&](image_unified<Impl>&, const QRect& band) {
                for (int y = band.top(); y <= band.bottom(); ++y) {
                    uint8_t* row = to.row(y);
                    // The whole row is filled with the background first, so the columns the copy
                    // does not reach keep it.
                    for (int x = 0; x < w; ++x)
                        std::memcpy(row + int64_t(x) * bpp, fill.bytes, size_t(bpp));
                    // Result row y takes source row y - dy, so rows whose source lies outside 0 to
                    // h - 1 stay background.
                    const int64_t sy = int64_t(y) - dy;
                    // count <= 0 means |dx| >= w, so the row stays background.
                    if (count <= 0 || sy < 0 || sy >= h)
                        continue;
                    std::memcpy(row + to_column * bpp, from.row(int(sy)) + from_column * bpp, size_t(count * bpp));
                }
            },
            false);
        return result;
    }();
}

template image_unified<image_simple<1, unsigned char>> image_unified<image_simple<1, unsigned char>>::translated(int, int, pixel_type) const;
template image_unified<image_simple<3, unsigned char>> image_unified<image_simple<3, unsigned char>>::translated(int, int, pixel_type) const;
template image_unified<image_simple<4, unsigned char>> image_unified<image_simple<4, unsigned char>>::translated(int, int, pixel_type) const;
template image_unified<image_freeimage> image_unified<image_freeimage>::translated(int, int, pixel_type) const;
template image_unified<image_crossbreed> image_unified<image_crossbreed>::translated(int, int, pixel_type) const;

} // namespace ks
