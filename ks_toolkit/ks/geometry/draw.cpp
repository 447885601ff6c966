// draw_line(), draw_path() and draw_polygon(): drawing into an image in place.
#include "ks/geometry/image_rows.h"
#include "ks/geometry/line_drawing.h"
#include "ks/geometry/polygon.h"

namespace ks {

// Stores the colour along a one-pixel line clipped to the image. The target check comes first: a
// QImage-backed image is turned into ARGB32, and a FreeImage bitmap of another depth throws before
// any pixel is touched.
template <class Impl>
void image_unified<Impl>::draw_line(int x0, int y0, int x1, int y1, const pixel_type& colour)
{
    geometry::ensure_four_byte_target(*this, "draw_line");
    geometry::draw_thin_line(geometry::writable_rows_of(*this), x0, y0, x1, y1, geometry::colour_of(colour));
}

// A soft round stroke of the given radius and hardness. The previous_* values name the segment
// drawn just before, from previous_x, previous_y to x0, y0. Both coordinates 0 mean there is none,
// and a negative previous radius or hardness takes this segment's value.
template <class Impl>
void image_unified<Impl>::draw_line(int x0, int y0, int x1, int y1, const pixel_type& colour, float radius, float hardness,
    int previous_x, int previous_y, float previous_radius, float previous_hardness)
{
    geometry::ensure_four_byte_target(*this, "draw_line");
    geometry::thick_line stroke;
    stroke.radius = radius;
    stroke.hardness = hardness;
    stroke.previous_x = previous_x;
    stroke.previous_y = previous_y;
    stroke.previous_radius = previous_radius;
    stroke.previous_hardness = previous_hardness;
    geometry::draw_thick_line(geometry::writable_rows_of(*this), x0, y0, x1, y1, geometry::colour_of(colour), stroke);
}

template <class Impl>
void image_unified<Impl>::draw_path(const std::vector<point_2d>& points, const pixel_type& colour, float radius, float hardness, bool closed)
{
    // Fewer than two points return before the image is checked or converted.
    if (points.size() < 2)
        return;
    geometry::ensure_four_byte_target(*this, "draw_path");
    geometry::stroke_path(geometry::writable_rows_of(*this), points, geometry::colour_of(colour), radius, hardness, closed);
}

template <class Impl>
int image_unified<Impl>::draw_polygon(const std::vector<point_2d>& points, const pixel_type& colour, bool alpha_only)
{
    // Fewer than three points enclose nothing: the result is 0 and the image is left as it is.
    if (points.size() < 3)
        return 0;
    geometry::ensure_four_byte_target(*this, "draw_polygon");
    return geometry::fill_polygon(geometry::writable_rows_of(*this), points, geometry::colour_of(colour), alpha_only);
}

using simple_1 = image_simple<1, unsigned char>;
using simple_3 = image_simple<3, unsigned char>;
using simple_4 = image_simple<4, unsigned char>;
// Explicit instantiations for the five image types, since the member bodies are only in this file.
#define KS_GEOMETRY_DRAW(IMPL)                                                                                                   \
    template void image_unified<IMPL>::draw_line(int, int, int, int, const pixel_type&);                                        \
    template void image_unified<IMPL>::draw_line(int, int, int, int, const pixel_type&, float, float, int, int, float, float); \
    template void image_unified<IMPL>::draw_path(const std::vector<point_2d>&, const pixel_type&, float, float, bool);          \
    template int image_unified<IMPL>::draw_polygon(const std::vector<point_2d>&, const pixel_type&, bool);
KS_GEOMETRY_DRAW(simple_1)
KS_GEOMETRY_DRAW(simple_3)
KS_GEOMETRY_DRAW(simple_4)
KS_GEOMETRY_DRAW(image_freeimage)
KS_GEOMETRY_DRAW(image_crossbreed)
#undef KS_GEOMETRY_DRAW

} // namespace ks
