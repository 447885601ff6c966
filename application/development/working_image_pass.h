#pragma once
#include "ks/image/image_unified.h"

#include <QRect>

// The working image straight from the loaded one, in one pass of row bands on all cores: turned
// by `angle` degrees about the centre with bilinear sampling, cut to `crop` (its pixels beyond
// the turned image opaque black; a width or height of 0 or less stands for the image's) and
// reduced to 8-bit ARGB. The pixels are those of rotated(angle, true), to_crossbreed() and
// crop_copy() in turn; a 64-bit image is reduced to its high bytes before it is turned.
// An angle of 0 is a copy or conversion of the cropped rows. `target` keeps its pixels when it
// has the crop's size and shares them with nobody; otherwise it lets go of them before new ones
// are allocated. No image loaded, or no memory for the result: target is left empty.
void rotate_crop_reduce(const ks::image_unified<ks::image_freeimage>& loaded, float angle, const QRect& crop,
                        ks::image_unified<ks::image_crossbreed>& target);
