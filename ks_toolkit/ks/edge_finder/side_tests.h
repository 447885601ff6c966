#pragma once
#include "ks/edge_finder/edge_finder_options.h"
#include "ks/image/pixel.h"

#include <array>
#include <cstdint>
#include <vector>

// Tests of one image border (the pixels of one side, in order) that refine whether the edge
// box really touches that border. Both log to Qt's debug channel, each line beginning with the
// side's name. Pixels are 32-bit (blue, green, red, alpha) or grey bytes.
namespace ks::edge_finder {

// Sets touching when the runs of non-black pixels cover at least min_cluster_fraction of the
// side, clears it when they do not; more runs than max_clusters leave it as it is.
template <class Pixel>
void cluster_test(const edge_finder_options& options, const std::vector<Pixel>& side, bool& touching, int side_length,
    const char* name);

// Clears touching when one window of interval_window grey levels holds at least
// min_interval_fraction of the side's pixels (the border is flat film, not picture); never sets
// it. The histogram is the caller's buffer and is cleared first. A side shorter than its length
// throws std::out_of_range.
template <class Pixel>
void interval_test(const edge_finder_options& options, std::array<uint64_t, 256>& histogram, const std::vector<Pixel>& side,
    bool& touching, int side_length, const char* name);

} // namespace ks::edge_finder
