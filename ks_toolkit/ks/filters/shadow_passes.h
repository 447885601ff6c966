#pragma once
#include <cstddef>
#include <cstdint>

// Per-byte and per-pixel steps of the artificial shadow on one run of memory.
// SSE2 family: scalar. AVX2 family: the 32-byte-aligned blocks of the run with 256-bit
// operations and streaming stores (strength rounds to nearest there, apply rounds to nearest
// with a float scale), the bytes before and after the blocks as in the SSE2 family.
namespace ks {

// Each shadow byte s becomes s × strength, limited to 255. strength must lie in (0, 256].
void shadow_strength_sse2(uint8_t* shadow, size_t count, float strength);
void shadow_strength_avx2(uint8_t* shadow, size_t count, float strength);

// Each shadow byte s becomes s - m where that is positive, else 0 (m: the mask byte).
void shadow_combine_sse2(uint8_t* shadow, const uint8_t* mask, size_t count);
void shadow_combine_avx2(uint8_t* shadow, const uint8_t* mask, size_t count);

// Each 32-bit pixel (bytes blue, green, red, alpha) gets its colours scaled by alpha / 255
// and alpha + s, limited to 255, as its new alpha.
void shadow_apply_sse2(uint8_t* pixels, const uint8_t* shadow, size_t count);
void shadow_apply_avx2(uint8_t* pixels, const uint8_t* shadow, size_t count);

} // namespace ks
