/*
 * Clips segments to an image and draws them into its rows. clip_line moves endpoints onto the
 * border or rejects the segment. draw_thin_line then stores the colour along a Bresenham walk.
 * draw_thick_line scans the rows of a quadrilateral around the segment and blends each pixel
 * through blend_pixel, by a weight of 0..1024 taken from its distance to the segment. A segment
 * that continues a previous one is weighted against that one's coverage.
 */
#include "ks/geometry/line_drawing.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ks {
namespace {

// Bits 1 and 2 mark x left of 0 or right of xmax, and bits 4 and 8 mark y above 0 or below ymax; 0
// means inside. With xmax and ymax 99, the point (-5, 120) gives 1 | 8 = 9.
int outcode(int x, int y, int xmax, int ymax)
{
    int code = 0;
    if (x < 0)
        code |= 1;
    else if (x > xmax)
        code |= 2;
    if (y < 0)
        code |= 4;
    else if (y > ymax)
        code |= 8;
    return code;
}

// The cut coordinate, truncated toward zero; values beyond the int range saturate (they can
// only come from endpoints far outside, whose segment is then cut again or rejected).
int cut(float value)
{
    int out = 0;
    if (geometry::truncate_to_int(value, out))
        return out;
    return value > 0 ? 2147483647 : -2147483647 - 1;
}

} // namespace

// Returns true when the segment misses the image; otherwise returns false, with the endpoints
// moved inside in place. Each pass moves one outside endpoint onto the border it lies beyond. For
// (-10, 5) to (10, 5) with xmax 99, the first endpoint gets x 0 and y 5, its outcode becomes 0 and
// the loop ends.
bool clip_line(int& x0, int& y0, int& x1, int& y1, int xmax, int ymax)
{
    int code0 = outcode(x0, y0, xmax, ymax);
    int code1 = outcode(x1, y1, xmax, ymax);
    while ((code0 | code1) != 0) {
        if ((code0 & code1) != 0)
            return true;
        const int code = code0 != 0 ? code0 : code1;
        // Differences in 64 bits: endpoints may lie anywhere in the int range.
        const float ddx = float(int64_t(x1) - x0);
        const float ddy = float(int64_t(y1) - y0);
        int x = 0, y = 0;
        // The divisor is never 0. An endpoint beyond the top or bottom with the same y as the
        // other would share that bit, and the segment would already have been rejected; the same
        // holds for ddx at the sides.
        if (code & 8) {
            y = ymax;
            x = cut(float(x0) + ddx * float(int64_t(y) - y0) / ddy);
        } else if (code & 4) {
            y = 0;
            x = cut(float(x0) + ddx * float(int64_t(y) - y0) / ddy);
        } else if (code & 2) {
            x = xmax;
            y = cut(float(y0) + ddy * float(int64_t(x) - x0) / ddx);
        } else {
            x = 0;
            y = cut(float(y0) + ddy * float(int64_t(x) - x0) / ddx);
        }
        if (code == code0) {
            x0 = x;
            y0 = y;
            code0 = outcode(x0, y0, xmax, ymax);
        } else {
            x1 = x;
            y1 = y;
            code1 = outcode(x1, y1, xmax, ymax);
        }
    }
    return false;
}

namespace geometry {
namespace {

void store(const raster& image, int x, int y, const line_colour& colour)
{
    std::memcpy(image.at(x, y), colour.bytes, size_t(image.bytes_per_pixel));
}

// Projects the point onto the segment and clamps the projection to its ends; a zero-length segment
// gives the distance to x0, y0. For example, (5, 3) against (0, 0)-(10, 0) has t 0.5, foot (5, 0)
// and distance 3.
float distance_to_segment(float px, float py, int x0, int y0, int x1, int y1)
{
    const float g = float(x1 - x0), h = float(y1 - y0);
    const float length2 = g * g + h * h;
    float qx = float(x0), qy = float(y0);
    if (length2 > 0) {
        const float t = ((px - float(x0)) * g + (py - float(y0)) * h) / length2;
        if (t > 1) {
            qx = float(x1);
            qy = float(y1);
        } else if (t >= 0) {
            qx = float(x0) + t * g;
            qy = float(y0) + t * h;
        }
    }
    const float ex = px - qx, ey = py - qy;
    return std::sqrt(ex * ex + ey * ey);
}

// The part of a pixel at distance d that keeps its old value, 0..1024.
int kept_part(float d, float radius, float hardness)
{
    // Within hardness times radius the pixel keeps nothing, and beyond the radius it keeps all.
    // With radius 10 and hardness 0.5, d 7.5 gives 0.25, divided by 0.5 gives 0.5, so 512 is kept.
    // Callers cap hardness at 0.9999, so the divisor is never 0.
    float v = std::clamp(d / radius, 0.0f, 1.0f) - hardness;
    if (v > 0)
        v /= 1.0f - hardness;
    int a = 0;
    truncate_to_int(std::clamp(v, 0.0f, 1.0f) * 1024.0f, a);
    return std::max(a, 0);
}

struct int_point {
    int x, y;
};

int round_point(float v)
{
    return round_half_away_saturated(double(v));
}

// Major-axis Bresenham with plain stores of the colour.
void draw_centre_line(const raster& image, int x0, int y0, int x1, int y1, const line_colour& colour)
{
    const int ax = std::abs(x1 - x0), ay = std::abs(y1 - y0);
    const int sx = x1 >= x0 ? 1 : -1, sy = y1 >= y0 ? 1 : -1;
    const bool x_major = ax >= ay;
    const int major = x_major ? ax : ay, minor = x_major ? ay : ax;
    int err = 2 * minor - major;
    int x = x0, y = y0;
    // Draws major + 1 pixels, both endpoints included. The caller has clipped the segment, so
    // every point stays inside.
    for (int i = 0; i <= major; ++i) {
        store(image, x, y, colour);
        if (err >= 0) {
            if (x_major)
                y += sy;
            else
                x += sx;
            err += 2 * (minor - major);
        } else {
            err += 2 * minor;
        }
        if (x_major)
            x += sx;
        else
            y += sy;
    }
}

} // namespace

// weight is the colour's share out of 1024. Pixels of other than four bytes mix each byte
// linearly: weight 512 between 100 and 200 gives 150.
void blend_pixel(uint8_t* pixel, int bytes_per_pixel, const line_colour& colour, int weight)
{
    if (bytes_per_pixel != 4) {
        for (int c = 0; c < bytes_per_pixel; ++c)
            pixel[c] = uint8_t(((1024 - weight) * pixel[c] + weight * colour.bytes[c]) / 1024);
        return;
    }
    const int colour_alpha = colour.bytes[3];
    if (colour_alpha == 0) {
        // Drawing with a transparent colour erases towards transparency.
        pixel[3] = uint8_t(((1024 - weight) * pixel[3]) / 1024);
        return;
    }
    // s is the colour's alpha scaled by the weight. The colour is laid over the pixel with ao = as
    // + (1 - as) ad, and each channel is the alpha-weighted sum divided by ao. ao is above 0
    // because s is at least 1 there.
    int s = 0;
    truncate_to_int(float(weight) / 1024.0f * float(colour_alpha), s);
    s = std::clamp(s, 0, 255);
    if (s == 255) {
        std::memcpy(pixel, colour.bytes, 4);
        return;
    }
    if (s == 0)
        return;
    const float as = float(s) / 255.0f;
    const float ad = float(pixel[3]) / 255.0f;
    const float k = (1.0f - as) * ad;
    const float ao = as + k;
    for (int c = 0; c < 3; ++c) {
        int v = 0;
        truncate_to_int((float(colour.bytes[c]) * as + float(pixel[c]) * k) / ao, v);
        pixel[c] = uint8_t(std::clamp(v, 0, 255));
    }
    int alpha = 0;
    truncate_to_int(ao * 255.0f, alpha);
    pixel[3] = uint8_t(std::clamp(alpha, 0, 255));
}

// Both endpoints are inside after clipping. The two error tests can both pass, which gives a
// diagonal step, and the walk stops exactly on x1, y1.
void draw_thin_line(const raster& image, int x0, int y0, int x1, int y1, const line_colour& colour)
{
    if (image.empty() || clip_line(x0, y0, x1, y1, image.width - 1, image.height - 1))
        return;
    const int dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int err = dx - dy;
    int x = x0, y = y0;
    store(image, x, y, colour);
    while (x != x1 || y != y1) {
        const int e2 = 2 * err;
        if (e2 >= -dy) {
            err -= dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
        store(image, x, y, colour);
    }
}

void draw_thick_line(const raster& image, int x0, int y0, int x1, int y1, const line_colour& colour, const thick_line& stroke)
{
    if (image.empty() || clip_line(x0, y0, x1, y1, image.width - 1, image.height - 1))
        return;
    const float radius = stroke.radius;
    if (radius > 1) {
        const int g = x1 - x0, h = y1 - y0;
        const float length = std::sqrt(float(g) * float(g) + float(h) * float(h));
        float ux = 1, uy = 0;
        if (length > 0) {
            ux = float(g) / length;
            uy = float(h) / length;
        }
        // The unit direction is scaled by radius plus one, so the quadrilateral reaches past each
        // end by the round cap plus a pixel. A zero-length segment uses direction (1, 0) and gets
        // a square around the point.
        const float m = 1.0f + radius;
        ux *= m;
        uy *= m;
        const float nx = uy, ny = -ux;
        // The quadrilateral around the stroke, its round ends and a margin of one pixel.
        const int_point p0{round_point(float(x0) - ux + nx), round_point(float(y0) - uy + ny)};
        const int_point p1{round_point(float(x1) + ux + nx), round_point(float(y1) + uy + ny)};
        const int_point p2{round_point(float(x1) + ux - nx), round_point(float(y1) + uy - ny)};
        const int_point p3{round_point(float(x0) - ux - nx), round_point(float(y0) - uy - ny)};
        const int_point edges[4][2] = {{p0, p3}, {p1, p0}, {p2, p1}, {p3, p2}};

        const float hardness = std::min(stroke.hardness, 0.9999f);
        const float previous_radius = stroke.previous_radius < 0 ? radius : stroke.previous_radius;
        const float previous_hardness = std::min(stroke.previous_hardness < 0 ? stroke.hardness : stroke.previous_hardness, 0.9999f);
        // The overlap weighting applies only when a previous segment is given and its radius is
        // above 1.
        const bool joined = (stroke.previous_x != 0 || stroke.previous_y != 0) && previous_radius > 1;

        int top = std::min(std::min(p0.y, p1.y), std::min(p2.y, p3.y));
        int bottom = std::max(std::max(p0.y, p1.y), std::max(p2.y, p3.y));
        top = std::max(top, 0);
        bottom = std::min(bottom, image.height - 1);
        int crossings[4];
        for (int y = top; y <= bottom; ++y) {
            int n = 0;
            for (const auto& e : edges) {
                const int_point a = e[0], b = e[1];
                // The half-open test never passes for a horizontal edge, so the denominator below
                // is never 0.
                if ((a.y < y && y <= b.y) || (b.y < y && y <= a.y))
                    crossings[n++] = round_half_away_saturated(double(a.x) + double(int64_t(b.x) - a.x) * double(int64_t(y) - a.y) / double(int64_t(b.y) - a.y));
            }
            // Sorts the crossings so that each pair, [0, 1] and [2, 3], bounds a run of x inside
            // the quadrilateral.
            for (int i = 0; i < n; ++i)
                for (int j = i + 1; j < n; ++j)
                    if (crossings[j] < crossings[i])
                        std::swap(crossings[i], crossings[j]);
            // Runs lying wholly left of the image are skipped, and the loop stops at a run
            // starting past the right edge. x goes from the first crossing up to, but not
            // including, the second.
            for (int i = 0; i + 1 < n && crossings[i] < image.width; i += 2) {
                if (crossings[i + 1] <= 0)
                    continue;
                const int first = std::max(crossings[i], 0), second = std::min(crossings[i + 1], image.width);
                for (int x = first; x < second; ++x) {
                    const float d = distance_to_segment(float(x), float(y), x0, y0, x1, y1);
                    const int a = kept_part(d, radius, hardness);
                    int weight = 1024 - a;
                    // A pixel in this stroke's hard core takes the full colour. Otherwise the
                    // weight is the part the previous segment left, (wp - a) / wp: a 512 and wp
                    // 768 give 1024 / 3, truncated to 341. When a is at least wp, the weight is
                    // not above 0 and the pixel is left as it is.
                    if (joined) {
                        if (a <= 0) {
                            weight = 1024;
                        } else {
                            const float dp = distance_to_segment(float(x), float(y), x0, y0, stroke.previous_x, stroke.previous_y);
                            const int wp = std::clamp(kept_part(dp, previous_radius, previous_hardness), 0, 1024);
                            // Fully covered by the previous segment: nothing more to add here.
                            if (wp == 0)
                                continue;
                            weight = 0;
                            truncate_to_int(float(wp - a) / float(wp) * 1024.0f, weight);
                        }
                    }
                    if (weight > 0)
                        blend_pixel(image.at(x, y), image.bytes_per_pixel, colour, weight);
                }
            }
        }
    }
    // Below radius 4, including any radius of 1 or less that skipped the fill, the centre line is
    // also stored at full colour over the blend.
    if (radius < 4)
        draw_centre_line(image, x0, y0, x1, y1, colour);
}

} // namespace geometry
} // namespace ks
