#pragma once
#include "ks/lut/lut_rgba_variable.h"

struct development_state;

namespace ks {

// Samples the development with the state's current settings into a table of edge 32: the
// lattice is developed one to one as the final output. Recomputes no histogram, point or
// table; leaves the state's source mapping set to the lattice.
lut_rgba_variable calc_lut(development_state& state);

} // namespace ks
