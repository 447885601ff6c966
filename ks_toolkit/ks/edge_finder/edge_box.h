#pragma once
#include "ks/image/image_unified.h"

#include <QRect>

namespace ks {

// The smallest rectangle (right and bottom inclusive) holding every edge pixel: every pixel
// whose blue, green or red byte (the grey byte of 1-byte images) is not 0. Without any edge
// pixel it warns "No edges found... W H 0 0" and returns the whole image.
template <class Impl>
QRect calc_edges(const image_unified<Impl>& image, bool multithreaded);

namespace edge_finder {

// Every edge pixel takes the colour (all its bytes); other pixels stay.
template <class Impl>
void paint_non_black_pixels(image_unified<Impl>& image, const typename Impl::pixel_type& colour);

// The outline of the rectangle, clipped to the image, in the colour; outline pixels that hold
// the keep colour stay. A rectangle outside the image draws nothing.
template <class Impl>
void draw_rect_outline(image_unified<Impl>& image, const QRect& rect, const typename Impl::pixel_type& colour,
    const typename Impl::pixel_type& keep);

} // namespace edge_finder
} // namespace ks
