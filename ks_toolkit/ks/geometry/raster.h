#pragma once
#include <cmath>
#include <cstdint>

namespace ks::geometry {

// Rows of pixels as the geometry code addresses them: pixel (0, 0), the distance between row
// starts and the bytes of one pixel. It owns nothing; the image it was taken from does.
struct raster {
    uint8_t* data = nullptr;
    int width = 0;
    int height = 0;
    int64_t stride = 0;
    int bytes_per_pixel = 0;

    uint8_t* row(int y) const { return data + int64_t(y) * stride; }
    uint8_t* at(int x, int y) const { return row(y) + int64_t(x) * bytes_per_pixel; }
    bool empty() const { return data == nullptr || width <= 0 || height <= 0; }
};

// Float to int truncated toward zero, false when the value is not a number or out of range
// (a plain cast would be undefined there).
inline bool truncate_to_int(float value, int& out)
{
    if (!(value > -2147483648.0f && value < 2147483648.0f))
        return false;
    out = int(value);
    return true;
}

inline bool truncate_to_int(double value, int& out)
{
    if (!(value > -2147483649.0 && value < 2147483648.0))
        return false;
    out = int(value);
    return true;
}

// Half away from zero, saturated to the int range (NaN gives 0).
inline int round_half_away_saturated(double value)
{
    if (!(value == value))
        return 0;
    if (value >= 2147483647.0)
        return 2147483647;
    if (value <= -2147483648.0)
        return -2147483647 - 1;
    return int(std::round(value));
}

} // namespace ks::geometry
