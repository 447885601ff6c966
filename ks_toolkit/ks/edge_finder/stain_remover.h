#pragma once
#include "ks/image/image_unified.h"

#include <QRect>
#include <QString>

namespace ks::edge_finder {

using mask_image = image_unified<image_simple<1, unsigned char>>;

// Values of the change mask that remove_stains returns.
enum : unsigned char {
    stain_clear = 0,  // pixel of a bright stain: the edge pixel goes
    stain_keep = 127, // inside the search rectangle, left alone
    stain_fill = 255, // pixel of a dark stain
};

// Finds the 4-connected groups of the mask that are smaller than their limit: groups of dark
// pixels (below 255) smaller than dark_limit, groups of bright pixels (above 0) smaller than
// bright_limit. A limit of 0 or less finds none. Groups are searched from the pixels of the
// search rectangle (zero width or height: the whole mask) and followed across it. Returns a
// mask of the same size: stain_clear, stain_fill or stain_keep for every pixel that both
// searches visited, 131 where neither reached. The two searches run on two threads when
// parallel is set. Throws std::bad_alloc when the work images cannot be had.
mask_image remove_stains(const mask_image& mask, QRect search, int dark_limit, int bright_limit, bool parallel, bool print_timings);

// Clears (blue, green and red, or the grey byte) every edge pixel (not black) that belongs to
// a 4-connected group of fewer than radius edge pixels; alpha and all other pixels stay.
// With a debug folder the input mask, the change mask and a difference image are saved as
// folder + "stain_input_mask.png", "stain_result_mask.png" and "stain_diff.png" (the names are
// appended to the text as it stands). Images of FreeImage or Qt other than 32-bit throw
// ks::exception.
// The masks of apply_stain_remover are kept for the next image of the same size up to 48 MiB
// each (a 24 MP mask); this releases them.
void release_stain_masks();

template <class Impl>
void apply_stain_remover(image_unified<Impl>& image, int radius, bool multithreaded, bool print_timings, const QString& debug_folder);

} // namespace ks::edge_finder
