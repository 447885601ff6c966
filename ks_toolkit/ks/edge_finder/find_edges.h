#pragma once
#include "ks/edge_finder/edge_finder_options.h"
#include "ks/image/image_unified.h"

namespace ks::edge_finder {

// Builds an edge image of the image (tone-compressed, blurred with two radii, transformed,
// cleaned of stains) and reads one of two things from it.
// - With an angle pointer: writes the angle in degrees that straightens the image (positive
//   when the image's straight borders move right going down; 0 for an image without edges)
//   and returns the null edge_rect.
// - Without one: returns the edge box and the image borders it really touches.
// With a debug folder the edge image is saved as debug_folder + "edges.png" (and the stain
// remover's images when debug_stain_remover is set); a failed save is ignored.
//
// Works on 1-byte and 4-byte plain images and on 32-bit FreeImage and QImage-backed images.
// Nothing is caught here; the caller catches and reports:
// - ks::exception: a FreeImage or QImage-backed image that is not 32-bit ("ERROR: ..."),
// - std::string: the toolkit's assertion text,
// - std::bad_alloc: the working copies could not be had,
// - std::out_of_range: a grey level outside the histogram (not reachable with 8-bit channels).
// The working images are released and *angle is left untouched when one of them leaves.
// After a call that ended normally they are kept for the next call of the same size, as long
// as they take no more than 400 MiB together (a 24 MP scan of 4-byte pixels); bigger ones are
// released as the call ends.
// The small blur radius for an image of that size with blur mode 1: ceil((width + height) / 1000)
// in the single-precision steps the radii have always been computed with, at most 9. The large
// radius is twice it, the stain remover's radius 50 times it.
int small_blur_radius(int width, int height);

// Releases the working images kept from the last calls (of every image kind), and the stain
// remover's masks; the next call makes fresh ones.
void release_working_images();

template <class Impl>
info find_edges(const image_unified<Impl>& image, edge_finder_options options, float* angle);

} // namespace ks::edge_finder
