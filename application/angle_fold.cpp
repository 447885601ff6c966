/*
 * Reduces an angle to its signed turn toward the nearest axis by wrapping into [0, 360) and
 * removing the nearest quarter turn.
 */
#include "angle_fold.h"

#include <cmath>

namespace {

float wrap_360(float x)
{
    if (x >= 0.0f && x < 360.0f)
        return x;
    x = std::fmod(x, 360.0f);
    return x < 0.0f ? x + 360.0f : x;
}

} // namespace

float fold(float degrees)
{
    const float x = wrap_360(degrees);
    float d = x;
    if (x >= 45.0f && x < 135.0f)
        d = x - 90.0f;
    else if (x >= 135.0f && x < 225.0f)
        d = x - 180.0f;
    else if (x >= 225.0f && x < 315.0f)
        d = x - 270.0f;
    // Example: 100 gives d = 10; -10 wraps to 350, which is above 180, so the result is -10.
    const float e = wrap_360(-d);
    return e > 180.0f ? e - 360.0f : e;
}
