/*
 * Counts each pixel's channel values and its channel sum in one pass, merges the records of
 * separate bands, and turns the counts into peak-normalised histograms. It also sizes the reduced
 * copy that is measured. A record holds only uint64_t arrays, so clear and merge treat it as one
 * flat run of counters.
 */
#include "development/pixel_statistics.h"

#include "development/development_state.h"

#include <algorithm>
#include <cmath>
#include <cstring>

void pixel_statistics::clear()
{
    std::memset(this, 0, sizeof(*this));
}

void pixel_statistics::add(const uint32_t* pixels, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        uint32_t p = pixels[i];
        uint32_t b = p & 0xFF;
        uint32_t g = (p >> 8) & 0xFF;
        uint32_t r = (p >> 16) & 0xFF;
        uint32_t sum = r + g + b;
        ++red[r];
        ++green[g];
        ++blue[b];
        ++count_by_sum[sum];
        red_by_sum[sum] += r;
        green_by_sum[sum] += g;
        blue_by_sum[sum] += b;
    }
}

void pixel_statistics::merge(const pixel_statistics& other)
{
    // Walks every field from red[0] through blue_by_sum as one array of uint64_t. A field of any
    // other type would break this loop and clear's memset alike.
    const uint64_t* from = &other.red[0];
    uint64_t* to = &red[0];
    for (size_t i = 0; i < sizeof(*this) / sizeof(uint64_t); ++i)
        to[i] += from[i];
}

uint64_t pixel_statistics::pixel_count() const
{
    uint64_t total = 0;
    for (uint64_t c : count_by_sum)
        total += c;
    return total;
}

int brightness_bin(int channel_sum)
{
    // Example: sum 765 gives bin 255; sum 4 gives 1.33, rounded to 1; sum 2 gives 0.67, also
    // rounded to 1. Every bin stays within 0 ... 255.
    return int(lroundf(float(channel_sum / 3.0)));
}

namespace {

void normalise(float* bins)
{
    float peak = 0.0f;
    for (int i = 0; i < 256; ++i)
        peak = std::max(peak, bins[i]);
    if (peak > 0.0f)
        for (int i = 0; i < 256; ++i)
            bins[i] /= peak;
}

} // namespace

void histograms_from_statistics(const pixel_statistics& statistics, histogram_set& histograms)
{
    for (int i = 0; i < 256; ++i) {
        histograms.red[i] = float(statistics.red[i]);
        histograms.green[i] = float(statistics.green[i]);
        histograms.blue[i] = float(statistics.blue[i]);
    }
    uint64_t brightness[256] = {};
    for (int sum = 0; sum < 766; ++sum)
        brightness[brightness_bin(sum)] += statistics.count_by_sum[sum];
    for (int i = 0; i < 256; ++i)
        histograms.brightness[i] = float(brightness[i]);
    normalise(histograms.red);
    normalise(histograms.green);
    normalise(histograms.blue);
    normalise(histograms.brightness);
}

QSize reduced_size(int width, int height)
{
    if (width <= 1000 && height <= 1000)
        return QSize(width, height);
    double aspect = double(width) / double(height);
    // Example: 4000 x 1000 has aspect 4 and becomes 1000 x 250. A 100000 x 1 strip would round to
    // 0 rows without the max.
    if (aspect > 1.0)
        return QSize(1000, std::max(1, int(1000.0 / aspect)));
    return QSize(std::max(1, int(aspect * 1000.0)), 1000);
}
