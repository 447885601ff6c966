/*
 * Refines, from the pixels of one border, whether the edge box touches it. cluster_test sums the
 * runs of non-black pixels, while interval_test looks for a narrow band of grey levels that holds
 * a large share of the side. The overloads above give each pixel kind its blackness and grey
 * level, so both tests serve grey bytes and 32-bit pixels through the explicit instantiations at
 * the end.
 */
#include "ks/edge_finder/side_tests.h"

#include <QtGlobal>

#include <algorithm>
#include <type_traits>

namespace ks::edge_finder {
namespace {

inline bool non_black(unsigned char grey) { return grey != 0; }
// Alpha is masked off, so a transparent black pixel still counts as black.
inline bool non_black(const pixel_argb& p) { return (p.value & 0x00FFFFFFu) != 0; }

inline int grey_level(unsigned char grey) { return grey; }
// Mean of blue, green and red, truncated; it is at most 255, so it always indexes the 256-entry
// histogram.
inline int grey_level(const pixel_argb& p) { return int(float(p.b() + p.g() + p.r()) / 3.0f); }

// Float to a count, truncated; negative and non-number values count as 0.
inline uint64_t count_of(float value)
{
    // Negated so that NaN, for which every comparison is false, also counts as 0; at or above 2^64
    // the value saturates instead of overflowing the cast.
    if (!(value > 0.0f))
        return 0;
    if (value >= 18446744073709551616.0f)
        return UINT64_MAX;
    return uint64_t(value);
}

} // namespace

template <class Pixel>
void cluster_test(const edge_finder_options& options, const std::vector<Pixel>& side, bool& touching, int side_length,
    const char* name)
{
    std::vector<uint64_t> clusters;
    uint64_t run = 0;
    for (const Pixel& p : side) {
        if (non_black(p)) {
            ++run;
        } else if (run > 0) {
            clusters.push_back(run);
            run = 0;
        }
    }
    if (run > 0)
        clusters.push_back(run);
    qDebug("%s: Found %zu clusters in %zu pixels.", name, clusters.size(), side.size());
    // More runs than max_clusters end the test with the flag as it was. A side without any
    // non-black pixel has no runs, passes this check and has touching cleared.
    if (clusters.size() > options.max_clusters)
        return;

    const uint64_t needed = count_of(options.min_cluster_fraction * float(side_length));
    bool verdict = false;
    uint64_t sum = 0;
    for (uint64_t length : clusters) {
        sum += length;
        // Example: side_length 1000 and fraction 0.3 need 300; runs of 120 and 200 reach 320 at
        // the second run and set touching. With needed 0, any single run sets it.
        if (sum >= needed) {
            qDebug("%s: Clusters are large enough (%zu/%zu pixels).", name, size_t(sum), size_t(needed));
            verdict = true;
            break;
        }
    }
    const bool old = touching;
    touching = verdict;
    qDebug("%s: touching %d -> %d (clusters are %f%% of side, must be at least %f%%)", name, int(old), int(verdict),
        double(float(sum) / float(side_length) * 100.0f), double(options.min_cluster_fraction * 100.0f));
}

template <class Pixel>
void interval_test(const edge_finder_options& options, std::array<uint64_t, 256>& histogram, const std::vector<Pixel>& side,
    bool& touching, int side_length, const char* name)
{
    histogram.fill(0);
    for (int i = 0; i < side_length; ++i)
        ++histogram.at(size_t(grey_level(side.at(size_t(i)))));

    // A window of 0 or less is no window at all, like one wider than the grey range.
    const int w = options.interval_window;
    // Windows start at 0 and do not overlap: a width of 32 gives 8 windows covering every level,
    // while a width of 100 gives 2 covering 0..199, so levels 200..255 never count.
    const int windows = w > 0 ? 256 / w : 0;
    uint64_t best = 0;
    int best_index = -1;
    for (int k = 0; k < windows; ++k) {
        uint64_t sum = 0;
        for (int g = k * w; g < k * w + w; ++g)
            sum += histogram[size_t(g)];
        if (sum > best) {
            best = sum;
            best_index = k;
        }
    }
    const float percent = float(best) / float(side_length) * 100.0f;
    qDebug("%s: Found max interval of size %d at offset %d (%zu, %f%% of side)", name, w, best_index, size_t(best),
        double(percent));

    const uint64_t needed = count_of(float(side_length) * options.min_interval_fraction);
    // A product that truncates to 0 needed pixels clears touching even when no window holds a
    // pixel.
    if (best < needed)
        return;
    const bool old = touching;
    touching = false;
    qDebug("%s: touching %d -> %d (biggest window is %f%% of side, must be at least %f%%)", name, int(old), 0,
        double(percent), double(options.min_interval_fraction * 100.0f));
}

template void cluster_test(const edge_finder_options&, const std::vector<pixel_argb>&, bool&, int, const char*);
template void cluster_test(const edge_finder_options&, const std::vector<unsigned char>&, bool&, int, const char*);
template void interval_test(const edge_finder_options&, std::array<uint64_t, 256>&, const std::vector<pixel_argb>&, bool&, int,
    const char*);
template void interval_test(const edge_finder_options&, std::array<uint64_t, 256>&, const std::vector<unsigned char>&, bool&,
    int, const char*);

} // namespace ks::edge_finder
