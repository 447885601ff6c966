#pragma once
#include <cstdint>

namespace ks {

// Above this radius the weighted sums of the stack blur (up to 255 × (r + 1)²) leave 32 bits.
constexpr int stack_blur_max_radius = 2900;

// Stack blur of width × height 32-bit pixels stored row after row without gaps, in place, on
// the calling thread: along rows and then along columns each channel becomes the triangle-
// weighted mean of the 2r + 1 values around it (weights r + 1 - |k|), rounded down after each
// pass. Radii of 0 or less do nothing; radii above stack_blur_max_radius throw ks::exception.
// All working memory is taken before the first pixel is written, so a failed allocation
// leaves the pixels unchanged.
void stack_blur_pixels(uint32_t* pixels, int width, int height, int radius);

} // namespace ks
