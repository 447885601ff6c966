#pragma once
#include "ks/image/image_unified.h"

namespace ks {

// The edge image of two blurred copies of one image: a (small radius) and b (twice that
// radius). Per colour channel the result is 13 times the amount by which b exceeds a, 255 at
// most, with values of 24 or less cleared; the alpha of 4-byte pixels becomes 255. The result
// is a copy of a (tags and flags included) with its pixels replaced. a and b must have the same
// size and pixel size; b is only read.
template <class Impl>
image_unified<Impl> transform_image(const image_unified<Impl>& a, const image_unified<Impl>& b, bool multithreaded);

// The same pixels written into target, which has a's size and pixel size and may be a itself
// (a kept image, so no full-size copy is made); b is only read.
template <class Impl>
void transform_into(const image_unified<Impl>& a, const image_unified<Impl>& b, image_unified<Impl>& target, bool multithreaded);

} // namespace ks
