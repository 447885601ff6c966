#pragma once
#include <QRect>
#include <QString>

#include <array>
#include <cstdint>

namespace ks {

// What the edge finder does. No field has a default: the caller sets every field that its
// path reads. find_edges takes the record by value, so the histogram it counts stays in its
// own copy.
struct edge_finder_options {
    bool print_timings;
    // Prefix of the debug image paths; the file names are appended without a separator.
    // Empty: no debug image is written.
    QString debug_folder;
    bool debug_stain_remover;
    bool multithreaded;
    // 1: blur radii from the image size; otherwise 5 and 10 with stain_radius.
    int32_t blur_mode;
    bool tone_curve_compression;
    // Percent of all pixels clipped at each end of the grey histogram (1.0 means 1 %).
    float clip_percent;
    std::array<uint64_t, 256> histogram;
    bool histogram_valid;
    int32_t stain_radius;
    bool stain_removal;

    // Read only on the edge-box path (no angle requested).
    bool average_color_check;
    bool use_cluster_test;
    uint64_t max_clusters;
    float min_cluster_fraction;
    bool use_interval_test;
    // Grey levels per window of the interval test; 0 or less means no window.
    int32_t interval_window;
    float min_interval_fraction;
};

namespace edge_finder {

// What the edge finder found on its edge-box path. With an angle requested edge_rect is the
// null rectangle and the flags are false.
struct info {
    QRect edge_rect;
    bool touching_left = false;
    bool touching_right = false;
    bool touching_top = false;
    bool touching_bottom = false;
};

// The options of the window's auto-align: every field set, the histogram left to be counted.
inline edge_finder_options auto_align_options()
{
    edge_finder_options o{};
    o.print_timings = true;
    o.debug_folder = QString();
    o.debug_stain_remover = false;
    o.multithreaded = true;
    o.blur_mode = 1;
    o.tone_curve_compression = true;
    o.clip_percent = 1.0f;
    o.histogram_valid = false;
    o.stain_radius = 1;
    o.stain_removal = true;
    o.average_color_check = true;
    o.use_cluster_test = false;
    o.max_clusters = 2;
    o.min_cluster_fraction = 0.2f;
    o.use_interval_test = false;
    o.interval_window = 8;
    o.min_interval_fraction = 0.92f;
    return o;
}

} // namespace edge_finder
} // namespace ks
