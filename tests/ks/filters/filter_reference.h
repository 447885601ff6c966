#pragma once
// An independent model of the separable filters for the tests: windows summed by brute force,
// the three rounding rules, and which pixels each kernel family computes in vector lanes.
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace filter_reference {

enum class family { sse2, avx2 };
enum class rule { rounding, truncating, integer };

inline const char* name(family f) { return f == family::sse2 ? "sse2" : "avx2"; }

inline int clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

inline int window_sum(const std::vector<int>& line, int p, int r)
{
    int s = 0;
    for (int k = -r; k <= r; ++k)
        s += line[clamp(p + k, 0, int(line.size()) - 1)];
    return s;
}

inline int apply(rule how, int s, int r)
{
    float c = 1.0f / float(2 * r + 1);
    float product = float(s) * c;
    switch (how) {
    case rule::rounding: return clamp(int(std::nearbyint(product)), 0, 255);
    case rule::truncating: return clamp(int(product), 0, 255);
    case rule::integer: return s / (2 * r + 1);
    }
    return -1;
}

// Bands as the band runner cuts a length: n - 1 bands of floor(length / n), the last the rest.
struct band { int first, last; };
inline std::vector<band> cut(int length, int n)
{
    std::vector<band> bands;
    int each = length / n;
    for (int i = 0; i < n; ++i) {
        int first = i * each;
        int last = i == n - 1 ? length - 1 : first + each - 1;
        bands.push_back({first, last});
    }
    return bands;
}

inline int floor_div(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// Width of the leading vector block of a column band of n columns.
inline int column_block(family f, int n)
{
    int group = f == family::sse2 ? 16 : 32;
    return n >= group ? group * (n / group) : 0;
}

// Whether row y of the band [y1, y2] lies in an 8-row group, given the last allowed group start.
inline bool in_row_group(int y, int y1, int bound)
{
    for (int g = y1; g <= bound; g += 8)
        if (y >= g && y < g + 8)
            return true;
    return false;
}

// Box blur: row group bound of the one-byte AVX2 row pass.
inline int box_row_bound(int y2) { return 8 * floor_div(y2 - 7, 8); }
// Transparent-neighbourhood blur: row group bound of the four-byte AVX2 row pass.
inline int transparent_row_bound(int y2) { return 8 * floor_div(y2, 8) - 8; }

// A w × h image of `bpp` bytes per pixel, rows back to back.
struct image {
    int width = 0, height = 0, bpp = 1;
    std::vector<uint8_t> bytes;
    image() = default;
    image(int w, int h, int b) : width(w), height(h), bpp(b), bytes(size_t(w) * h * b) {}
    uint8_t& at(int x, int y, int c) { return bytes[(size_t(y) * width + x) * bpp + c]; }
    uint8_t at(int x, int y, int c) const { return bytes[(size_t(y) * width + x) * bpp + c]; }
};

inline image random_image(int w, int h, int bpp, unsigned seed)
{
    std::mt19937 gen(seed);
    image img(w, h, bpp);
    // Mostly smooth values with some flat runs, so sums land near rounding boundaries too.
    std::uniform_int_distribution<int> value(0, 255), pick(0, 3);
    for (auto& b : img.bytes)
        b = uint8_t(pick(gen) == 0 ? 255 : value(gen));
    return img;
}

// Rule of the box blur for each pass, by kernel family and pixel size.
inline rule box_row_rule(family f, int bpp, int y, int y1, int y2)
{
    if (bpp == 4)
        return rule::rounding;
    if (f == family::avx2 && in_row_group(y, y1, box_row_bound(y2)))
        return rule::rounding;
    return rule::truncating;
}

inline rule box_column_rule(family f, int bpp, int x, int x1, int x2)
{
    if (x - x1 < column_block(f, x2 - x1 + 1))
        return rule::rounding;
    return bpp == 4 ? rule::integer : rule::truncating;
}

// The whole box blur (both passes) as the kernels must compute it with `bands` bands.
inline image box_blur(const image& src, int r, family f, int bands, bool rows = true, bool columns = true)
{
    image temp = src;
    if (rows) {
        for (band b : cut(src.height, bands))
            for (int y = b.first; y <= b.last; ++y)
                for (int c = 0; c < src.bpp; ++c) {
                    std::vector<int> line(src.width);
                    for (int x = 0; x < src.width; ++x)
                        line[x] = src.at(x, y, c);
                    rule how = box_row_rule(f, src.bpp, y, b.first, b.last);
                    for (int x = 0; x < src.width; ++x)
                        temp.at(x, y, c) = uint8_t(apply(how, window_sum(line, x, r), r));
                }
    }
    image out = temp;
    if (columns) {
        for (band b : cut(src.width, bands))
            for (int x = b.first; x <= b.last; ++x)
                for (int c = 0; c < src.bpp; ++c) {
                    std::vector<int> line(src.height);
                    for (int y = 0; y < src.height; ++y)
                        line[y] = temp.at(x, y, c);
                    rule how = box_column_rule(f, src.bpp, x, b.first, b.last);
                    for (int y = 0; y < src.height; ++y)
                        out.at(x, y, c) = uint8_t(apply(how, window_sum(line, y, r), r));
                }
    }
    return out;
}

} // namespace filter_reference
