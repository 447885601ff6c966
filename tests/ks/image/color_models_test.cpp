/*
 * Checks colour model conversions two ways: round trips from RGB through HCL or HSV and back, over
 * every 24-bit colour or over a 16-bit grid, with the worst channel error bounded, and tables of
 * worked values, several checked in both the RGB and BGRA pixel layouts. HCL hue is in thousandths
 * of a degree, and chroma and luminance are in 1/100000; integer HSV uses whole degrees and
 * percent. Hues outside one turn, up to the ends of the int range, must give the same colour as
 * the hue reduced into one turn.
 */
#include "ks/image/color_models.h"
#include "ks/image/pixel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string>

namespace {

using rgb8 = ks::pixel<3, unsigned char>;  // red, green, blue
using bgra8 = ks::pixel<4, unsigned char>; // blue, green, red, fourth byte

// Takes the largest single-channel difference, so one bad channel is not averaged away: (10,20,30)
// against (12,19,30) gives 2.
int worst_channel_error(int r0, int g0, int b0, int r1, int g1, int b1)
{
    return std::max({std::abs(r0 - r1), std::abs(g0 - g1), std::abs(b0 - b1)});
}

// Runs check(r, g, b) -> error over every 24-bit colour; returns the worst error and one
// colour that has it.
template <typename F>
int worst_over_all_colours(F check, std::string& worst_colour)
{
    // Only a strictly larger error replaces the recorded colour, so the report names the first
    // colour in r, g, b order that has the worst error, and it stays empty if every error is 0.
    int worst = 0;
    for (int r = 0; r < 256; ++r)
        for (int g = 0; g < 256; ++g)
            for (int b = 0; b < 256; ++b) {
                int e = check(static_cast<unsigned char>(r), static_cast<unsigned char>(g), static_cast<unsigned char>(b));
                if (e > worst) {
                    worst = e;
                    worst_colour = std::to_string(r) + "," + std::to_string(g) + "," + std::to_string(b);
                }
            }
    return worst;
}

} // namespace

TEST(color_models_round_trip, every_24_bit_colour_through_hcl_is_within_one_level)
{
    std::string at;
    int worst = worst_over_all_colours([](unsigned char r, unsigned char g, unsigned char b) {
        int h, c, l;
        ks::rgb_to_hcl(r, g, b, h, c, l);
        int r1, g1, b1;
        ks::hcl_to_rgb_8<int>(h, c, l, r1, g1, b1);
        unsigned char r2, g2, b2;
        ks::hcl_to_rgb_8<unsigned char>(h, c, l, r2, g2, b2);
        // The byte form is compared with the int form first; a mismatch returns 1000, far above
        // any bound checked here.
        if (r2 != r1 || g2 != g1 || b2 != b1)
            return 1000; // the byte form must store the same values as the int form
        return worst_channel_error(r, g, b, r1, g1, b1);
    }, at);
    // Chroma and luminance are kept in 1/100000 and scaled back by 256/100000 with truncation.
    EXPECT_LE(worst, 1) << "at " << at;
}

TEST(color_models_round_trip, every_24_bit_colour_through_float_hsv_is_exact)
{
    std::string at;
    int worst = worst_over_all_colours([](unsigned char r, unsigned char g, unsigned char b) {
        float h, s, v;
        ks::rgb_to_hsv_float(r, g, b, h, s, v);
        rgb8 p = ks::pixel_hsv_float<rgb8>(h, s, v);
        return worst_channel_error(r, g, b, p[0], p[1], p[2]);
    }, at);
    EXPECT_EQ(worst, 0) << "at " << at;
}

TEST(color_models_round_trip, every_24_bit_colour_through_integer_hsv_is_within_percent_steps)
{
    std::string at;
    int worst = worst_over_all_colours([](unsigned char r, unsigned char g, unsigned char b) {
        int h, s, v;
        ks::rgb_to_hsv(r, g, b, h, s, v);
        rgb8 p = ks::pixel_hsv<rgb8>(h, s, v);
        return worst_channel_error(r, g, b, p[0], p[1], p[2]);
    }, at);
    // Saturation and value are truncated to whole percent (2.55 levels) and the hue to whole
    // degrees, and pixel_hsv truncates its products again.
    EXPECT_LE(worst, 8) << "at " << at;
}

TEST(color_models_round_trip, sixteen_bit_hcl_grid_is_within_three_levels)
{
    int worst = 0;
    std::string at;
    // Red and green step coarsely from 0 towards 65535, while blue takes a fixed list that
    // includes both ends and the values either side of the middle.
    for (int r = 0; r <= 65535; r += 1337)
        for (int g = 0; g <= 65535; g += 1291)
            for (int b : {0, 1, 2, 257, 4095, 32767, 32768, 60000, 65534, 65535}) {
                int h, c, l;
                ks::rgb_to_hcl(static_cast<unsigned short>(r), static_cast<unsigned short>(g), static_cast<unsigned short>(b), h, c, l);
                // The 16-bit hue must lie in [0, 360000), whereas 8-bit red reports exactly 360000
                // in the rgb_to tests.
                ASSERT_GE(h, 0);
                ASSERT_LT(h, 360000);
                unsigned short r1, g1, b1;
                ks::hcl_to_rgb_16(h, c, l, r1, g1, b1);
                int e = worst_channel_error(r, g, b, r1, g1, b1);
                if (e > worst) {
                    worst = e;
                    at = std::to_string(r) + "," + std::to_string(g) + "," + std::to_string(b);
                }
            }
    // 1/100000 steps are 0.66 of a 16-bit level; three truncations add up to three levels.
    EXPECT_LE(worst, 3) << "at " << at;
}

namespace {

struct hsv_case {
    const char* name;
    int h, s, v;
    int r, g, b;
};

// -750 is -30 less two full turns, so both act as 330 and give 127, 63, 95; saturation 0 gives
// grey whatever the hue, value 0 gives black, and 150 percent clamps to 100.
const hsv_case integer_hsv_cases[] = {
    {"red", 0, 100, 100, 255, 0, 0},
    {"orange", 30, 100, 100, 255, 128, 0},
    {"yellow", 60, 100, 100, 255, 255, 0},
    {"negative_hue", -30, 50, 50, 127, 63, 95},
    {"whole_turns_below_zero", -750, 50, 50, 127, 63, 95},
    {"grey_hue_0", 0, 0, 100, 255, 255, 255},
    {"grey_hue_200", 200, 0, 100, 255, 255, 255},
    {"grey_hue_negative", -90, 0, 100, 255, 255, 255},
    {"black", 123, 100, 0, 0, 0, 0},
    {"over_range_clamped", 0, 150, 150, 255, 0, 0},
};

} // namespace

TEST(color_models_pixel_hsv, integer_worked_values_in_both_pixel_layouts)
{
    for (const auto& c : integer_hsv_cases) {
        SCOPED_TRACE(c.name);
        // BGRA keeps red at index 2 and blue at index 0, and its fourth byte must be 0.
        rgb8 p3 = ks::pixel_hsv<rgb8>(c.h, c.s, c.v);
        bgra8 p4 = ks::pixel_hsv<bgra8>(c.h, c.s, c.v);
        EXPECT_EQ(p3[0], c.r);
        EXPECT_EQ(p3[1], c.g);
        EXPECT_EQ(p3[2], c.b);
        EXPECT_EQ(p4[2], c.r);
        EXPECT_EQ(p4[1], c.g);
        EXPECT_EQ(p4[0], c.b);
        EXPECT_EQ(p4[3], 0);
    }
}

TEST(color_models_pixel_hsv, hue_at_the_ends_of_the_int_range_wraps)
{
    for (int hue : {INT_MIN, INT_MIN + 1, INT_MAX}) {
        SCOPED_TRACE(hue);
        // The remainder keeps the sign of the dividend, so 360 is added and the remainder is taken
        // again: -30 % 360 is -30, which then becomes 330.
        int wrapped = static_cast<int>(((static_cast<long long>(hue) % 360) + 360) % 360);
        rgb8 p = ks::pixel_hsv<rgb8>(hue, 70, 90);
        rgb8 q = ks::pixel_hsv<rgb8>(wrapped, 70, 90);
        EXPECT_EQ(p[0], q[0]);
        EXPECT_EQ(p[1], q[1]);
        EXPECT_EQ(p[2], q[2]);
    }
}

TEST(color_models_pixel_hsv, float_form_rounds_half_away_from_zero)
{
    // Against the integer table, the negative hue now gives 128, 64, 96 instead of 127, 63, 95.
    // Grey at value 0.5 still expects 127, even though 0.5 × 255 is 127.5, and 359.99997 must
    // still come out red.
    const struct {
        const char* name;
        float h, s, v;
        int r, g, b;
    } cases[] = {
        {"orange", 30.0f, 1.0f, 1.0f, 255, 128, 0},
        {"negative_hue", -30.0f, 0.5f, 0.5f, 128, 64, 96},
        {"grey_truncates", 77.0f, 0.0f, 0.5f, 127, 127, 127},
        {"blue", 240.0f, 1.0f, 1.0f, 0, 0, 255},
        {"just_under_a_turn", 359.99997f, 1.0f, 1.0f, 255, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rgb8 p3 = ks::pixel_hsv_float<rgb8>(c.h, c.s, c.v);
        bgra8 p4 = ks::pixel_hsv_float<bgra8>(c.h, c.s, c.v);
        EXPECT_EQ(p3[0], c.r);
        EXPECT_EQ(p3[1], c.g);
        EXPECT_EQ(p3[2], c.b);
        EXPECT_EQ(p4[2], c.r);
        EXPECT_EQ(p4[1], c.g);
        EXPECT_EQ(p4[0], c.b);
        EXPECT_EQ(p4[3], 0);
    }
}

namespace {

struct hcl_case {
    const char* name;
    int h, c, l;
    int r, g, b;
};

// 360000 is a full turn and matches 0, and -60000 acts as 300000. At luminance 20000 the chroma is
// cut to 40000, so red is 40000 × 256 / 100000 = 102.4, truncated to 102.
const hcl_case hcl_8_cases[] = {
    {"red", 0, 100000, 50000, 255, 0, 0},
    {"red_as_full_turn", 360000, 100000, 50000, 255, 0, 0},
    {"orange", 30000, 100000, 50000, 255, 128, 0},
    {"green", 120000, 100000, 50000, 0, 255, 0},
    {"negative_hue", -60000, 100000, 50000, 255, 0, 255},
    {"white_whatever_the_chroma", 200000, 100000, 100000, 255, 255, 255},
    {"chroma_cut_by_dark_luminance", 0, 100000, 20000, 102, 0, 0},
    {"over_range_clamped", 0, 250000, 50000, 255, 0, 0},
    {"negative_luminance_is_black", 0, 100000, -5, 0, 0, 0},
};

} // namespace

TEST(color_models_hcl, eight_bit_worked_values)
{
    for (const auto& c : hcl_8_cases) {
        SCOPED_TRACE(c.name);
        int r, g, b;
        ks::hcl_to_rgb_8<int>(c.h, c.c, c.l, r, g, b);
        EXPECT_EQ(r, c.r);
        EXPECT_EQ(g, c.g);
        EXPECT_EQ(b, c.b);
        unsigned char rb, gb, bb;
        ks::hcl_to_rgb_8<unsigned char>(c.h, c.c, c.l, rb, gb, bb);
        EXPECT_EQ(rb, c.r);
        EXPECT_EQ(gb, c.g);
        EXPECT_EQ(bb, c.b);
    }
}

TEST(color_models_hcl, hue_at_the_ends_of_the_int_range_wraps)
{
    for (int hue : {INT_MIN, INT_MIN + 1, INT_MAX, -1}) {
        SCOPED_TRACE(hue);
        // Applies the same reduction over 360000 units, so -1 becomes 359999.
        int wrapped = static_cast<int>(((static_cast<long long>(hue) % 360000) + 360000) % 360000);
        int r, g, b, r1, g1, b1;
        ks::hcl_to_rgb_8<int>(hue, 60000, 40000, r, g, b);
        ks::hcl_to_rgb_8<int>(wrapped, 60000, 40000, r1, g1, b1);
        EXPECT_EQ(r, r1);
        EXPECT_EQ(g, g1);
        EXPECT_EQ(b, b1);
    }
}

TEST(color_models_hcl, sixteen_bit_and_luminance_adapting_forms)
{
    unsigned short r, g, b;
    // Full chroma at luminance 50000 spans 0 to 100000, and hue 30000 puts green halfway at 50000;
    // 50000 × 65536 / 100000 = 32768.
    ks::hcl_to_rgb_16(30000, 100000, 50000, r, g, b);
    EXPECT_EQ(r, 65535);
    EXPECT_EQ(g, 32768);
    EXPECT_EQ(b, 0);

    float rf, gf, bf;
    ks::hcl_to_rgb_16<float>(30000, 100000, 50000, rf, gf, bf);
    EXPECT_EQ(rf, 65535.0f);
    EXPECT_EQ(gf, 32768.0f);
    EXPECT_EQ(bf, 0.0f);

    // The same chroma cut at 16 bits gives 40000 × 65536 / 100000 = 26214.4, truncated to 26214.
    // The adapting form instead moves the luminance up until full chroma fits, so red reaches
    // 65535.
    ks::hcl_to_rgb_16(0, 100000, 20000, r, g, b);
    EXPECT_EQ(r, 26214);
    EXPECT_EQ(g, 0);
    EXPECT_EQ(b, 0);
    ks::hcl_to_rgb_16_adapt_luminance<unsigned short>(0, 100000, 20000, r, g, b);
    EXPECT_EQ(r, 65535);
    EXPECT_EQ(g, 0);
    EXPECT_EQ(b, 0);

    // Bright side: the luminance moves down to what the chroma allows.
    ks::hcl_to_rgb_16_adapt_luminance<unsigned short>(120000, 60000, 90000, r, g, b);
    // Chroma 60000 fits only up to luminance 70000, so the channels span 70000 ± 30000: green at
    // 100000 gives 65535, and 40000 gives 26214.
    EXPECT_EQ(r, 26214);
    EXPECT_EQ(g, 65535);
    EXPECT_EQ(b, 26214);
    // An odd chroma still loses one unit to the cut.
    int ri, gi, bi;
    ks::hcl_to_rgb_16_adapt_luminance<int>(0, 99999, 10000, ri, gi, bi);
    // 99998 × 65536 / 100000 is 65534.7, truncated to 65534.
    EXPECT_EQ(ri, 99998 * 65536LL / 100000);
    EXPECT_EQ(gi, 0);
    EXPECT_EQ(bi, 0);
}

TEST(color_models_rgb_to, hsv_worked_values)
{
    // Blue gives 239 rather than 240, and grey 128 gives value 50 (128/255 is 50.2 percent), so
    // both are truncated; the float hue for blue lands just under 240.
    const struct {
        const char* name;
        unsigned char r, g, b;
        int h, s, v;
    } cases[] = {
        {"red", 255, 0, 0, 0, 100, 100},
        {"green", 0, 255, 0, 120, 100, 100},
        {"blue", 0, 0, 255, 239, 100, 100},
        {"grey", 128, 128, 128, 0, 0, 50},
        {"black", 0, 0, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int h, s, v;
        ks::rgb_to_hsv(c.r, c.g, c.b, h, s, v);
        EXPECT_EQ(h, c.h);
        EXPECT_EQ(s, c.s);
        EXPECT_EQ(v, c.v);
    }
    float h, s, v;
    ks::rgb_to_hsv_float(0, 0, 255, h, s, v);
    EXPECT_LT(h, 240.0f);
    EXPECT_GT(h, 239.999f);
    EXPECT_EQ(s, 1.0f);
    EXPECT_EQ(v, 1.0f);
}

TEST(color_models_rgb_to, hcl_worked_values_in_both_depths)
{
    // Orange's hue 30117 is 60 × 128/255 = 30.1176 degrees, truncated. Dark violet has max 100 and
    // min 20, so its chroma is 80/255 → 31372, its luminance 60/255 → 23529 and its hue 60 × (4 +
    // 40/80) = 270 degrees.
    const struct {
        const char* name;
        unsigned char r, g, b;
        int h, c, l;
    } cases[] = {
        {"red_is_a_full_turn", 255, 0, 0, 360000, 100000, 50000},
        {"green", 0, 255, 0, 120000, 100000, 50000},
        {"blue", 0, 0, 255, 240000, 100000, 50000},
        {"grey", 128, 128, 128, 0, 0, 50196},
        {"orange", 255, 128, 0, 30117, 100000, 50000},
        {"dark_violet", 60, 20, 100, 270000, 31372, 23529},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int h, ch, l;
        ks::rgb_to_hcl(c.r, c.g, c.b, h, ch, l);
        EXPECT_EQ(h, c.h);
        EXPECT_EQ(ch, c.c);
        EXPECT_EQ(l, c.l);
    }
    int h, c, l;
    // The 16-bit path reports red as hue 0, not 360000.
    ks::rgb_to_hcl(static_cast<unsigned short>(65535), static_cast<unsigned short>(0), static_cast<unsigned short>(0), h, c, l);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(c, 100000);
    EXPECT_EQ(l, 50000);
    ks::rgb_to_hcl(static_cast<unsigned short>(0), static_cast<unsigned short>(0), static_cast<unsigned short>(65535), h, c, l);
    EXPECT_EQ(h, 240000);
}
