/*
 * Builds the edge image from two blurred copies of one image. transform_into runs the SSE2
 * edge_row kernel over every row, reading from a and b and writing to target. transform_image
 * copies a and transforms that copy in place. Before any row is touched, the pixel size of every
 * input is checked and the sizes are asserted equal. The rows are cut into bands by
 * image_threaded_process, which is given the target image itself and not only an area. Explicit
 * instantiations at the end cover the four image types.
 */
#include "ks/edge_finder/edge_transform.h"

#include "ks/edge_finder/edge_pixels.h"
#include "ks/edge_finder/edge_rows.h"
#include "ks/image/image_threaded_process.h"

namespace ks {

template <class Impl>
void transform_into(const image_unified<Impl>& a, const image_unified<Impl>& b, image_unified<Impl>& target, bool multithreaded)
{
    using namespace edge_finder::detail;
    constexpr int bytes = pixel_bytes<Impl>;
    require_pixel_bytes(a, "transform_image");
    require_pixel_bytes(b, "transform_image");
    require_pixel_bytes(target, "transform_image");
    KS_ASSERT(a.width() == b.width() && a.height() == b.height());
    KS_ASSERT(a.width() == target.width() && a.height() == target.height());
    // An empty target has no rows; by the assertions above, a and b are empty then too.
    if (target.empty())
        return;
    const int width = target.width();
    // The band runner makes a QImage-backed target's pixels its own first; a may be the target,
    // so its rows are looked up only inside the bands.
    auto rows = [&a, &b, width](image_unified<Impl>& out, const QRect& band) {
        for (int y = band.top(); y <= band.bottom(); ++y)
            edge_finder::rows::edge_row<bytes>(row_bytes(a, y), row_bytes(b, y), row_bytes(out, y), width);
    };
    // The area is the target's whole size; the band runner cuts it into row bands.
    const QRect whole(0, 0, width, target.height());
    if (multithreaded)
        image_threaded_process<Impl, 0>(target, whole, rows, false);
    else
        image_threaded_process<Impl, 1>(target, whole, rows, false);
}

template <class Impl>
image_unified<Impl> transform_image(const image_unified<Impl>& a, const image_unified<Impl>& b, bool multithreaded)
{
    using namespace edge_finder::detail;
    require_pixel_bytes(a, "transform_image");
    require_pixel_bytes(b, "transform_image");
    KS_ASSERT(a.width() == b.width() && a.height() == b.height());
    // result starts as a copy of a, keeping a's tags and flags. It then serves as both the a input
    // and the target, the in-place case of transform_into, so only this one full-size image is
    // made.
    image_unified<Impl> result(a);
    transform_into(result, b, result, multithreaded);
    return result;
}

// Explicit instantiations for the four image types, matching those of transform_into below.
template image_unified<image_simple<1, unsigned char>> transform_image(
    const image_unified<image_simple<1, unsigned char>>&, const image_unified<image_simple<1, unsigned char>>&, bool);
template image_unified<image_simple<4, unsigned char>> transform_image(
    const image_unified<image_simple<4, unsigned char>>&, const image_unified<image_simple<4, unsigned char>>&, bool);
template image_unified<image_crossbreed> transform_image(
    const image_unified<image_crossbreed>&, const image_unified<image_crossbreed>&, bool);
template image_unified<image_freeimage> transform_image(
    const image_unified<image_freeimage>&, const image_unified<image_freeimage>&, bool);

} // namespace ks

namespace ks {
// transform_into is instantiated apart because find_edges calls it directly, with targets that are
// kept working images.
template void transform_into(const image_unified<image_simple<1, unsigned char>>&, const image_unified<image_simple<1, unsigned char>>&,
                             image_unified<image_simple<1, unsigned char>>&, bool);
template void transform_into(const image_unified<image_simple<4, unsigned char>>&, const image_unified<image_simple<4, unsigned char>>&,
                             image_unified<image_simple<4, unsigned char>>&, bool);
template void transform_into(const image_unified<image_crossbreed>&, const image_unified<image_crossbreed>&,
                             image_unified<image_crossbreed>&, bool);
template void transform_into(const image_unified<image_freeimage>&, const image_unified<image_freeimage>&,
                             image_unified<image_freeimage>&, bool);
} // namespace ks
