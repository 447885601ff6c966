#pragma once
#include "ks/geometry/line_drawing.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace ks::geometry {

// Fills the polygon (its last vertex joins its first) row by row and returns the number of
// pixels written. An edge counts for the rows below its upper end down to its lower end; its
// crossing is truncated toward zero. With alpha_only, four-byte pixels take only the colour's
// alpha byte.
template <class Point>
int fill_polygon(const raster& image, const std::vector<Point>& points, const line_colour& colour, bool alpha_only)
{
    if (image.empty() || points.size() < 3)
        return 0;
    const bool alpha = alpha_only && image.bytes_per_pixel == 4;
    int top = points[0].y, bottom = points[0].y;
    for (const Point& p : points) {
        top = std::min(top, int(p.y));
        bottom = std::max(bottom, int(p.y));
    }
    top = std::max(top, 0);
    bottom = std::min(bottom, image.height - 1);
    std::vector<int> crossings;
    crossings.reserve(points.size());
    int written = 0;
    for (int y = top; y <= bottom; ++y) {
        crossings.clear();
        for (size_t i = 0; i < points.size(); ++i) {
            const Point& a = points[i];
            const Point& b = points[i == 0 ? points.size() - 1 : i - 1];
            if ((a.y < y && y <= b.y) || (b.y < y && y <= a.y)) {
                double x = double(a.x) + double(int64_t(b.x) - a.x) * double(int64_t(y) - a.y) / double(int64_t(b.y) - a.y);
                int xi = 0;
                if (!truncate_to_int(x, xi))
                    xi = x > 0 ? 2147483647 : -2147483647 - 1;
                crossings.push_back(xi);
            }
        }
        std::sort(crossings.begin(), crossings.end());
        for (size_t i = 0; i + 1 < crossings.size() && crossings[i] < image.width; i += 2) {
            if (crossings[i + 1] <= 0)
                continue;
            const int first = std::max(crossings[i], 0), second = std::min(crossings[i + 1], image.width);
            for (int x = first; x < second; ++x) {
                uint8_t* p = image.at(x, y);
                if (alpha)
                    p[3] = colour.bytes[3];
                else
                    std::memcpy(p, colour.bytes, size_t(image.bytes_per_pixel));
            }
            if (second > first)
                written += second - first;
        }
    }
    return written;
}

// Strokes the polyline segment by segment with the thick line, each segment on its own (no
// previous segment); closed adds the segment from the last point back to the first.
template <class Point>
void stroke_path(const raster& image, const std::vector<Point>& points, const line_colour& colour, float radius, float hardness, bool closed)
{
    if (points.size() < 2)
        return;
    thick_line stroke;
    stroke.radius = radius;
    stroke.hardness = hardness;
    for (size_t i = 1; i < points.size(); ++i)
        draw_thick_line(image, points[i - 1].x, points[i - 1].y, points[i].x, points[i].y, colour, stroke);
    if (closed)
        draw_thick_line(image, points.back().x, points.back().y, points.front().x, points.front().y, colour, stroke);
}

} // namespace ks::geometry
