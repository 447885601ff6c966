#pragma once
#include <cstddef>
#include <cstdint>

namespace ks {

// A plain view of pixel bytes as the filter passes see it: `height` rows of `width` pixels,
// each row starting `stride` bytes after the previous one. The passes get one view to read
// and one to write; an 8-bit FreeImage bitmap and its 32-bit temporary differ in stride.
struct byte_plane {
    uint8_t* data = nullptr;
    int width = 0;
    int height = 0;
    std::ptrdiff_t stride = 0;
};

// Start of row y. Static so that each instruction-set file keeps its own copy.
static inline uint8_t* plane_row(const byte_plane& plane, int y)
{
    return plane.data + std::ptrdiff_t(y) * plane.stride;
}

// Window sums of the separable filters are 32-bit: 255 × (2r + 1) must fit, and the float
// forms of the sums must stay exact enough for their rounding rules.
constexpr int separable_filter_max_radius = 1 << 22;

} // namespace ks
