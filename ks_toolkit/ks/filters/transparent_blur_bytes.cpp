// One-byte transparent-neighbourhood blur passes: scalar, the same for both kernel families.
#include "ks/filters/transparent_blur_passes.h"
#include "ks/filters/window_walk.h"

namespace ks {

using namespace window_walk;

void blur_transparent_rows_bpp1(const byte_plane& in, const byte_plane& out, int y1, int y2, int r)
{
    int w = in.width;
    if (w <= 0)
        return;
    // k1 equals 1 / (2r + 1), so the result is the truncated window mean. For example, r = 1 with
    // values 0, 255, 255 gives 510 / 3 = 170.
    float k1 = 255.0f / float(255 * (2 * r + 1));
    for (int y = y1; y <= y2; ++y) {
        const uint8_t* src = plane_row(in, y);
        uint8_t* dst = plane_row(out, y);
        // The sum before the first step covers positions -r .. r - 1, clamped to the row.
        int32_t sum = clamped_sum(src, 1, w, -r, 2 * r);
        for_each_window(w, r, [&](int x, int enter, int leave) {
            sum += src[enter];
            dst[x] = src[x] == 0 ? 0 : clamp_byte(int(float(sum) * k1));
            sum -= src[leave];
        });
    }
}

void blur_transparent_columns_bpp1(const byte_plane& in, const byte_plane& out, int x1, int x2, int r)
{
    int h = in.height;
    if (h <= 0 || x2 < x1)
        return;
    int32_t f = 255 * (2 * r + 1);
    float half = 0.5f * float(f);
    // Here half keeps the unrounded F / 2, unlike G in the four-byte rule. With r = 1, F = 765 and
    // half = 382.5, so a sum of 510 gives 127.5 × 255 / 382.5 = 85.
    float kh = 255.0f / (float(f) - half);
    int last = h - 1;
    // Columns in chunks, each walked row by row so that every row is read in one run.
    constexpr int chunk = 4096;
    // 4096 sums live on the stack. Wider bands are walked in several chunks, and each chunk reads
    // the full height again.
    int32_t sums[chunk];
    for (int c0 = x1; c0 <= x2; c0 += chunk) {
        int n = x2 - c0 + 1 < chunk ? x2 - c0 + 1 : chunk;
        for (int i = 0; i < n; ++i)
            sums[i] = clamped_sum(in.data + c0 + i, in.stride, h, -r, 2 * r);
        for (int y = 0; y < h; ++y) {
            const uint8_t* enter = plane_row(in, y + r > last ? last : y + r) + c0;
            const uint8_t* leave = plane_row(in, y - r < 0 ? 0 : y - r) + c0;
            const uint8_t* src = plane_row(in, y) + c0;
            uint8_t* dst = plane_row(out, y) + c0;
            for (int i = 0; i < n; ++i) {
                sums[i] += enter[i];
                dst[i] = src[i] == 0 ? 0 : clamp_byte(int((float(sums[i]) - half) * kh));
                sums[i] -= leave[i];
            }
        }
    }
}

} // namespace ks
