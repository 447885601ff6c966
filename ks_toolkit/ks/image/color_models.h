#pragma once
#include <cstdint>
#include <cstring>
#include <type_traits>

// Conversions between RGB and the hue-based models HSV and HCL.
//
// Units: HSV integer forms take hue in degrees (any sign) and saturation and value in
// percent; the float forms take saturation and value in 0..1. HCL takes hue in thousandths
// of a degree (360000 per turn, any sign) and chroma and luminance in 0..100000, luminance
// being the mean of the largest and the smallest channel.
//
// The HCL functions run once per pixel in the development pipeline, so they stay here as
// inline integer code: no table, no allocation, divisions truncating toward zero and every
// intermediate product in 64 bits. A vector kernel must reproduce them bit for bit.

namespace ks {

namespace color_detail {

// Brings a hue of any sign into 0..turn-1 (the same as adding whole turns until it is
// non-negative), without overflowing at the ends of the int range.
inline int wrap_hue(int hue, int turn)
{
    int wrapped = hue % turn;
    return wrapped < 0 ? wrapped + turn : wrapped;
}

inline int clamp_int(int value, int low, int high)
{
    return value < low ? low : (value > high ? high : value);
}

// Integer HSV to 8-bit red, green, blue. Saturation and value outside 0..100 are clamped
// so that no channel leaves the byte range.
inline void hsv_to_rgb(int hue, int saturation, int value, unsigned char& red, unsigned char& green, unsigned char& blue)
{
    saturation = clamp_int(saturation, 0, 100);
    value = clamp_int(value, 0, 100);
    int v = value * 255 / 100;
    if (saturation < 1) {
        red = green = blue = static_cast<unsigned char>(v);
        return;
    }
    hue = wrap_hue(hue, 360);
    int s = saturation * 255 / 100;
    int sector = hue / 60;
    int f = hue % 60;
    int k = (sector & 1) ? f : 60 - f;
    int p = (255 - s) * v / 255;
    int t = (255 - s * k / 60) * v / 255;
    int r, g, b;
    switch (sector) {
    case 0: r = v; g = t; b = p; break;
    case 1: r = t; g = v; b = p; break;
    case 2: r = p; g = v; b = t; break;
    case 3: r = p; g = t; b = v; break;
    case 4: r = t; g = p; b = v; break;
    default: r = v; g = p; b = t; break;
    }
    red = static_cast<unsigned char>(r);
    green = static_cast<unsigned char>(g);
    blue = static_cast<unsigned char>(b);
}

// Float HSV to 8-bit red, green, blue, single precision throughout.
void hsv_float_to_rgb(float hue, float saturation, float value, unsigned char& red, unsigned char& green, unsigned char& blue);

// Stores red, green, blue in the byte order of an 8-bit pixel: red, green, blue for three
// channels; blue, green, red and a zero fourth byte for four (the order of a 32-bit ARGB word).
template <typename P>
P to_pixel(unsigned char red, unsigned char green, unsigned char blue)
{
    static_assert(std::is_trivially_copyable<P>::value && (sizeof(P) == 3 || sizeof(P) == 4),
                  "a pixel of three or four bytes");
    unsigned char bytes[4];
    if (sizeof(P) == 3) {
        bytes[0] = red;
        bytes[1] = green;
        bytes[2] = blue;
    } else {
        bytes[0] = blue;
        bytes[1] = green;
        bytes[2] = red;
    }
    bytes[3] = 0;
    P pixel;
    std::memcpy(&pixel, bytes, sizeof(P));
    return pixel;
}

// The HCL-to-RGB core shared by the 8- and 16-bit forms; max_value is 255 or 65535.
template <typename T>
inline void hcl_to_rgb(int hue, int chroma, int luminance, bool adapt_luminance, int64_t max_value, T& red, T& green, T& blue)
{
    int64_t l = clamp_int(luminance, 0, 100000);
    int64_t c = clamp_int(chroma, 0, 100000);
    int64_t distance = l >= 50000 ? l - 50000 : 50000 - l;
    if (adapt_luminance && c + 2 * distance > 100000) {
        // Keep the chroma and move the luminance to the nearest one that allows it.
        l = l <= 50000 ? c / 2 : 100000 - c / 2;
        distance = l >= 50000 ? l - 50000 : 50000 - l;
    }
    if (c + 2 * distance > 100000)
        c = 100000 - 2 * distance;
    int64_t half = c / 2;
    int64_t lo = l - half;
    int64_t hi = l + half;

    int64_t h = wrap_hue(hue, 360000);
    int64_t sector = h / 60000;
    int64_t f = h % 60000;
    int64_t mid = (sector & 1) ? (hi * (60000 - f) + lo * f) / 60000 : (lo * (60000 - f) + hi * f) / 60000;

    int64_t scale = max_value + 1;
    int64_t hi_s = hi * scale / 100000;
    int64_t mid_s = mid * scale / 100000;
    int64_t lo_s = lo * scale / 100000;
    if (hi_s > max_value)
        hi_s = max_value;
    if (mid_s > max_value)
        mid_s = max_value;
    if (lo_s > max_value)
        lo_s = max_value;

    int64_t r, g, b;
    if (h <= 60000) {
        r = hi_s; g = mid_s; b = lo_s;
    } else if (h <= 120000) {
        r = mid_s; g = hi_s; b = lo_s;
    } else if (h <= 180000) {
        r = lo_s; g = hi_s; b = mid_s;
    } else if (h <= 240000) {
        r = lo_s; g = mid_s; b = hi_s;
    } else if (h <= 300000) {
        r = mid_s; g = lo_s; b = hi_s;
    } else {
        r = hi_s; g = lo_s; b = mid_s;
    }
    red = static_cast<T>(r);
    green = static_cast<T>(g);
    blue = static_cast<T>(b);
}

// The RGB-to-HCL core; full is 255 or 65535.
inline void rgb_to_hcl(int64_t r, int64_t g, int64_t b, int64_t full, int& hue, int& chroma, int& luminance)
{
    int64_t largest, smallest, h_numerator, h_offset;
    if (b > r) {
        if (b < g) {
            largest = g; smallest = r; h_numerator = b - r; h_offset = 120000;
        } else {
            largest = b; smallest = r < g ? r : g; h_numerator = r - g; h_offset = 240000;
        }
    } else if (r < g) {
        largest = g; smallest = b; h_numerator = b - r; h_offset = 120000;
    } else if (g > b) {
        largest = r; smallest = b; h_numerator = g - b; h_offset = 0;
    } else {
        largest = r; smallest = g; h_numerator = g - b; h_offset = 360000;
    }
    int64_t c = largest - smallest;
    int64_t s = largest + smallest;
    hue = c == 0 ? 0 : static_cast<int>(h_numerator * 60000 / c + h_offset);
    chroma = static_cast<int>(c * 100000 / full);
    luminance = static_cast<int>(s * 100000 / (2 * full));
}

} // namespace color_detail

// HSV (hue in degrees, saturation and value in percent) as a pixel of 8-bit channels
// (ks::pixel<3, unsigned char> or ks::pixel<4, unsigned char>).
template <typename P>
P pixel_hsv(int hue, int saturation, int value)
{
    unsigned char r, g, b;
    color_detail::hsv_to_rgb(hue, saturation, value, r, g, b);
    return color_detail::to_pixel<P>(r, g, b);
}

// HSV (hue in degrees, saturation and value in 0..1) as a pixel of 8-bit channels.
template <typename P>
P pixel_hsv_float(float hue, float saturation, float value)
{
    unsigned char r, g, b;
    color_detail::hsv_float_to_rgb(hue, saturation, value, r, g, b);
    return color_detail::to_pixel<P>(r, g, b);
}

// HCL to 8-bit channels (T = int or unsigned char). A chroma that the luminance does not
// allow is cut to the largest one it allows.
template <typename T>
inline void hcl_to_rgb_8(int hue, int chroma, int luminance, T& red, T& green, T& blue)
{
    color_detail::hcl_to_rgb(hue, chroma, luminance, false, 255, red, green, blue);
}

// HCL to 16-bit channels (T = unsigned short, int, or float holding the same whole numbers).
template <typename T>
inline void hcl_to_rgb_16(int hue, int chroma, int luminance, T& red, T& green, T& blue)
{
    color_detail::hcl_to_rgb(hue, chroma, luminance, false, 65535, red, green, blue);
}

// As hcl_to_rgb_16, but a chroma the luminance does not allow moves the luminance instead.
template <typename T>
inline void hcl_to_rgb_16_adapt_luminance(int hue, int chroma, int luminance, T& red, T& green, T& blue)
{
    color_detail::hcl_to_rgb(hue, chroma, luminance, true, 65535, red, green, blue);
}

// 8-bit RGB to HCL. A pure red (green equal to blue) gets the hue 360000, not 0;
// hcl_to_rgb_8 and hcl_to_rgb_16 treat both alike.
inline void rgb_to_hcl(unsigned char red, unsigned char green, unsigned char blue, int& hue, int& chroma, int& luminance)
{
    color_detail::rgb_to_hcl(red, green, blue, 255, hue, chroma, luminance);
}

// 16-bit RGB to HCL; hues come out in 0..359999.
inline void rgb_to_hcl(unsigned short red, unsigned short green, unsigned short blue, int& hue, int& chroma, int& luminance)
{
    color_detail::rgb_to_hcl(red, green, blue, 65535, hue, chroma, luminance);
    if (hue >= 360000)
        hue = 0;
}

// RGB to HSV: hue in whole degrees, saturation and value in whole percent (truncated).
void rgb_to_hsv(unsigned char red, unsigned char green, unsigned char blue, int& hue, int& saturation, int& value);

// RGB to HSV in single precision: hue in [0, 360], saturation and value in 0..1.
void rgb_to_hsv_float(unsigned char red, unsigned char green, unsigned char blue, float& hue, float& saturation, float& value);

} // namespace ks
