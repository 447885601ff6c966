#pragma once
#include <algorithm>
#include <cstdint>
#include <cstdlib>

// The colour-model round trip of the kernel in integers, shaped for speed; the results are
// those of ks::rgb_to_hcl and ks::hcl_to_rgb_8<int> for every input the kernel produces.
namespace development_colour {

// Hue in thousandths of a degree from 8-bit channels; spread = largest - smallest.
inline int hue(int red, int green, int blue, int spread, const uint16_t* fractions)
{
    if (spread == 0)
        return 0;
    auto fraction = [&](int x) {
        int f = fractions[spread * 256 + std::abs(x)];
        return x < 0 ? -f : f;
    };
    if (red >= green && red >= blue)
        return green > blue ? fraction(green - blue) : fraction(green - blue) + 360000;
    if (blue >= green)
        return fraction(red - green) + 240000;
    return fraction(blue - red) + 120000;
}

// A value of 0 ... 100000 to a byte: v * 256 / 100000, capped at 255.
inline int to_byte(int v)
{
    return std::min(v * 256 / 100000, 255);
}

inline void hcl_to_rgb(int hue, int chroma, int lightness, int& red, int& green, int& blue)
{
    lightness = std::clamp(lightness, 0, 100000);
    chroma = std::clamp(chroma, 0, 100000);
    int limit = 100000 - 2 * std::abs(lightness - 50000);
    if (chroma > limit)
        chroma = limit;
    int half = chroma / 2;
    int lo = lightness - half;
    int hi = lightness + half;
    hue %= 360000;
    if (hue < 0)
        hue += 360000;
    int sector = hue / 60000;
    uint32_t r = uint32_t(hue - sector * 60000);
    // lo >= 0 and hi <= 100000 after the chroma limit, so the 64-bit blend of the two ends
    // reduces to half * r / 30000, which fits in 32 unsigned bits.
    uint32_t product = uint32_t(half) * r;
    uint32_t quotient = product / 30000;
    int mid = (sector & 1) ? hi - int(quotient + (product != quotient * 30000 ? 1u : 0u)) : lo + int(quotient);
    int l8 = to_byte(lo), m8 = to_byte(mid), h8 = to_byte(hi);
    if (hue <= 60000) {
        red = h8; green = m8; blue = l8;
    } else if (hue <= 120000) {
        red = m8; green = h8; blue = l8;
    } else if (hue <= 180000) {
        red = l8; green = h8; blue = m8;
    } else if (hue <= 240000) {
        red = l8; green = m8; blue = h8;
    } else if (hue <= 300000) {
        red = m8; green = l8; blue = h8;
    } else {
        red = h8; green = l8; blue = m8;
    }
}

} // namespace development_colour
