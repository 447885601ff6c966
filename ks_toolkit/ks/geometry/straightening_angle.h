#pragma once
#include "ks/geometry/raster.h"

#include <QRect>

#include <vector>

namespace ks {

// The mean of the middle half of the values: sorted ascending, q = count / 4, the values at
// positions q to 3q - 1 averaged. Fewer than four values have no middle half: 0.
float median_average(std::vector<float> values);

namespace geometry {

// How far the bright structure (brightness above 128) inside the rectangle leans from the
// vertical, in degrees; positive when it moves right going down. A null rectangle means the
// whole image. 1-byte pixels are their own brightness, 3- and 4-byte pixels the integer mean
// of their first three bytes. Too few bright rows give 0.
float straightening_angle(const raster& image, QRect area);

} // namespace geometry
} // namespace ks
