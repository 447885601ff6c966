#pragma once
#include "ks/geometry/raster.h"

#include <vector>

namespace ks {

// Cohen-Sutherland clipping to 0..xmax by 0..ymax. True when the segment lies wholly outside
// (nothing to draw); otherwise false, with endpoints outside moved onto the border (the cut
// coordinate truncated toward zero).
bool clip_line(int& x0, int& y0, int& x1, int& y1, int xmax, int ymax);

namespace geometry {

// The colour as the bytes of one pixel (1, 3 or 4; four-byte pixels are 0xAARRGGBB held
// little-endian, so byte 3 is alpha).
struct line_colour {
    uint8_t bytes[4] = {0, 0, 0, 0};
};

struct thick_line {
    float radius = 1;
    float hardness = 1;
    int previous_x = 0; // (0, 0): no previous segment
    int previous_y = 0;
    float previous_radius = -1; // negative: the same as this segment's
    float previous_hardness = -1;
};

// One-pixel line with Bresenham, plain stores, after clipping to the image.
void draw_thin_line(const raster& image, int x0, int y0, int x1, int y1, const line_colour& colour);

// Anti-aliased stroke with round ends, a solid core within hardness * radius and a linear soft
// edge to radius; below radius 4 the thin centre line is stored on top. Clipped first.
void draw_thick_line(const raster& image, int x0, int y0, int x1, int y1, const line_colour& colour, const thick_line& stroke);

// Blends the colour with weight 1..1024 into one pixel.
void blend_pixel(uint8_t* pixel, int bytes_per_pixel, const line_colour& colour, int weight);

} // namespace geometry
} // namespace ks
