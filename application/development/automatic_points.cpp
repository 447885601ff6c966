/*
 * Derives the black and white levels from the 256-bin brightness histogram. With a fader at 100 or
 * below, the level comes from the bin where the 0.1 % tail is reached; above 100, it moves between
 * the 0.1 % and the 10 % tails. The black scan climbs from bin 0 and the white scan descends from
 * bin 255. Each stores the bin of its 0.1 % point in the state, and both levels are stored on a 0
 * to 100000 scale.
 */
#include "development/automatic_points.h"

#include "development/development_state.h"

#include <iostream>

void calculate_automatic_points(development_state& state)
{
    const float* histogram = state.histogram_input.brightness;
    const float black_fader = state.slider_black_point.value_float();
    const float white_fader = state.slider_white_point.value_float();
    float black = 0.0f;
    float white = 255.0f;

    float total = 0.0f;
    for (int i = 0; i < 256; ++i)
        total += histogram[i];
    float collected = 0.0f;
    if (black_fader <= 100.0f) {
        // An empty histogram gives a target of 0, which bin 0 meets at once, so black becomes 0.
        float target = 0.001f * total;
        for (int i = 0; i < 256; ++i) {
            collected += histogram[i];
            if (collected >= target) {
                // Scales the 0.1 % bin by the fader: that bin at 20 with the fader at 50 gives
                // int(0.5 * 20) = 10.
                black = float(int(black_fader / 100.0f * float(i)));
                state.first_point_one_percent_low = i;
                break;
            }
        }
        std::cout << "black_point_f: " << black_fader << " currently_collected: " << collected
                  << " target_value_point_one_percent: " << target << " total_value: " << total << " "
                  << std::endl;
    } else {
        float target_01 = 0.001f * total;
        float target_10 = 0.1f * total;
        // 256 marks the 0.1 % bin as not yet found, so only the first crossing is kept.
        state.first_point_one_percent_low = 256;
        int ten = -1;
        for (int i = 0; i < 256; ++i) {
            collected += histogram[i];
            if (collected >= target_01 && state.first_point_one_percent_low == 256)
                state.first_point_one_percent_low = i;
            if (collected >= target_10) {
                ten = i;
                break;
            }
        }
        // ten stays -1 only if the scan ends before reaching 10 %; black then keeps 0.
        if (ten >= 0) {
            float first = float(state.first_point_one_percent_low);
            // Moves from the 0.1 % bin toward the 10 % bin as the fader goes from 100 to 200:
            // first 5, ten 40 and fader 150 give int(5 + 35 * 0.5) = 22.
            black = float(int(first + (float(ten) - first) * ((black_fader - 100.0f) / 100.0f)));
        }
        std::cout << "black_point_f: " << black_fader << " currently_collected: " << collected
                  << " target_value_ten_percent: " << target_10 << " total_value: " << total
                  << " first_point_one_percent_low: " << state.first_point_one_percent_low
                  << " ten_percent_value: " << ten << " " << std::endl;
    }

    total = 0.0f;
    for (int i = 0; i < 256; ++i)
        total += histogram[i];
    collected = 0.0f;
    if (white_fader <= 100.0f) {
        float target = 0.001f * total;
        for (int i = 255; i >= 0; --i) {
            collected += histogram[i];
            if (collected >= target) {
                // Moves from the 0.1 % bin up to 255 as the fader falls from 100 to 0: bin 230
                // with fader 60 gives int(230 + 25 * 0.4) = 240.
                white = float(int(float(i) + float(255 - i) * ((100.0f - white_fader) / 100.0f)));
                state.first_point_one_percent_high = i;
                break;
            }
        }
        std::cout << "white_point_f: " << white_fader << " currently_collected: " << collected
                  << " target_value_point_one_percent: " << target << " total_value: " << total << " "
                  << std::endl;
    } else {
        float target_01 = 0.001f * total;
        float target_10 = 0.1f * total;
        state.first_point_one_percent_high = 256;
        int ten = -1;
        for (int i = 255; i >= 0; --i) {
            collected += histogram[i];
            // This test is strict, unlike the black scan, so a bin that lands exactly on the 0.1 %
            // target is not taken here.
            if (collected > target_01 && state.first_point_one_percent_high == 256)
                state.first_point_one_percent_high = i;
            if (collected >= target_10) {
                ten = i;
                break;
            }
        }
        if (ten >= 0) {
            float first = float(state.first_point_one_percent_high);
            // The factor equals (200 - fader) / 100: 1 at fader 100 keeps the 0.1 % bin and 0 at
            // 200 gives the 10 % bin. First 240, ten 200 and fader 150 give 220.
            white = float(int(float(ten) + (first - float(ten)) * ((white_fader - 100.0f) / -100.0f + 1.0f)));
        }
        std::cout << "white_point_f: " << white_fader << " currently_collected: " << collected
                  << " target_value: " << target_10 << " total_value: " << total
                  << " first_point_one_percent_high: " << state.first_point_one_percent_high
                  << " ten_percent_value: " << ten << " " << std::endl;
    }

    // The offsets widen the range, so black can fall below 0 and white rise above 255.
    black -= float(state.desaturate_offset_black);
    white += float(state.desaturate_offset_white);
    std::cout << "black_point: " << black << " white_point: " << white << " " << std::endl;
    // Truncates onto 0 to 100000: white 255 gives 100000 and black 10 gives 3921.
    state.black_point = int(black / 255.0f * 100000.0f);
    state.white_point = int(white / 255.0f * 100000.0f);
}
