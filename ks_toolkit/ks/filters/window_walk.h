#pragma once
#include <cstddef>
#include <cstdint>

#include "ks/filters/byte_plane.h"

// Scalar building blocks shared by the SSE4.1 and AVX2 pass files. Everything here has
// internal linkage on purpose: a copy compiled with -mavx2 must never be the one the linker
// keeps for code that runs on a processor without AVX2.
namespace ks {
namespace window_walk {

static inline int clamp_position(int p, int last)
{
    return p < 0 ? 0 : (p > last ? last : p);
}

// Sum of the samples at positions first .. first + count - 1 of a line of `length` samples
// `step` bytes apart, each position clamped to the line. Costs min(count, length) reads, so
// the start of a window does not grow with the radius.
static inline int32_t clamped_sum(const uint8_t* line, std::ptrdiff_t step, int length, int first, int count)
{
    int last = length - 1;
    int lo = first;
    int hi = first + count - 1;
    int32_t sum = 0;
    if (lo < 0) {
        int outside = (hi < 0 ? hi : -1) - lo + 1;
        sum += outside * line[0];
        lo = 0;
    }
    if (hi > last) {
        int outside = hi - (lo > last ? lo : last + 1) + 1;
        sum += outside * line[std::ptrdiff_t(last) * step];
        hi = last;
    }
    for (int p = lo; p <= hi; ++p)
        sum += line[std::ptrdiff_t(p) * step];
    return sum;
}

// Number of zero samples at the same clamped positions (shrinking counts zeros, not values).
static inline int32_t clamped_zero_count(const uint8_t* line, std::ptrdiff_t step, int length, int first, int count)
{
    int last = length - 1;
    int lo = first;
    int hi = first + count - 1;
    int32_t zeros = 0;
    if (lo < 0) {
        int outside = (hi < 0 ? hi : -1) - lo + 1;
        zeros += line[0] == 0 ? outside : 0;
        lo = 0;
    }
    if (hi > last) {
        int outside = hi - (lo > last ? lo : last + 1) + 1;
        zeros += line[std::ptrdiff_t(last) * step] == 0 ? outside : 0;
        hi = last;
    }
    for (int p = lo; p <= hi; ++p)
        zeros += line[std::ptrdiff_t(p) * step] == 0;
    return zeros;
}

static inline uint8_t clamp_byte(int v)
{
    return uint8_t(v < 0 ? 0 : (v > 255 ? 255 : v));
}

// Rule T: the single-precision mean, truncated.
static inline uint8_t rule_truncating(int32_t sum, float reciprocal)
{
    return clamp_byte(int(float(sum) * reciprocal));
}

// Rule I: the integer mean, rounded down (sums are never negative).
static inline uint8_t rule_integer(int32_t sum, int32_t window)
{
    return uint8_t(sum / window);
}

// Calls step(p, entering, leaving) for every position p of a line in order, with the
// positions p + r and p - r clamped to the line; the clamps are only tested near the ends.
template <class Step>
static inline void for_each_window(int length, int r, Step step)
{
    int last = length - 1;
    int head = r < length ? r : length;
    for (int p = 0; p < head; ++p)
        step(p, p + r > last ? last : p + r, 0);
    for (int p = r; p < length - r; ++p)
        step(p, p + r, p - r);
    for (int p = (r > length - r ? r : length - r); p < length; ++p)
        step(p, last, p - r);
}

// Walks one line of one channel with a running window of 2r + 1 samples and writes
// rule(window sum) for each position; the line is read and written through separate steps.
template <class Rule>
static inline void walk_line(const uint8_t* in, std::ptrdiff_t in_step, uint8_t* out, std::ptrdiff_t out_step,
                             int length, int r, Rule rule)
{
    int32_t sum = clamped_sum(in, in_step, length, -r, 2 * r);
    for_each_window(length, r, [&](int p, int enter, int leave) {
        sum += in[std::ptrdiff_t(enter) * in_step];
        out[std::ptrdiff_t(p) * out_step] = rule(sum);
        sum -= in[std::ptrdiff_t(leave) * in_step];
    });
}

// Widest run of byte columns after a vector block: fewer than 32 pixels of 4 bytes.
constexpr int max_tail_bytes = 128;

// Columns after a vector block: all of them row by row so that each row's bytes are read
// once; every byte column keeps its own sum and its scalar rule. At most max_tail_bytes.
template <class Rule>
static inline void walk_columns(const byte_plane& in, const byte_plane& out, int first_byte, int bytes, int r, Rule rule)
{
    int32_t sums[max_tail_bytes];
    int h = in.height;
    int last = h - 1;
    for (int b = 0; b < bytes; ++b)
        sums[b] = clamped_sum(in.data + first_byte + b, in.stride, h, -r, 2 * r);
    for (int y = 0; y < h; ++y) {
        const uint8_t* enter = plane_row(in, y + r > last ? last : y + r) + first_byte;
        const uint8_t* leave = plane_row(in, y - r < 0 ? 0 : y - r) + first_byte;
        uint8_t* dst = plane_row(out, y) + first_byte;
        for (int b = 0; b < bytes; ++b) {
            sums[b] += enter[b];
            dst[b] = rule(sums[b]);
            sums[b] -= leave[b];
        }
    }
}

} // namespace window_walk
} // namespace ks
