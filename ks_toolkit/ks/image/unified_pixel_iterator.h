#pragma once
#include "ks/image/pixel.h"

#include <cstdint>

namespace ks {

// Walks the pixels of one band of an image, one pixel of the implementation per step (N bytes
// for plain images, 4 for QImage-backed ones, the bitmap's bytes per pixel for FreeImage).
// It also knows row 0 and the width, so (pixel - first) / step is the index of the pixel in an
// image without row padding.
template <class Impl>
struct unified_pixel_iterator {
    unsigned char* pixel = nullptr;
    unsigned char* first = nullptr;
    int32_t width = 0;
    int32_t step = 0;

    unified_pixel_iterator& operator++()
    {
        pixel += step;
        return *this;
    }
    unified_pixel_iterator operator++(int)
    {
        unified_pixel_iterator old = *this;
        pixel += step;
        return old;
    }
    friend bool operator==(const unified_pixel_iterator& a, const unified_pixel_iterator& b) { return a.pixel == b.pixel; }
    friend bool operator!=(const unified_pixel_iterator& a, const unified_pixel_iterator& b) { return a.pixel != b.pixel; }

    // The pixel as P (pixel_argb for 32-bit images, pixel<N, unsigned char> for plain ones).
    template <class P>
    P& as() const { return *reinterpret_cast<P*>(pixel); }
    int64_t index() const { return step ? (pixel - first) / step : 0; }
};

} // namespace ks
