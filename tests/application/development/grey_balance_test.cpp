/*
 * Checks calculate_gray_adjust, which builds per-channel tables from the dark and bright colour
 * averages. Each channel's two averages are mapped to shared dark and bright targets, along a
 * straight line clipped to 0 ... 255. The desaturate slider moves the targets from the grey mean
 * of the averages (at 0) toward 0 and 255 (at 100). At 100 the 0.1 % points set the black and
 * white offsets.
 */
#include "development/development_state.h"
#include "development/grey_balance.h"

#include <gtest/gtest.h>

namespace {

uint32_t rgb(int r, int g, int b)
{
    // Packs the channels without alpha.
    return uint32_t(r << 16 | g << 8 | b);
}

TEST(grey_balance, worked_example_at_vibrance_80)
{
    development_state state;
    state.color_average_low = rgb(50, 40, 30);
    state.color_average_high = rgb(220, 210, 200);
    state.slider_values_desaturate.set_value(80);
    // Targets: the mean of 50, 40, 30 is 40 and of 220, 210, 200 is 210; at 80 they become 0.2 *
    // 40 = 8 and 0.2 * 210 + 0.8 * 255 = 246.
    calculate_gray_adjust(state);
    EXPECT_EQ(state.table_red[0], 0);
    EXPECT_EQ(state.table_red[50], 8);
    // Red runs linearly from 50 -> 8 to 220 -> 246, slope 238 / 170 = 1.4. So 100 gives 8 + 70 =
    // 78, while 230 gives 260 and 0 gives -62, both clipped.
    EXPECT_EQ(state.table_red[100], 78);
    EXPECT_EQ(state.table_red[230], 255);
    EXPECT_EQ(state.table_red[255], 255);
    // Every channel meets the same targets 8 and 246.
    EXPECT_EQ(state.table_green[40], 8);
    EXPECT_EQ(state.table_blue[30], 8);
    EXPECT_EQ(state.table_green[210], 246);
    EXPECT_EQ(state.table_blue[200], 246);
}

TEST(grey_balance, vibrance_ends_and_offsets)
{
    struct row {
        const char* name;
        float vibrance;
        int dark_target, bright_target;
        int offset_black, offset_white;
    } rows[] = {
        {"vibrance 0: pure grey balance", 0, 40, 210, 0, 0},
        {"vibrance 100: black and white", 100, 0, 255, 12, 255 - 240},
    };
    for (const row& r : rows) {
        development_state state;
        state.color_average_low = rgb(50, 40, 30);
        state.color_average_high = rgb(220, 210, 200);
        state.first_point_one_percent_low = 12;
        state.first_point_one_percent_high = 240;
        state.slider_values_desaturate.set_value(r.vibrance);
        calculate_gray_adjust(state);
        EXPECT_EQ(state.table_red[50], r.dark_target) << r.name;
        EXPECT_EQ(state.table_green[40], r.dark_target) << r.name;
        EXPECT_EQ(state.table_blue[30], r.dark_target) << r.name;
        EXPECT_EQ(state.table_red[220], r.bright_target) << r.name;
        EXPECT_EQ(state.table_green[210], r.bright_target) << r.name;
        EXPECT_EQ(state.table_blue[200], r.bright_target) << r.name;
        // At 100 the offsets are the low 0.1 % point, 12, and 255 minus the high one, 255 - 240 =
        // 15; at 0 both stay 0.
        EXPECT_EQ(state.desaturate_offset_black, r.offset_black) << r.name;
        EXPECT_EQ(state.desaturate_offset_white, r.offset_white) << r.name;
    }
}

TEST(grey_balance, lo_and_hi_color_0_give_identity_whatever_the_colours)
{
    development_state state;
    state.color_average_low = rgb(90, 10, 30);
    state.color_average_high = rgb(120, 250, 3);
    state.first_point_one_percent_low = 40;
    state.first_point_one_percent_high = 100;
    state.slider_values_desaturate.set_value(0);
    state.slider_values_low.set_value(0);
    state.slider_values_high.set_value(0);
    calculate_gray_adjust(state);
    for (int i = 0; i < 256; ++i) {
        ASSERT_EQ(state.table_red[i], i);
        ASSERT_EQ(state.table_green[i], i);
        ASSERT_EQ(state.table_blue[i], i);
    }
    EXPECT_EQ(state.desaturate_offset_black, 0);
    EXPECT_EQ(state.desaturate_offset_white, 0);
}

TEST(grey_balance, equal_dark_and_bright_channel_shifts_without_interpolation)
{
    development_state state;
    state.color_average_low = rgb(100, 40, 30);
    state.color_average_high = rgb(100, 210, 200);
    // The dark mean 170 / 3 truncates to 56; the bright mean is 510 / 3 = 170.
    state.slider_values_desaturate.set_value(0); // targets: grey levels 56 and 170
    calculate_gray_adjust(state);
    // Red: b0 = b1 = 100; a shift by -44 up to 100 and by +70 above, clipped to 0 ... 255.
    EXPECT_EQ(state.table_red[100], 56);
    EXPECT_EQ(state.table_red[60], 16);
    EXPECT_EQ(state.table_red[30], 0);
    EXPECT_EQ(state.table_red[101], 171);
    EXPECT_EQ(state.table_red[200], 255);
}

} // namespace
