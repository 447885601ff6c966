#include "ks/image/color_models.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace ks {

namespace {

// Rounds half away from zero into the byte range; out-of-range and NaN inputs (from
// saturation or value outside 0..1) end at the nearest end instead of wrapping.
unsigned char round_to_byte(float value)
{
    if (!(value > 0.0f))
        return 0;
    if (value >= 255.0f)
        return 255;
    return static_cast<unsigned char>(std::lround(value));
}

} // namespace

namespace color_detail {

void hsv_float_to_rgb(float hue, float saturation, float value, unsigned char& red, unsigned char& green, unsigned char& blue)
{
    float c = value * 255.0f;
    if (!(saturation > 0.0f)) {
        // Truncated, not rounded: grey keeps the integer form's value for the same input.
        unsigned char grey = c > 0.0f ? (c >= 255.0f ? 255 : static_cast<unsigned char>(c)) : 0;
        red = green = blue = grey;
        return;
    }
    if (!std::isfinite(hue))
        hue = 0.0f;
    if (hue < 0.0f)
        hue = std::fmod(hue, 360.0f) + 360.0f;
    hue = std::fmod(hue, 360.0f);
    float f = std::fmod(hue, 60.0f);
    int sector = static_cast<int>(hue / 60.0f);
    float s = saturation * 255.0f;
    float k = (sector & 1) ? f : 60.0f - f;
    float p = ((255.0f - s) * c) / 255.0f;
    float t = ((255.0f - (s * k) / 60.0f) * c) / 255.0f;
    float r, g, b;
    switch (sector) {
    case 0: r = c; g = t; b = p; break;
    case 1: r = t; g = c; b = p; break;
    case 2: r = p; g = c; b = t; break;
    case 3: r = p; g = t; b = c; break;
    case 4: r = t; g = p; b = c; break;
    default: r = c; g = p; b = t; break;
    }
    red = round_to_byte(r);
    green = round_to_byte(g);
    blue = round_to_byte(b);
}

} // namespace color_detail

void rgb_to_hsv_float(unsigned char red, unsigned char green, unsigned char blue, float& hue, float& saturation, float& value)
{
    // Channels are divided in double precision and rounded once to single.
    float r = static_cast<float>(red / 255.0);
    float g = static_cast<float>(green / 255.0);
    float b = static_cast<float>(blue / 255.0);
    float k = 0.0f;
    if (b > g) {
        std::swap(g, b);
        k = -1.0f;
    }
    if (g > r) {
        std::swap(r, g);
        k = -1.0f / 3.0f - k;
    }
    float chroma = r - std::min(g, b);
    hue = std::fabs(k + (g - b) / (6.0f * chroma + 1e-20f)) * 360.0f;
    saturation = chroma / (r + 1e-20f);
    value = r;
}

void rgb_to_hsv(unsigned char red, unsigned char green, unsigned char blue, int& hue, int& saturation, int& value)
{
    float h, s, v;
    rgb_to_hsv_float(red, green, blue, h, s, v);
    hue = static_cast<int>(h);
    saturation = static_cast<int>(s * 100.0f);
    value = static_cast<int>(v * 100.0f);
}

} // namespace ks
