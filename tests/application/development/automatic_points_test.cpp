/*
 * Checks that calculate_automatic_points turns the brightness histogram and the two faders into
 * black and white points. Each case fills the histogram, sets both faders and the desaturate
 * offsets, runs the calculation, and compares black_point and white_point on their 0 ... 100000
 * scale together with the first bins past 0.1 % from either end. The expected levels show a fader
 * of 0 leaving the histogram ends, 100 taking the 0.1 % bins, 200 taking the 10 % bins, with steps
 * between them linear.
 */
#include "development/automatic_points.h"
#include "development/development_state.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Brightness histograms given as bins of a share of 10000 pixels.
using fill_function = std::function<void(float*)>;

// Every bin gets the same share, so the 0.1 % mark falls in the end bin on each side.
void uniform_shares(float* bins)
{
    for (int i = 0; i < 256; ++i)
        bins[i] = 1.0f;
}

// 0.1 % point at bin 10 and the 10 % point at bin 30 from either end.
void tails_10_and_30(float* bins)
{
    for (int i = 0; i < 256; ++i)
        bins[i] = 0.0f;
    bins[10] = 12.0f;   // passes 0.1 %
    bins[30] = 1000.0f; // passes 10 %
    // The bins sum to 10000, so 12 is past the 0.1 % share of 10 and 12 + 1000 is past the 10 %
    // share of 1000; the large middle bin keeps both marks in the tails.
    bins[128] = 7976.0f;
    bins[225] = 1000.0f;
    bins[245] = 12.0f;
}

void only_128(float* bins)
{
    for (int i = 0; i < 256; ++i)
        bins[i] = i == 128 ? 1.0f : 0.0f;
}

void black_in_bin_0(float* bins)
{
    for (int i = 0; i < 256; ++i)
        bins[i] = 1.0f;
    // Bin 0 gets more than the other bins, but the uniform case already reaches 0.1 % in bin 0, so
    // the points stay at 0 and 255.
    bins[0] = 5.0f;
}

// One row per instance: name, histogram filler, fader values, offsets added to the automatic
// levels, expected levels on the 0 ... 255 scale, and the expected first 0.1 % bins.
struct points_case {
    const char* name;
    fill_function fill;
    float black_fader, white_fader;
    int offset_black, offset_white;
    int black_level, white_level; // expected levels after the offsets
    int first_low, first_high;
};

class automatic_points : public ::testing::TestWithParam<points_case> {};

TEST_P(automatic_points, levels_and_one_tenth_percent_points)
{
    const points_case& c = GetParam();
    development_state state;
    c.fill(state.histogram_input.brightness);
    state.slider_black_point.set_value(c.black_fader);
    state.slider_white_point.set_value(c.white_fader);
    state.desaturate_offset_black = c.offset_black;
    state.desaturate_offset_white = c.offset_white;
    calculate_automatic_points(state);
    // The level goes back onto the state's 0 ... 100000 scale with int truncation, so level 10 is
    // expected as int(3921.57) = 3921.
    EXPECT_EQ(state.black_point, int(float(c.black_level) / 255.0f * 100000.0f));
    EXPECT_EQ(state.white_point, int(float(c.white_level) / 255.0f * 100000.0f));
    EXPECT_EQ(state.first_point_one_percent_low, c.first_low);
    EXPECT_EQ(state.first_point_one_percent_high, c.first_high);
}

INSTANTIATE_TEST_SUITE_P(
    cases, automatic_points,
    ::testing::Values(
        // 0.1 % of 256 uniform bins is reached in bin 0 from either end.
        points_case{"uniform_100_100", uniform_shares, 100, 100, 0, 0, 0, 255, 0, 255},
        points_case{"black_100_with_pixels_in_bin_0", black_in_bin_0, 100, 100, 0, 0, 0, 255, 0, 255},
        points_case{"tails_100_100", tails_10_and_30, 100, 100, 0, 0, 10, 245, 10, 245},
        points_case{"tails_0_0_ignore_the_histogram", tails_10_and_30, 0, 0, 0, 0, 0, 255, 10, 245},
        points_case{"tails_50_50_halfway", tails_10_and_30, 50, 50, 0, 0, 5, 250, 10, 245},
        // trunc(10 + 20 * 0.5) = 20 and mirrored trunc(225 + 20 * 0.5) = 235.
        points_case{"tails_150_150", tails_10_and_30, 150, 150, 0, 0, 20, 235, 10, 245},
        points_case{"tails_200_200_ten_percent", tails_10_and_30, 200, 200, 0, 0, 30, 225, 10, 245},
        points_case{"only_bin_128", only_128, 100, 100, 0, 0, 128, 128, 128, 128},
        points_case{"only_bin_128_above_100", only_128, 150, 150, 0, 0, 128, 128, 128, 128},
        // The offsets push the points outside 0 ... 255; nothing clamps them.
        points_case{"offsets_not_clamped", tails_10_and_30, 200, 200, 40, 45, -10, 270, 10, 245}),
    [](const ::testing::TestParamInfo<points_case>& info) { return std::string(info.param.name); });

// The black level 30 minus offset 40 is -10, and -10 / 255 * 100000 = -3921.57. The int conversion
// truncates towards zero, giving -3921 rather than -3922.
TEST(automatic_points_offsets, negative_black_level_truncates_towards_zero)
{
    development_state state;
    tails_10_and_30(state.histogram_input.brightness);
    state.slider_black_point.set_value(200);
    state.desaturate_offset_black = 40;
    calculate_automatic_points(state);
    EXPECT_EQ(state.black_point, -3921);
}

} // namespace
