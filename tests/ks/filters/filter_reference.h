#pragma once
// An independent model of the separable filters for the tests: windows summed by brute force,
// the three rounding rules, and which pixels each kernel family computes in vector lanes.
#include <algorithm>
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

// Bands of whole groups of `group` lines: the band runner's cut of the group count, in lines.
inline std::vector<band> cut_groups(int length, int n, int group)
{
    std::vector<band> bands;
    for (band b : cut((length + group - 1) / group, n))
        bands.push_back({b.first * group, std::min(length, (b.last + 1) * group) - 1});
    return bands;
}

// The groups in which the box blur member cuts its bands (rows, columns).
constexpr int box_row_group = 8;
constexpr int box_column_group = 32;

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

// The whole box blur (both passes) as the kernels must compute it with `bands` bands of whole
// groups of rows and columns.
inline image box_blur(const image& src, int r, family f, int bands, bool rows = true, bool columns = true, int row_group = 1,
                      int column_group = 1)
{
    image temp = src;
    if (rows) {
        for (band b : cut_groups(src.height, bands, row_group))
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
        for (band b : cut_groups(src.width, bands, column_group))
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

// Transparent-neighbourhood blur, four-byte form: the alpha of a non-transparent pixel from
// its window, rounded in lanes and truncated elsewhere; colour bytes carried through.
inline int alpha_value(int s, int r, bool lane)
{
    int f = 255 * (2 * r + 1);
    int g = int(0.5f * float(f));
    float k = 255.0f / float(f - g);
    float product = float(s - g) * k;
    return clamp(lane ? int(std::nearbyint(product)) : int(product), 0, 255);
}

inline image transparent_blur_bpp4(const image& src, int r, family f, int bands)
{
    image temp = src;
    for (band b : cut(src.height, bands))
        for (int y = b.first; y <= b.last; ++y) {
            std::vector<int> line(src.width);
            for (int x = 0; x < src.width; ++x)
                line[x] = src.at(x, y, 3);
            bool lane = f == family::avx2 && in_row_group(y, b.first, transparent_row_bound(b.last));
            for (int x = 0; x < src.width; ++x)
                temp.at(x, y, 3) = uint8_t(line[x] == 0 ? 0 : alpha_value(window_sum(line, x, r), r, lane));
        }
    image out = temp;
    for (band b : cut(src.width, bands))
        for (int x = b.first; x <= b.last; ++x) {
            std::vector<int> line(src.height);
            for (int y = 0; y < src.height; ++y)
                line[y] = temp.at(x, y, 3);
            bool lane = x - b.first < column_block(f, b.last - b.first + 1);
            for (int y = 0; y < src.height; ++y)
                out.at(x, y, 3) = uint8_t(line[y] == 0 ? 0 : alpha_value(window_sum(line, y, r), r, lane));
        }
    return out;
}

// One-byte form: the window mean in rows, the half-point rule in columns, both truncated.
inline image transparent_blur_bpp1(const image& src, int r)
{
    int f = 255 * (2 * r + 1);
    float k1 = 255.0f / float(f);
    float gh = 0.5f * float(f);
    float kh = 255.0f / (float(f) - gh);
    image temp = src;
    for (int y = 0; y < src.height; ++y) {
        std::vector<int> line(src.width);
        for (int x = 0; x < src.width; ++x)
            line[x] = src.at(x, y, 0);
        for (int x = 0; x < src.width; ++x)
            temp.at(x, y, 0) = uint8_t(line[x] == 0 ? 0 : clamp(int(float(window_sum(line, x, r)) * k1), 0, 255));
    }
    image out = temp;
    for (int x = 0; x < src.width; ++x) {
        std::vector<int> line(src.height);
        for (int y = 0; y < src.height; ++y)
            line[y] = temp.at(x, y, 0);
        for (int y = 0; y < src.height; ++y)
            out.at(x, y, 0) = uint8_t(line[y] == 0 ? 0 : clamp(int((float(window_sum(line, y, r)) - gh) * kh), 0, 255));
    }
    return out;
}

// Square erosion of the non-zero area, by brute force.
inline image shrink(const image& src, int r)
{
    image out = src;
    for (int y = 0; y < src.height; ++y)
        for (int x = 0; x < src.width; ++x) {
            bool zero = false;
            for (int yy = std::max(0, y - r); yy <= std::min(src.height - 1, y + r) && !zero; ++yy)
                for (int xx = std::max(0, x - r); xx <= std::min(src.width - 1, x + r) && !zero; ++xx)
                    zero = src.at(xx, yy, 0) == 0;
            if (zero)
                out.at(x, y, 0) = 0;
        }
    return out;
}

// Random alpha with transparent holes and opaque areas, so every rule branch is reached.
inline image random_transparency(int w, int h, int bpp, unsigned seed)
{
    std::mt19937 gen(seed);
    image img = random_image(w, h, bpp, seed);
    std::uniform_int_distribution<int> pick(0, 9);
    int channel = bpp - 1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int p = pick(gen);
            // Blobs: transparent in a diagonal band, opaque elsewhere, with random speckles.
            bool hole = ((x + 2 * y) / 7) % 3 == 0;
            img.at(x, y, channel) = uint8_t(hole ? (p == 0 ? 200 : 0) : (p < 7 ? 255 : (p == 7 ? 0 : img.at(x, y, channel))));
        }
    return img;
}

} // namespace filter_reference
