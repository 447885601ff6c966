#pragma once
#include <QSize>

#include <cstddef>
#include <cstdint>

struct histogram_set;

// Counts of one pass over 32-bit pixels (bytes blue, green, red, alpha): the three channel
// histograms and, per channel sum r + g + b (0 ... 765), the pixel count and the channel
// sums. Brightness bins and the colour areas are functions of that sum, so one pass serves
// both; bands count into their own record and are merged afterwards.
struct pixel_statistics {
    uint64_t red[256];
    uint64_t green[256];
    uint64_t blue[256];
    uint64_t count_by_sum[766];
    uint64_t red_by_sum[766];
    uint64_t green_by_sum[766];
    uint64_t blue_by_sum[766];

    void clear();
    void add(const uint32_t* pixels, size_t count);
    void merge(const pixel_statistics& other);
    uint64_t pixel_count() const;
};

// The brightness bin of a channel sum: lroundf(sum / 3.0).
int brightness_bin(int channel_sum);

// Fills the four histograms from the counts and scales each so that its peak is 1; a
// histogram without any count stays all 0.
void histograms_from_statistics(const pixel_statistics& statistics, histogram_set& histograms);

// Size of the reduced copy that the histograms measure: long edge at most 1000 pixels and,
// however extreme the aspect, at least 1 pixel on each side.
QSize reduced_size(int width, int height);
