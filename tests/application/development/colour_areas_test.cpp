/*
 * Checks how the colour areas are measured. Solid ARGB pixels are counted into pixel_statistics,
 * turned into input histograms, and then passed to calculate_colour_areas. That call sets the dark
 * and bright bound levels and the colour averages from the fader shares. The same file also checks
 * that histograms are scaled to their peak, and that reduced_size limits the long edge.
 */
#include "development/colour_areas.h"
#include "development/development_state.h"
#include "development/pixel_statistics.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

uint32_t rgb(int r, int g, int b)
{
    // Alpha is forced to 0xFF. The channels are meant to be 0 ... 255 and are not masked.
    return 0xFF000000u | uint32_t(r << 16 | g << 8 | b);
}

void add(std::vector<uint32_t>& pixels, uint32_t colour, int count)
{
    pixels.insert(pixels.end(), size_t(count), colour);
}

// Counts the pixels, builds the input histograms and measures the areas, as the input
// histogram does.
void measure(development_state& state, const std::vector<uint32_t>& pixels)
{
    pixel_statistics statistics;
    // The order is fixed. Clear and fill the statistics, build the histograms into the state, and
    // only then measure the areas, since the measurement reads both.
    statistics.clear();
    statistics.add(pixels.data(), pixels.size());
    histograms_from_statistics(statistics, state.histogram_input);
    calculate_colour_areas(state, statistics);
}

int red(uint32_t c) { return (c >> 16) & 0xFF; }
int green(uint32_t c) { return (c >> 8) & 0xFF; }
int blue(uint32_t c) { return c & 0xFF; }

TEST(colour_areas, bound_bin_share_blends_core_towards_rim)
{
    // Bins 0 ... 9 hold 0.3 % each: 1 % is reached a third of the way into bin 3.
    std::vector<uint32_t> pixels;
    // Red 0, 3, 6, 9 with green and blue 0 give brightness 0, 1, 2, 3. That puts three pixels in
    // each of bins 0 ... 3, and 3 of 1000 pixels is 0.3 %.
    add(pixels, rgb(0, 0, 0), 3);
    add(pixels, rgb(3, 0, 0), 3);
    add(pixels, rgb(6, 0, 0), 3);
    add(pixels, rgb(9, 0, 0), 3);
    // Brightness 12 / 3 = 4 puts this pixel in bin 4, just past the bound. Its green reaches the
    // rim average but not the core average.
    add(pixels, rgb(0, 12, 0), 3); // bin 4: rim only
    for (int bin = 5; bin < 10; ++bin)
        add(pixels, rgb(bin, bin, bin), 3);
    // 30 dark pixels plus 970 bright ones make 1000, so each dark bin holds 0.3 %.
    add(pixels, rgb(200, 200, 200), 970);
    development_state state;
    state.slider_values_low.set_value(200);
    state.slider_values_high.set_value(200);
    measure(state, pixels);
    EXPECT_EQ(state.values_area_low, 3.0f);
    EXPECT_EQ(state.values_area_high, 200.0f);
    // Core red 4.5, rim red 3.6, core green 0, rim green 2.4, blended by 1/3.
    EXPECT_EQ(red(state.color_average_low), 4);
    EXPECT_EQ(green(state.color_average_low), 1);
    EXPECT_EQ(blue(state.color_average_low), 0);
    // The averages carry alpha 0, unlike the measured pixels, which all have alpha 0xFF.
    EXPECT_EQ(state.color_average_low >> 24, 0u);
    // Only the 970 pixels at level 200 reach the bright bound, so the average is their grey 0xC8
    // with alpha 0.
    EXPECT_EQ(state.color_average_high, 0x00C8C8C8u);
}

TEST(colour_areas, shares_of_all_pixels_and_a_single_bin)
{
    struct row {
        const char* name;
        float lo, hi;
        std::vector<std::pair<uint32_t, int>> pixels;
        float low_bound, high_bound;
    } rows[] = {
        {"all pixels: dark bound at the top bin, bright at the bottom", 400, 400,
         {{rgb(10, 10, 10), 5}, {rgb(100, 100, 100), 5}, {rgb(240, 240, 240), 5}}, 240, 10},
        {"only bin 128", 200, 200, {{rgb(128, 128, 128), 7}}, 128, 128},
    };
    for (const row& r : rows) {
        std::vector<uint32_t> pixels;
        for (auto& p : r.pixels)
            add(pixels, p.first, p.second);
        development_state state;
        state.slider_values_low.set_value(r.lo);
        state.slider_values_high.set_value(r.hi);
        measure(state, pixels);
        EXPECT_EQ(state.values_area_low, r.low_bound) << r.name;
        EXPECT_EQ(state.values_area_high, r.high_bound) << r.name;
    }
}

TEST(colour_areas, empty_classes_give_finite_colours)
{
    // Every pixel has brightness 20.33 (bin 20): the dark core (m <= 20) is empty and takes
    // the rim's average.
    development_state state;
    // All 50 pixels land in bin 20, so the dark bound is 20. The averages keep the exact channels
    // 0x15, 0x14, 0x14.
    measure(state, std::vector<uint32_t>(50, rgb(21, 20, 20)));
    EXPECT_EQ(state.values_area_low, 20.0f);
    EXPECT_EQ(state.color_average_low, 0x00151414u);
    EXPECT_EQ(state.color_average_high, 0x00151414u);

    // No pixel at all: the rims are empty too, so grey at the bound levels.
    development_state empty;
    measure(empty, {});
    EXPECT_EQ(empty.values_area_low, 0.0f);
    EXPECT_EQ(empty.values_area_high, 255.0f);
    // With no pixels, the averages fall back to grey at the bound levels, 0 for dark and 255 for
    // bright.
    EXPECT_EQ(empty.color_average_low, 0x00000000u);
    EXPECT_EQ(empty.color_average_high, 0x00FFFFFFu);
}

TEST(pixel_statistics, histograms_are_scaled_to_their_peak_only_when_they_have_one)
{
    // The red channel has three pixels at 10 and one at 11, so after scaling to the peak, red[10]
    // = 1 and red[11] = 1/3.
    std::vector<uint32_t> pixels = {rgb(10, 20, 30), rgb(10, 20, 31), rgb(10, 21, 32), rgb(11, 22, 33)};
    pixel_statistics statistics;
    statistics.clear();
    statistics.add(pixels.data(), pixels.size());
    histogram_set h;
    histograms_from_statistics(statistics, h);
    EXPECT_EQ(h.red[10], 1.0f);
    EXPECT_NEAR(h.red[11], 1.0f / 3.0f, 1e-6f);
    EXPECT_EQ(h.green[20], 1.0f);
    EXPECT_EQ(h.blue[30], 1.0f);
    EXPECT_EQ(h.blue[33], 1.0f);
    // Brightness bins lroundf((r + g + b) / 3.0): 20, 20.33, 21, 22.
    EXPECT_EQ(h.brightness[20], 1.0f);
    // Brightness 20 and 20.33 both round into bin 20, which holds two pixels and becomes the peak.
    // Bins 21 and 22 hold one pixel each, which scales to 0.5.
    EXPECT_EQ(h.brightness[21], 0.5f);
    EXPECT_EQ(h.brightness[22], 0.5f);

    // Statistics with no pixels have no peak to divide by, so every bin must stay 0.
    pixel_statistics none;
    none.clear();
    histograms_from_statistics(none, h);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(h.brightness[i], 0.0f);
}

TEST(pixel_statistics, reduced_size_keeps_the_long_edge_at_1000_and_each_side_at_least_1)
{
    struct row {
        int w, h, d, e;
    } rows[] = {{4000, 3000, 1000, 750}, {3000, 4000, 750, 1000}, {800, 600, 800, 600},
                {1000, 1000, 1000, 1000}, {5000, 2, 1000, 1}, {2, 5000, 1, 1000}};
    for (const row& r : rows)
        EXPECT_EQ(reduced_size(r.w, r.h), QSize(r.d, r.e)) << r.w << "x" << r.h;
}

} // namespace
