#pragma once
#include "ks/lut/lut_rgba_variable.h"

class development_pipeline;

namespace ks {

// Samples the pipeline with its current settings into a table of edge 32: the lattice is
// developed one to one as the final output. Recomputes no histogram, point or table; leaves
// the pipeline's source mapping set to the lattice.
lut_rgba_variable calc_lut(development_pipeline& pipeline);

// The table resampled trilinearly to `edge` points per axis, in single precision; the corners
// are the source's corners. The title stays empty.
lut_rgba_variable resample_lut(const lut_rgba_variable& source, int edge);

} // namespace ks
