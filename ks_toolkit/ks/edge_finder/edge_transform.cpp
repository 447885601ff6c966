#include "ks/edge_finder/edge_transform.h"

#include "ks/edge_finder/edge_pixels.h"
#include "ks/image/image_threaded_process.h"

namespace ks {
namespace {

inline unsigned char edge_response(int a, int b)
{
    const int d = b - a;
    int v = d <= 0 ? 0 : 13 * d;
    if (v >= 255)
        v = 255;
    // Weak responses (d of 0 or 1) are noise of the blurs' rounding.
    return v <= 24 ? 0 : (unsigned char)v;
}

} // namespace

template <class Impl>
image_unified<Impl> transform_image(const image_unified<Impl>& a, const image_unified<Impl>& b, bool multithreaded)
{
    using namespace edge_finder::detail;
    constexpr int bytes = pixel_bytes<Impl>;
    require_pixel_bytes(a, "transform_image");
    require_pixel_bytes(b, "transform_image");
    KS_ASSERT(a.width() == b.width() && a.height() == b.height());

    image_unified<Impl> result(a);
    if (result.empty())
        return result;
    const int width = result.width();
    auto rows = [&b, width](image_unified<Impl>& out, const QRect& band) {
        for (int y = band.top(); y <= band.bottom(); ++y) {
            unsigned char* r = row_bytes(out, y);
            const unsigned char* s = row_bytes(b, y);
            for (int x = 0; x < width; ++x, r += bytes, s += bytes) {
                if constexpr (bytes == 1) {
                    r[0] = edge_response(r[0], s[0]);
                } else {
                    r[2] = edge_response(r[2], s[2]);
                    r[1] = edge_response(r[1], s[1]);
                    r[0] = edge_response(r[0], s[0]);
                    r[3] = 255;
                }
            }
        }
    };
    const QRect whole(0, 0, width, result.height());
    if (multithreaded)
        image_threaded_process<Impl, 0>(result, whole, rows, false);
    else
        image_threaded_process<Impl, 1>(result, whole, rows, false);
    return result;
}

template image_unified<image_simple<1, unsigned char>> transform_image(
    const image_unified<image_simple<1, unsigned char>>&, const image_unified<image_simple<1, unsigned char>>&, bool);
template image_unified<image_simple<4, unsigned char>> transform_image(
    const image_unified<image_simple<4, unsigned char>>&, const image_unified<image_simple<4, unsigned char>>&, bool);
template image_unified<image_crossbreed> transform_image(
    const image_unified<image_crossbreed>&, const image_unified<image_crossbreed>&, bool);
template image_unified<image_freeimage> transform_image(
    const image_unified<image_freeimage>&, const image_unified<image_freeimage>&, bool);

} // namespace ks
