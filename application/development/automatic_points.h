#pragma once

struct development_state;

// Sets black_point and white_point (and the two 0.1 % points the next grey balance reads)
// from the input brightness histogram and the Black Point and White Point faders, then
// applies the desaturate offsets. The points are not clamped.
void calculate_automatic_points(development_state& state);
