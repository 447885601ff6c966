#pragma once
// Scalar steps of the artificial shadow, shared by both families. Internal linkage on purpose
// (see window_walk.h).
#include <cstddef>
#include <cstdint>

namespace ks {
namespace shadow_walk {

static inline void strength(uint8_t* shadow, size_t count, float factor)
{
    for (size_t i = 0; i < count; ++i) {
        float v = float(shadow[i]) * factor;
        shadow[i] = uint8_t(v > 255.0f ? 255.0f : v);
    }
}

static inline void combine(uint8_t* shadow, const uint8_t* mask, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        shadow[i] = shadow[i] > mask[i] ? uint8_t(shadow[i] - mask[i]) : 0;
}

static inline void apply(uint8_t* pixels, const uint8_t* shadow, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        uint8_t* p = pixels + 4 * i;
        unsigned a = p[3];
        p[0] = uint8_t(p[0] * a / 255);
        p[1] = uint8_t(p[1] * a / 255);
        p[2] = uint8_t(p[2] * a / 255);
        unsigned with_shadow = a + shadow[i];
        p[3] = uint8_t(with_shadow > 255 ? 255 : with_shadow);
    }
}

// Elements before the first address aligned to 32 bytes, at most count.
static inline size_t head_to_alignment(const void* p, size_t element_size, size_t count)
{
    uintptr_t address = reinterpret_cast<uintptr_t>(p);
    if (address % element_size != 0)
        return count;
    size_t head = ((32 - address % 32) % 32) / element_size;
    return head < count ? head : count;
}

} // namespace shadow_walk
} // namespace ks
