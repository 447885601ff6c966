#pragma once
#include "ks/geometry/raster.h"

#include <QRect>

#include <vector>

namespace ks {

// The mean of the middle half of the values: sorted ascending, q = count / 4, the values at
// positions q to 3q - 1 averaged. Fewer than four values have no middle half: 0.
float median_average(std::vector<float> values);

namespace geometry {

// What the straightening estimate saw and decided, for callers and tests that want the reason
// behind an angle of 0.
struct straightening_estimate {
    float angle = 0.0f;            // degrees; 0 unless accepted and clear of 0
    bool accepted = false;         // straight lines were found
    int kept_rows = 0;             // sampled rows with a bright pixel
    int agreeing_ends = 0;         // row ends lying on a straight line of the common slope
    float agreeing_share = 0.0f;   // agreeing_ends / (2 × kept_rows)
    float angle_uncertainty = 0.0f; // standard error of the angle, degrees
};

// How far the bright structure (brightness above 128) inside the rectangle leans from the
// vertical, in degrees; positive when it moves right going down. A null rectangle means the
// whole image. 1-byte pixels are their own brightness, 3- and 4-byte pixels the integer mean
// of their first three bytes.
//
// Rows are sampled from top + 1 in steps of 15; in each the leftmost and the rightmost bright
// pixel are the row's two ends. Both ends of every row are fitted with straight lines of one
// common slope (a frame's left and right borders are parallel; an end that jumps between two
// parallel edges, such as a faint holder edge and the frame's, stays on one of them). The
// angle is accepted only when enough ends agree with those lines and the lines pin the angle
// down; anything else, pictures without straight edges among them, gives exactly 0, and so does
// an angle that the lines cannot tell from 0.
straightening_estimate estimate_straightening(const raster& image, QRect area);

// estimate_straightening(...).angle.
float straightening_angle(const raster& image, QRect area);

} // namespace geometry
} // namespace ks
