/*
 * Finds and marks the edge box of an edge image. calc_edges scans every pixel for a non-zero
 * colour byte and keeps the smallest rectangle around all of them. paint_non_black_pixels and
 * draw_rect_outline recolour edge pixels and trace a rectangle for the debug image. All three
 * first check the pixel size through require_pixel_bytes, and both writers detach a QImage-backed
 * image's shared pixels before they write. calc_edges cuts its rows into bands run by
 * image_threaded_process; each band keeps its own bounds and merges them under one mutex.
 */
#include "ks/edge_finder/edge_box.h"

#include "ks/edge_finder/edge_pixels.h"
#include "ks/image/image_threaded_process.h"

#include <QMutex>
#include <QMutexLocker>
#include <QtGlobal>

#include <algorithm>
#include <cstring>

namespace ks {

template <class Impl>
QRect calc_edges(const image_unified<Impl>& image, bool multithreaded)
{
    using namespace edge_finder::detail;
    constexpr int bytes = pixel_bytes<Impl>;
    require_pixel_bytes(image, "calc_edges");
    const int w = image.width(), h = image.height();
    // The bounds start inverted, with each minimum at the far side and each maximum at 0, so the
    // first edge pixel found narrows them. If no edge pixel is found, each maximum stays below its
    // minimum, which the test after the bands detects.
    int min_x = w, min_y = h, max_x = 0, max_y = 0;
    QMutex mutex;
    // Each band keeps its bounds in locals and locks only once, at its end, so threads never wait
    // on each other per pixel. Minimum and maximum give the same result in any merge order.
    auto band_work = [&](const QRect& band) {
        int bx0 = w, by0 = h, bx1 = 0, by1 = 0;
        for (int y = band.top(); y <= band.bottom(); ++y) {
            const unsigned char* p = row_bytes(image, y);
            for (int x = 0; x < w; ++x, p += bytes) {
                if (!is_edge<bytes>(p))
                    continue;
                bx0 = std::min(bx0, x);
                bx1 = std::max(bx1, x);
                by0 = std::min(by0, y);
                by1 = std::max(by1, y);
            }
        }
        // A band without an edge pixel has nothing to merge and skips the lock.
        if (bx1 < bx0 || by1 < by0)
            return;
        QMutexLocker lock(&mutex);
        min_x = std::min(min_x, bx0);
        min_y = std::min(min_y, by0);
        max_x = std::max(max_x, bx1);
        max_y = std::max(max_y, by1);
    };
    if (w > 0 && h > 0) {
        const QRect whole(0, 0, w, h);
        // Only the runner's template argument differs between the two branches; the band work is
        // the same.
        if (multithreaded)
            image_threaded_process<Impl, 0>(whole, band_work, false);
        else
            image_threaded_process<Impl, 1>(whole, band_work, false);
    }
    // Example: an all-black 100 x 50 image leaves minimums 100, 50 and maximums 0, 0, so it warns
    // with those numbers and returns 0,0 .. 99,49.
    if (max_x < min_x || max_y < min_y) {
        qWarning("No edges found... %d %d %d %d", min_x, min_y, max_x, max_y);
        return QRect(QPoint(0, 0), QPoint(w - 1, h - 1));
    }
    // Both corners are inclusive, so a single edge pixel at (3, 4) gives a 1 x 1 rectangle.
    return QRect(QPoint(min_x, min_y), QPoint(max_x, max_y));
}

namespace edge_finder {

template <class Impl>
void paint_non_black_pixels(image_unified<Impl>& image, const typename Impl::pixel_type& colour)
{
    using namespace detail;
    constexpr int bytes = pixel_bytes<Impl>;
    require_pixel_bytes(image, "paint_non_black_pixels");
    // Pixels are detached once before the loop, so that no write lands in pixels another image
    // shares.
    make_writable(image);
    for (int y = 0; y < image.height(); ++y) {
        unsigned char* p = row_bytes(image, y);
        for (int x = 0; x < image.width(); ++x, p += bytes)
            if (is_edge<bytes>(p))
                std::memcpy(p, &colour, bytes);
    }
}

template <class Impl>
void draw_rect_outline(image_unified<Impl>& image, const QRect& rect, const typename Impl::pixel_type& colour,
    const typename Impl::pixel_type& keep)
{
    using namespace detail;
    constexpr int bytes = pixel_bytes<Impl>;
    // Ties pixel_type to the image's pixel size, so each memcpy and memcmp covers exactly one
    // pixel.
    static_assert(sizeof(colour) == bytes, "one pixel of the image");
    require_pixel_bytes(image, "draw_rect_outline");
    // Clipping first keeps every put inside the rows. Example: a 20 x 20 rectangle at -5,-5 on a
    // 10 x 10 image is drawn as 0,0 .. 9,9.
    const QRect clipped = rect.intersected(QRect(0, 0, image.width(), image.height()));
    if (clipped.isEmpty())
        return;
    make_writable(image);
    auto put = [&](int x, int y) {
        unsigned char* p = row_bytes(image, y) + int64_t(x) * bytes;
        // A pixel equal to keep in all its bytes stays, so the outline does not cover pixels
        // already painted in that colour.
        if (std::memcmp(p, &keep, bytes) != 0)
            std::memcpy(p, &colour, bytes);
    };
    for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
        // The top and bottom rows get every pixel, and the rows between get only their two side
        // pixels. A one-row rectangle is drawn once.
        if (y == clipped.top() || y == clipped.bottom()) {
            for (int x = clipped.left(); x <= clipped.right(); ++x)
                put(x, y);
        } else {
            put(clipped.left(), y);
            put(clipped.right(), y);
        }
    }
}

} // namespace edge_finder

using grey_image = image_simple<1, unsigned char>;
using plain_image = image_simple<4, unsigned char>;

// Explicit instantiations for the four image types; the template bodies stay in this file.
#define KS_EDGE_BOX_INSTANCES(Impl)                                                                     \
    template QRect calc_edges(const image_unified<Impl>&, bool);                                         \
    template void edge_finder::paint_non_black_pixels(image_unified<Impl>&, const Impl::pixel_type&);    \
    template void edge_finder::draw_rect_outline(                                                        \
        image_unified<Impl>&, const QRect&, const Impl::pixel_type&, const Impl::pixel_type&);

KS_EDGE_BOX_INSTANCES(grey_image)
KS_EDGE_BOX_INSTANCES(plain_image)
KS_EDGE_BOX_INSTANCES(image_crossbreed)
KS_EDGE_BOX_INSTANCES(image_freeimage)

} // namespace ks
