#pragma once
#include "ks/geometry/raster.h"

// Row and column kernels of the scaling operations; the entry points run them in bands.
namespace ks::geometry {

// Nearest neighbour, the sample at the top-left of each result pixel's footprint:
// sx = trunc(x * (W / W')) in single precision, clamped (1- or 4-byte pixels).
void scale_nearest_rows(const raster& source, const raster& result, int top, int bottom);
// As above with the position rounded: trunc(double(x * (W / W')) + 0.5), clamped (1-byte pixels).
void scale_nearest_rounded_rows(const raster& source, const raster& result, int top, int bottom);
// Fixed point with 10 fraction bits, a pixel and a half to the lower right: (x * kx + 1536) / 1024
// with kx = W * 1024 / W', clamped (4-byte pixels).
void scale_nearest_fixed_rows(const raster& source, const raster& result, int top, int bottom);
// Result pixel (x, y) takes source (trunc(x * s + dx), trunc(y * s + dy)) where that lies inside;
// other result pixels are left as they are.
void scale_translate_rows(const raster& source, const raster& result, float scale, int dx, int dy, int top, int bottom);

// Bilinear enlargement with 8-bit weights on a corner-aligned grid (4-byte pixels).
void enlarge_rows_4(const raster& source, const raster& result, int top, int bottom);
// Bilinear enlargement in 1/1024 pixel units (1-byte pixels).
void enlarge_rows_1(const raster& source, const raster& result, int top, int bottom);
// Exact area average along rows: source W x H into intermediate W' x H, rows top..bottom.
void reduce_rows(const raster& source, const raster& intermediate, int top, int bottom);
// Exact area average down columns: intermediate W' x H into result W' x H', columns left..right.
void reduce_columns(const raster& intermediate, const raster& result, int left, int right);

} // namespace ks::geometry
