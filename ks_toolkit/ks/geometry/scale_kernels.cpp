/*
 * Row-band kernels for nearest-neighbour, translated, bilinear-enlarging and area-averaging
 * resampling over raster views. Each public function covers an inclusive range of rows (columns
 * for reduce_columns), so callers can split one result across threads. Reduction runs in two
 * passes sharing reduce_line: reduce_rows shrinks each row into an intermediate of the result's
 * width, then reduce_columns shrinks each intermediate column into the result, stepping by the row
 * stride.
 */
#include "ks/geometry/scale_kernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ks::geometry {
namespace {

// The constant-size branch gives the common four-byte case a fixed-size copy.
inline void copy_pixel(uint8_t* to, const uint8_t* from, int bytes)
{
    if (bytes == 4)
        std::memcpy(to, from, 4);
    else
        std::memcpy(to, from, size_t(bytes));
}

// Converts with truncate_to_int and clamps to 0..last; values that do not convert go to last if
// positive, else 0, so NaN lands on 0.
inline int clamp_position(float position, int last)
{
    int i = 0;
    if (!truncate_to_int(position, i))
        return position > 0 ? last : 0;
    return std::clamp(i, 0, last);
}

// Nearest integer of a value that is never negative, halves away from zero (as std::round,
// without the call).
inline int round_half_up(float value)
{
    // Negative or unconvertible values give 0; 2.5 gives 3 and 2.49 gives 2.
    int i = 0;
    if (!truncate_to_int(value, i) || i < 0)
        return 0;
    return value - float(i) >= 0.5f ? i + 1 : i;
}

// Walks one line of n_from source pixels into n_to result pixels, each result pixel the
// average of the source span it covers, edge pixels weighted by the part inside.
void reduce_line(const uint8_t* from, int64_t from_step, int n_from, uint8_t* to, int64_t to_step, int n_to, int channels)
{
    const float to_scale = float(n_to) / float(n_from);
    const int last = n_from - 1;
    float sum[4] = {0, 0, 0, 0};
    auto add = [&](int j, float weight) {
        // Indices past the last pixel read the last pixel; sum holds at most four channels.
        const uint8_t* p = from + int64_t(std::min(j, last)) * from_step;
        for (int c = 0; c < channels; ++c)
            sum[c] += float(p[c]) * weight;
    };
    // Each result pixel covers n_from units, each source pixel n_to units.
    int64_t budget = n_from;
    int j = 0;
    // For 5 source pixels into 2: pixels 0 and 1 go in whole and half of pixel 2 as a part, and
    // 2.5 pixels times 0.4 give the average. The other half of pixel 2 then opens the second
    // result pixel, which adds pixels 3 and 4 whole.
    for (int k = 0; k < n_to; ++k) {
        while (budget >= n_to) {
            add(j, 1.0f);
            budget -= n_to;
            ++j;
        }
        if (budget > 0) {
            add(j, float(budget) / float(n_to));
            budget -= n_to;
        }
        uint8_t* out = to + int64_t(k) * to_step;
        for (int c = 0; c < channels; ++c)
            out[c] = uint8_t(std::min(round_half_up(sum[c] * to_scale), 255));
        std::fill(sum, sum + 4, 0.0f);
        if (budget != 0) {
            // The part of pixel j not used yet starts the next result pixel.
            add(j, float(-budget) / float(n_to));
            ++j;
        }
        budget += n_from;
    }
}

} // namespace

void scale_nearest_rows(const raster& source, const raster& result, int top, int bottom)
{
    // A 10-pixel source into 4 gives rx = 2.5, so column 3 reads source column 7.
    const float rx = float(source.width) / float(result.width);
    const float ry = float(source.height) / float(result.height);
    const int bpp = result.bytes_per_pixel;
    for (int y = top; y <= bottom; ++y) {
        const uint8_t* from = source.row(clamp_position(float(y) * ry, source.height - 1));
        uint8_t* to = result.row(y);
        for (int x = 0; x < result.width; ++x)
            copy_pixel(to + int64_t(x) * bpp, from + int64_t(clamp_position(float(x) * rx, source.width - 1)) * bpp, bpp);
    }
}

void scale_nearest_rounded_rows(const raster& source, const raster& result, int top, int bottom)
{
    const float rx = float(source.width) / float(result.width);
    const float ry = float(source.height) / float(result.height);
    auto position = [](int i, float ratio, int last) {
        int p = 0;
        // The float product is widened to double before adding 0.5, so with ratio 2.5 column 3
        // reads source column 8.
        double v = double(float(i) * ratio) + 0.5;
        if (!truncate_to_int(v, p))
            return v > 0 ? last : 0;
        return std::clamp(p, 0, last);
    };
    for (int y = top; y <= bottom; ++y) {
        const uint8_t* from = source.row(position(y, ry, source.height - 1));
        uint8_t* to = result.row(y);
        for (int x = 0; x < result.width; ++x)
            to[x] = from[position(x, rx, source.width - 1)];
    }
}

void scale_nearest_fixed_rows(const raster& source, const raster& result, int top, int bottom)
{
    // Ratios are in 1/1024 units; adding 1536 adds one and a half pixels before the floor. A
    // 10-pixel source into 4 gives kx = 2560: column 0 reads source column 1, column 3 reads (7680
    // + 1536) / 1024 = 9. Pixels are taken as four bytes.
    const int64_t kx = int64_t(source.width) * 1024 / result.width;
    const int64_t ky = int64_t(source.height) * 1024 / result.height;
    for (int y = top; y <= bottom; ++y) {
        const int64_t sy = std::min<int64_t>((y * ky + 1536) / 1024, source.height - 1);
        const uint8_t* from = source.row(int(sy));
        uint8_t* to = result.row(y);
        for (int x = 0; x < result.width; ++x) {
            const int64_t sx = std::min<int64_t>((x * kx + 1536) / 1024, source.width - 1);
            std::memcpy(to + int64_t(x) * 4, from + sx * 4, 4);
        }
    }
}

void scale_translate_rows(const raster& source, const raster& result, float scale, int dx, int dy, int top, int bottom)
{
    const int bpp = result.bytes_per_pixel;
    for (int y = top; y <= bottom; ++y) {
        int sy = 0;
        // Rows whose source row does not convert or lies outside the image are skipped, not
        // written.
        if (!truncate_to_int(float(y) * scale + float(dy), sy) || sy < 0 || sy >= source.height)
            continue;
        const uint8_t* from = source.row(sy);
        uint8_t* to = result.row(y);
        for (int x = 0; x < result.width; ++x) {
            int sx = 0;
            // Pixels outside the source are left as they are; both callers in scale_fast clear the
            // result beforehand.
            if (truncate_to_int(float(x) * scale + float(dx), sx) && sx >= 0 && sx < source.width)
                copy_pixel(to + int64_t(x) * bpp, from + int64_t(sx) * bpp, bpp);
        }
    }
}

void enlarge_rows_4(const raster& source, const raster& result, int top, int bottom)
{
    const float ratio_x = float(source.width) / float(result.width);
    const float ratio_y = float(source.height) / float(result.height);
    for (int y = top; y <= bottom; ++y) {
        const float fy = float(y) * ratio_y;
        const int y0 = std::min(clamp_position(fy, source.height - 1), source.height - 1);
        // Fractions in 1/256 steps: fy = 3.75 gives y0 = 3 and gy = 192. The last row and column
        // pair with themselves.
        const int gy = std::clamp(int((fy - float(y0)) * 256.0f), 0, 255);
        const int y1 = y0 < source.height - 1 ? y0 + 1 : y0;
        const uint8_t* row0 = source.row(y0);
        const uint8_t* row1 = source.row(y1);
        uint8_t* to = result.row(y);
        for (int x = 0; x < result.width; ++x) {
            const float fx = float(x) * ratio_x;
            const int x0 = clamp_position(fx, source.width - 1);
            const int gx = std::clamp(int((fx - float(x0)) * 256.0f), 0, 255);
            const int x1 = x0 < source.width - 1 ? x0 + 1 : x0;
            const uint8_t* tl = row0 + int64_t(x0) * 4;
            const uint8_t* tr = row0 + int64_t(x1) * 4;
            const uint8_t* bl = row1 + int64_t(x0) * 4;
            const uint8_t* br = row1 + int64_t(x1) * 4;
            uint8_t* out = to + int64_t(x) * 4;
            for (int c = 0; c < 4; ++c) {
                // The weights sum to 256, so each blend stays within 0..255 after the shift.
                const int left = (tl[c] * (256 - gy) + bl[c] * gy) >> 8;
                const int right = (tr[c] * (256 - gy) + br[c] * gy) >> 8;
                out[c] = uint8_t((left * (256 - gx) + right * gx) >> 8);
            }
        }
    }
}

void enlarge_rows_1(const raster& source, const raster& result, int top, int bottom)
{
    const float kx = float(double(source.width) * 1024.0 / double(result.width));
    const float ky = float(double(source.height) * 1024.0 / double(result.height));
    // Offsets in 1/1024 units are the whole enlargement ratio minus 480, so enlarging 10 pixels to
    // 40 gives -476.
    const int64_t ox = result.width / source.width - 480;
    const int64_t oy = result.height / source.height - 480;
    auto split = [](float position, int64_t offset, int last, int& i0, int& i1, int& weight) {
        int t = 0;
        if (!truncate_to_int(position, t))
            t = position > 0 ? 2147483647 : 0;
        // For 10 into 40, kx = 256 and column 5 gives t = 1280, u = 804, so i0 = 0 and weight 804
        // % 1024 / 4 = 201.
        const int64_t u = std::max<int64_t>(int64_t(t) + offset, 0);
        // Large offsets of strong enlargements would land past the last pixel: clamp.
        i0 = int(std::min<int64_t>(u / 1024, last));
        weight = int((u % 1024) / 4);
        i1 = i0 < last ? i0 + 1 : i0;
    };
    for (int y = top; y <= bottom; ++y) {
        int y0, y1, by;
        split(float(y) * ky, oy, source.height - 1, y0, y1, by);
        const uint8_t* row0 = source.row(y0);
        const uint8_t* row1 = source.row(y1);
        uint8_t* to = result.row(y);
        for (int x = 0; x < result.width; ++x) {
            int x0, x1, bx;
            split(float(x) * kx, ox, source.width - 1, x0, x1, bx);
            const int left = ((256 - by) * row0[x0] + by * row1[x0]) >> 8;
            const int right = ((256 - by) * row0[x1] + by * row1[x1]) >> 8;
            to[x] = uint8_t(((256 - bx) * left + bx * right) >> 8);
        }
    }
}

void reduce_rows(const raster& source, const raster& intermediate, int top, int bottom)
{
    const int bpp = source.bytes_per_pixel;
    // The clamp on y guards an intermediate taller than the source; scaled_bilinear makes them the
    // same height.
    for (int y = top; y <= bottom; ++y)
        reduce_line(source.row(std::min(y, source.height - 1)), bpp, source.width, intermediate.row(y), bpp, intermediate.width, bpp);
}

void reduce_columns(const raster& intermediate, const raster& result, int left, int right)
{
    const int bpp = intermediate.bytes_per_pixel;
    // Each column starts at at(x, 0) and steps one stride per pixel on both sides.
    for (int x = left; x <= right; ++x)
        reduce_line(intermediate.at(x, 0), intermediate.stride, intermediate.height, result.at(x, 0), result.stride, result.height, bpp);
}

} // namespace ks::geometry
