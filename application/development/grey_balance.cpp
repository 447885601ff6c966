/*
 * Builds the three 256-entry channel tables and the two desaturate offsets in development_state
 * from the average colours of the darkest and brightest areas. Each anchor, low or high, is used
 * only when its slider is non-zero: target_point moves it towards its black or white end and its
 * own grey, and fill_table maps each channel piecewise through the two anchors. Anchors and
 * offsets are printed to standard output on every call.
 */
#include "development/grey_balance.h"

#include "development/development_state.h"

#include <algorithm>
#include <cmath>
#include <iostream>

namespace {

struct grey_point {
    float blue, green, red, fourth;
};

grey_point colour_point(uint32_t colour)
{
    // The low byte is blue, the next green and the third red; the top byte is ignored.
    return {float(colour & 0xFF), float((colour >> 8) & 0xFF), float((colour >> 16) & 0xFF), 0.0f};
}

int grey_level(uint32_t colour)
{
    // Truncated mean: bytes 10, 20 and 31 give 61 / 3 = 20.
    return (int(colour & 0xFF) + int((colour >> 8) & 0xFF) + int((colour >> 16) & 0xFF)) / 3;
}

// The blend is taken in double from float operands and stored as float, so the targets
// come out exactly as the worked examples give them (8 and 246 at vibrance 80).
grey_point target_point(double end_level, int grey, float vibrance)
{
    // E.g. end 255, grey 200, vibrance 0.5: level 127.5 + 100 = 227.5 in all three channels.
    double keep = 1.0 - double(vibrance);
    float level = float(end_level * keep + double(float(grey) * vibrance));
    return {level, level, level, float(255.0 * keep)};
}

std::ostream& operator<<(std::ostream& out, const grey_point& p)
{
    return out << "(" << p.red << "," << p.green << "," << p.blue << "," << p.fourth << ") ";
}

// Shifts levels up to b0 by a0 - b0 and from b1 on by a1 - b1, clamped to 0..255, and interpolates
// with rounding in between; the middle case needs b0 < i < b1, so it never divides by zero. E.g.
// b0 20, a0 10, b1 230, a1 250: 125 gives 130.
void fill_table(std::array<uint8_t, 256>& table, float b0, float b1, float a0, float a1)
{
    for (int i = 0; i < 256; ++i) {
        float o = float(i);
        if (o <= b0)
            table[i] = uint8_t(int(std::max(a0 - b0 + o, 0.0f)));
        else if (o >= b1)
            table[i] = uint8_t(int(std::min(a1 - b1 + o, 255.0f)));
        else
            table[i] = uint8_t(lroundf((a1 - a0) * ((o - b0) / (b1 - b0)) + a0));
    }
}

} // namespace

void calculate_gray_adjust(development_state& state)
{
    for (int i = 0; i < 256; ++i)
        state.table_red[i] = state.table_green[i] = state.table_blue[i] = uint8_t(i);

    // A desaturate slider at 50 gives 0.5.
    float vibrance_factor = 1.0f - state.slider_values_desaturate.value_float() / 100.0f;
    grey_point before[2];
    grey_point after[2];

    state.desaturate_offset_black = 0;
    if (state.slider_values_low.value_float() != 0.0f) {
        before[0] = colour_point(state.color_average_low);
        after[0] = target_point(0.0, grey_level(state.color_average_low), vibrance_factor);
        // E.g. vibrance 0.5 and first_point_one_percent_low 40 give int(0.5 * 40) = 20.
        state.desaturate_offset_black = int((1.0f - vibrance_factor) * float(state.first_point_one_percent_low));
    } else {
        // Without a low anchor, 0 maps to 0 in every channel.
        before[0] = after[0] = {0.0f, 0.0f, 0.0f, 255.0f};
    }

    state.desaturate_offset_white = 0;
    if (state.slider_values_high.value_float() != 0.0f) {
        before[1] = colour_point(state.color_average_high);
        after[1] = target_point(255.0, grey_level(state.color_average_high), vibrance_factor);
        state.desaturate_offset_white =
            int((1.0f - vibrance_factor) * float(255 - state.first_point_one_percent_high));
    } else {
        // Without a high anchor, 255 maps to 255.
        before[1] = after[1] = {255.0f, 255.0f, 255.0f, 0.0f};
    }

    std::cout << "grey_points_before[0]: " << before[0] << "grey_points_after[0]: " << after[0]
              << "grey_points_before[1]: " << before[1] << "grey_points_after[1]: " << after[1]
              << "vibrance_factor: " << vibrance_factor << " desaturate_offset_black: "
              << state.desaturate_offset_black << " desaturate_offset_white: " << state.desaturate_offset_white
              << " " << std::endl;

    fill_table(state.table_red, before[0].red, before[1].red, after[0].red, after[1].red);
    fill_table(state.table_green, before[0].green, before[1].green, after[0].green, after[1].green);
    fill_table(state.table_blue, before[0].blue, before[1].blue, after[0].blue, after[1].blue);
}
