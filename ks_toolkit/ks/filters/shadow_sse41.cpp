// Artificial shadow steps of the 128-bit kernel family: byte by byte and pixel by pixel.
#include "ks/filters/shadow_passes.h"
#include "ks/filters/shadow_walk.h"

namespace ks {

void shadow_strength_sse2(uint8_t* shadow, size_t count, float strength)
{
    shadow_walk::strength(shadow, count, strength);
}

void shadow_combine_sse2(uint8_t* shadow, const uint8_t* mask, size_t count)
{
    shadow_walk::combine(shadow, mask, count);
}

void shadow_apply_sse2(uint8_t* pixels, const uint8_t* shadow, size_t count)
{
    shadow_walk::apply(pixels, shadow, count);
}

} // namespace ks
