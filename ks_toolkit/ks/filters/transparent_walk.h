#pragma once
// Scalar paths of the transparent-neighbourhood blur, shared by the SSE4.1 and AVX2 files.
// Internal linkage on purpose (see window_walk.h).
#include "ks/filters/window_walk.h"

#include <cstring>

namespace ks {
namespace transparent_walk {

using namespace window_walk;

// The constants of the four-byte value rule for radius r.
struct alpha_rule {
    int32_t g;
    float k;
};

static inline alpha_rule make_alpha_rule(int r)
{
    int32_t f = 255 * (2 * r + 1);
    int32_t g = int32_t(0.5f * float(f));
    return {g, 255.0f / float(f - g)};
}

static inline uint8_t alpha_truncating(int32_t sum, alpha_rule rule)
{
    return clamp_byte(int(float(sum - rule.g) * rule.k));
}

static inline void write_pixel(uint8_t* dst, const uint8_t* src, uint8_t alpha)
{
    std::memcpy(dst, src, 3);
    dst[3] = alpha;
}

// Four-byte row pass of one row on the scalar path.
static inline void row_bpp4(const uint8_t* src, uint8_t* dst, int w, int r, alpha_rule rule)
{
    int32_t sum = clamped_sum(src + 3, 4, w, -r, 2 * r);
    for_each_window(w, r, [&](int x, int enter, int leave) {
        sum += src[4 * enter + 3];
        uint8_t own = src[4 * x + 3];
        write_pixel(dst + 4 * x, src + 4 * x, own == 0 ? 0 : alpha_truncating(sum, rule));
        sum -= src[4 * leave + 3];
    });
}

// Four-byte column pass on the scalar path for `count` adjacent columns from `first`, row by
// row; each column keeps its own sum.
static inline void columns_bpp4(const byte_plane& in, const byte_plane& out, int first, int count, int r, alpha_rule rule)
{
    constexpr int chunk = 64;
    int32_t sums[chunk];
    int h = in.height;
    int last = h - 1;
    for (int c0 = 0; c0 < count; c0 += chunk) {
        int n = count - c0 < chunk ? count - c0 : chunk;
        int byte0 = 4 * (first + c0);
        for (int i = 0; i < n; ++i)
            sums[i] = clamped_sum(in.data + byte0 + 4 * i + 3, in.stride, h, -r, 2 * r);
        for (int y = 0; y < h; ++y) {
            const uint8_t* enter = plane_row(in, y + r > last ? last : y + r) + byte0;
            const uint8_t* leave = plane_row(in, y - r < 0 ? 0 : y - r) + byte0;
            const uint8_t* src = plane_row(in, y) + byte0;
            uint8_t* dst = plane_row(out, y) + byte0;
            for (int i = 0; i < n; ++i) {
                sums[i] += enter[4 * i + 3];
                uint8_t own = src[4 * i + 3];
                write_pixel(dst + 4 * i, src + 4 * i, own == 0 ? 0 : alpha_truncating(sums[i], rule));
                sums[i] -= leave[4 * i + 3];
            }
        }
    }
}

} // namespace transparent_walk
} // namespace ks
