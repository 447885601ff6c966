#pragma once
// Single-pixel steps of the free rotation, shared by the SSE4.1 and the AVX2 kernels. Everything
// here has internal linkage, so each kernel file keeps its own copy built for its own target.
#include "ks/geometry/rotate_kernels.h"

#include <smmintrin.h>

#include <cstring>

namespace ks::rotation {
namespace {

// Conversions through the vector unit: the current rounding mode (nearest, ties to even) and
// INT_MIN for values out of range or not a number, never undefined behaviour.
inline int round_to_even(float v) { return _mm_cvtss_si32(_mm_set_ss(v)); }
inline int truncate_to_int(float v) { return _mm_cvttss_si32(_mm_set_ss(v)); }
inline float floor_of(float v) { return _mm_cvtss_f32(_mm_floor_ss(_mm_setzero_ps(), _mm_set_ss(v))); }
inline int clamp_int(int v, int low, int high) { return v < low ? low : (v > high ? high : v); }

// Nearest integer, ties away from zero, for the one-channel values (never negative).
inline int round_half_away(float v)
{
    int t = truncate_to_int(v);
    return t + ((v - float(t)) >= 0.5f ? 1 : 0);
}

// Round half up of a single-precision product widened to double, as the three-channel rule wants.
inline int round_half_up(float product)
{
    return clamp_int(_mm_cvttsd_si32(_mm_set_sd(double(product) + 0.5)), 0, 255);
}

struct row_setup {
    float cx, cy, ys, yc;
};

inline row_setup setup_row(const kernel_arguments& a, int y)
{
    row_setup r;
    r.cx = float(a.width) * 0.5f;
    r.cy = float(a.height) * 0.5f;
    float dy = float(y) - r.cy;
    r.ys = dy * a.sine;
    r.yc = dy * a.cosine;
    return r;
}

inline const uint8_t* source_pixel(const kernel_arguments& a, int x, int y)
{
    return a.source + int64_t(y) * a.source_stride + int64_t(x) * a.channels;
}

// The four neighbours of (sx, sy), clamped to the image, and the fractions towards the second ones.
struct bilinear_cell {
    int x0, y0, x1, y1;
    float fx, fy;
};

inline bilinear_cell cell_at(const kernel_arguments& a, float sx, float sy)
{
    const int last_x = a.width - 1;
    const int last_y = a.height - 1;
    const float x0f = floor_of(sx);
    const float y0f = floor_of(sy);
    const int x0 = round_to_even(x0f);
    const int y0 = round_to_even(y0f);
    // x0 + 1 cannot overflow: out-of-range conversions give INT_MIN.
    return {clamp_int(x0, 0, last_x), clamp_int(y0, 0, last_y), clamp_int(x0 + 1, 0, last_x),
            clamp_int(y0 + 1, 0, last_y), sx - x0f, sy - y0f};
}

// A four-byte pixel as blue, green, red, alpha bytes: as it stands, or the high bytes of the
// red, green, blue, alpha words of a wide pixel.
template <bool Wide>
inline uint32_t narrow_pixel(const uint8_t* p)
{
    if constexpr (Wide) {
        uint64_t w;
        std::memcpy(&w, p, 8);
        return uint32_t((w >> 40) & 0xff) | uint32_t((w >> 24) & 0xff) << 8 | uint32_t((w >> 8) & 0xff) << 16
            | uint32_t(w >> 56) << 24;
    } else {
        uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    }
}

// The four-channel bilinear sample, reading narrow or wide source pixels.
template <bool Wide>
inline void bilinear_four_at(const kernel_arguments& a, float sx, float sy, uint8_t* out)
{
    const int pixel_bytes = Wide ? 8 : 4;
    const bilinear_cell c = cell_at(a, sx, sy);
    auto at = [&a, pixel_bytes](int x, int y) { return narrow_pixel<Wide>(a.source + int64_t(y) * a.source_stride + int64_t(x) * pixel_bytes); };
    const float wy = 1.0f - c.fy;
    const float wx = 1.0f - c.fx;
    auto channels_of = [](uint32_t w) { return _mm_cvtepi32_ps(_mm_cvtepu8_epi32(_mm_cvtsi32_si128(int(w)))); };
    __m128 vwy = _mm_set1_ps(wy), vfy = _mm_set1_ps(c.fy), vwx = _mm_set1_ps(wx), vfx = _mm_set1_ps(c.fx);
    __m128 col0 = _mm_add_ps(_mm_mul_ps(vwy, channels_of(at(c.x0, c.y0))), _mm_mul_ps(vfy, channels_of(at(c.x0, c.y1))));
    __m128 col1 = _mm_add_ps(_mm_mul_ps(vwy, channels_of(at(c.x1, c.y0))), _mm_mul_ps(vfy, channels_of(at(c.x1, c.y1))));
    __m128 v = _mm_add_ps(_mm_mul_ps(vwx, col0), _mm_mul_ps(vfx, col1));
    __m128i i = _mm_cvtps_epi32(v);
    i = _mm_packus_epi16(_mm_packus_epi32(i, i), i);
    uint32_t packed = uint32_t(_mm_cvtsi128_si32(i));
    std::memcpy(out, &packed, 4);
}

// Samples the source at (sx, sy) into out.
inline void sample_at(const kernel_arguments& a, float sx, float sy, uint8_t* out)
{
    if (!a.bilinear) {
        int i = clamp_int(round_to_even(sx), 0, a.width - 1);
        int j = clamp_int(round_to_even(sy), 0, a.height - 1);
        std::memcpy(out, source_pixel(a, i, j), size_t(a.channels));
        return;
    }
    if (a.channels == 4) {
        bilinear_four_at<false>(a, sx, sy, out);
        return;
    }
    const bilinear_cell cell = cell_at(a, sx, sy);
    const uint8_t* p00 = source_pixel(a, cell.x0, cell.y0);
    const uint8_t* p01 = source_pixel(a, cell.x0, cell.y1);
    const uint8_t* p10 = source_pixel(a, cell.x1, cell.y0);
    const uint8_t* p11 = source_pixel(a, cell.x1, cell.y1);
    const float fx = cell.fx, fy = cell.fy;
    const float wy = 1.0f - fy;
    const float wx = 1.0f - fx;
    if (a.channels == 1) {
        float col0 = wy * float(*p00) + fy * float(*p01);
        float col1 = wy * float(*p10) + fy * float(*p11);
        float v = wx * col0 + fx * col1;
        *out = uint8_t(clamp_int(round_half_away(v), 0, 255));
    } else {
        for (int c = 0; c < a.channels; ++c) {
            int col0 = round_half_up(wy * float(p00[c])) + round_half_up(fy * float(p01[c]));
            int col1 = round_half_up(wy * float(p10[c])) + round_half_up(fy * float(p11[c]));
            col0 = col0 > 255 ? 255 : col0;
            col1 = col1 > 255 ? 255 : col1;
            int v = round_half_up(wx * float(col0)) + round_half_up(fx * float(col1));
            out[c] = uint8_t(v > 255 ? 255 : v);
        }
    }
}

// Result pixel x of the row, four channels, bilinear, narrow or wide source.
template <bool Wide>
inline void bilinear_four_pixel(const kernel_arguments& a, const row_setup& r, int x, uint8_t* out)
{
    float dx = float(x) - r.cx;
    float sx = r.cx + (r.ys + dx * a.cosine);
    float sy = r.cy + (r.yc - dx * a.sine);
    bilinear_four_at<Wide>(a, sx, sy, out);
}

// Computes result pixel x of the row and writes it to out.
inline void rotate_one_pixel(const kernel_arguments& a, const row_setup& r, int x, uint8_t* out)
{
    float dx = float(x) - r.cx;
    float sx = r.cx + (r.ys + dx * a.cosine);
    float sy = r.cy + (r.yc - dx * a.sine);
    sample_at(a, sx, sy, out);
}

} // namespace
} // namespace ks::rotation
