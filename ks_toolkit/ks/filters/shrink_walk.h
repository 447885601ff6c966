#pragma once
// Scalar paths of the one-byte shrinking, shared by the SSE4.1 and AVX2 files. Internal
// linkage on purpose (see window_walk.h).
#include "ks/filters/window_walk.h"

namespace ks {
namespace shrink_walk {

using namespace window_walk;

static inline void row(const uint8_t* src, uint8_t* mask, int w, int r)
{
    int32_t zeros = clamped_zero_count(src, 1, w, -r, 2 * r);
    for_each_window(w, r, [&](int x, int enter, int leave) {
        zeros += src[enter] == 0;
        mask[x] = zeros == 0 ? 255 : 0;
        zeros -= src[leave] == 0;
    });
}

// Columns first .. first + count - 1, walked row by row in chunks, one count per column.
static inline void columns(const byte_plane& mask, const byte_plane& image, int first, int count, int r)
{
    constexpr int chunk = 4096;
    int32_t zeros[chunk];
    int h = mask.height;
    int last = h - 1;
    for (int c0 = first; c0 < first + count; c0 += chunk) {
        int n = first + count - c0 < chunk ? first + count - c0 : chunk;
        for (int i = 0; i < n; ++i)
            zeros[i] = clamped_zero_count(mask.data + c0 + i, mask.stride, h, -r, 2 * r);
        for (int y = 0; y < h; ++y) {
            const uint8_t* enter = plane_row(mask, y + r > last ? last : y + r) + c0;
            const uint8_t* leave = plane_row(mask, y - r < 0 ? 0 : y - r) + c0;
            uint8_t* dst = plane_row(image, y) + c0;
            for (int i = 0; i < n; ++i) {
                zeros[i] += enter[i] == 0;
                if (zeros[i] != 0)
                    dst[i] = 0;
                zeros[i] -= leave[i] == 0;
            }
        }
    }
}

} // namespace shrink_walk
} // namespace ks
