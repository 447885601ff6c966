/*
 * Finds where the darkest and the brightest shares of the brightness histogram end, then averages
 * the colour of the pixels at those ends using pixel_statistics, whose counts and channel sums are
 * indexed by a sum from 0 to 765 whose third is compared with the bounds. Each scan collects bins
 * from one end until the share set by its fader is reached. The part of the boundary bin that was
 * needed becomes the weight between a core average (pixels at or beyond the bound) and a rim
 * average that also takes in one level further inward.
 */
#include "development/colour_areas.h"

#include "development/development_state.h"
#include "development/pixel_statistics.h"

#include <algorithm>
#include <cmath>
#include <iostream>

namespace {

// Counts and channel sums of all statistic bins added, in 64 bits so that totals over many pixels
// do not wrap.
struct colour_class {
    uint64_t count = 0;
    uint64_t red = 0, green = 0, blue = 0;

    void add(const pixel_statistics& s, int sum)
    {
        count += s.count_by_sum[sum];
        red += s.red_by_sum[sum];
        green += s.green_by_sum[sum];
        blue += s.blue_by_sum[sum];
    }
};

// Blends the core's average towards the rim's by the share of the boundary bin. An empty
// core takes the rim's average and an empty rim grey at the bound's level, so an area
// without pixels never divides by zero.
uint32_t area_colour(const colour_class& core, const colour_class& rim, float interpolation, float bound)
{
    // The rim holds every pixel of the core, so an empty rim means an empty core too.
    if (rim.count == 0) {
        uint32_t level = uint32_t(std::clamp(bound, 0.0f, 255.0f));
        // Packs one level into all three channels: a bound of 128 gives 0x808080.
        return (level << 16) | (level << 8) | level;
    }
    const colour_class& inner = core.count ? core : rim;
    auto channel = [&](uint64_t core_sum, uint64_t rim_sum) {
        float core_average = float(core_sum) / float(inner.count);
        float rim_average = float(rim_sum) / float(rim.count);
        // Example: core average 100, rim average 120 and weight 0.25 give 105.
        long v = lroundf(core_average + (rim_average - core_average) * interpolation);
        return uint32_t(std::clamp(v, 0L, 255L));
    };
    return (channel(inner.red, rim.red) << 16) | (channel(inner.green, rim.green) << 8)
        | channel(inner.blue, rim.blue);
}

// The share of bin i that is needed to reach the target; a bin that adds nothing gives 0.
float interpolation(float target, float collected, float bin)
{
    float before = collected - bin;
    float span = collected - before;
    // Example: target 50, collected 60 and a bin of 20 give before 40, so half the bin is needed:
    // 0.5.
    return span > 0.0f ? (target - before) / span : 0.0f;
}

void print_colour(const char* label, uint32_t c)
{
    std::cout << label << ": (" << ((c >> 16) & 0xFF) << "," << ((c >> 8) & 0xFF) << "," << (c & 0xFF) << ","
              << (c >> 24) << ") ";
}

} // namespace

void calculate_colour_areas(development_state& state, const pixel_statistics& statistics)
{
    const float* histogram = state.histogram_input.brightness;

    // -1 marks the first occupied bin as unseen. If a later scan never reaches its target,
    // values_area_high keeps the lowest occupied bin and values_area_low the highest.
    state.values_area_high = -1.0f;
    float total = 0.0f;
    for (int i = 0; i < 256; ++i) {
        total += histogram[i];
        if (histogram[i] > 0.0f) {
            if (state.values_area_high == -1.0f)
                state.values_area_high = float(i);
            state.values_area_low = float(i);
        }
    }

    // A fader value v selects 10^(v/100) / 10000 of all pixels: 0 gives 0.01 %, 100 gives 0.1 %
    // and 200 gives 1 %.
    float factor_low = std::pow(10.0f, state.slider_values_low.value_float() / 100.0f) / 10000.0f;
    float target_low = factor_low * total;
    float interpolation_low = 0.0f;
    float collected = 0.0f;
    for (int i = 0; i < 256; ++i) {
        collected += histogram[i];
        if (collected >= target_low) {
            state.values_area_low = float(i);
            // At bin 255 the weight stays 0, because a rim reaching one level above the top adds
            // no pixels.
            if (i <= 254)
                interpolation_low = interpolation(target_low, collected, histogram[i]);
            break;
        }
    }

    float factor_high = std::pow(10.0f, state.slider_values_high.value_float() / 100.0f) / 10000.0f;
    float target_high = factor_high * total;
    float interpolation_high = 0.0f;
    collected = 0.0f;
    for (int i = 255; i >= 0; --i) {
        collected += histogram[i];
        if (collected >= target_high) {
            state.values_area_high = float(i);
            // At bin 0 the weight stays 0 for the same reason at the bottom end.
            if (i >= 1)
                interpolation_high = interpolation(target_high, collected, histogram[i]);
            break;
        }
    }
    std::cout << "total_value: " << total << " values_factor_high: " << factor_high
              << " target_values_high: " << target_high
              << " slider_values_high->value_float(): " << state.slider_values_high.value_float()
              << " values_area_high: " << state.values_area_high << " currently_collected_high: " << collected
              << " interpolation_factor_high: " << interpolation_high << " " << std::endl;

    const float low = state.values_area_low;
    const float high = state.values_area_high;
    colour_class high_core, high_rim, low_core, low_rim;
    // Sums with no pixels are skipped; one sum can feed both the core and the rim of an area.
    for (int sum = 0; sum < 766; ++sum) {
        if (!statistics.count_by_sum[sum])
            continue;
        float m = float(sum) / 3.0f;
        if (m >= high)
            high_core.add(statistics, sum);
        if (m >= high - 1.0f)
            high_rim.add(statistics, sum);
        if (m <= low)
            low_core.add(statistics, sum);
        if (m <= low + 1.0f)
            low_rim.add(statistics, sum);
    }
    uint64_t count_total = statistics.pixel_count();
    // The divisor is held at 1 or more so that the logged ratios stay finite when there are no
    // pixels.
    std::cout << "(float)count_low/count_total: " << float(low_core.count) / float(std::max<uint64_t>(count_total, 1))
              << " (float)count_high/count_total: " << float(high_core.count) / float(std::max<uint64_t>(count_total, 1))
              << " count_low: " << low_core.count << " count_high: " << high_core.count
              << " count_total: " << count_total << " " << std::endl;

    state.color_average_low = area_colour(low_core, low_rim, interpolation_low, low);
    state.color_average_high = area_colour(high_core, high_rim, interpolation_high, high);

    std::cout << "values_area_low: " << low << " values_area_high: " << high << " ";
    print_colour("color_average_low", state.color_average_low);
    print_colour("color_average_high", state.color_average_high);
    std::cout << "sum_low_r: " << low_core.red << " count_low: " << low_core.count << " sum_high_r: " << high_core.red
              << " count_high: " << high_core.count << " " << std::endl;
}
