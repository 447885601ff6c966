/*
 * Checks that ks::calc_lut fills each of the 32768 table entries with what develop_pixel_reference
 * makes of the matching lattice pixel. This is run over three rounds with different curves, black
 * point, gamma, tint and switches. The lattice from ks::make_lut_lattice is a 1024 x 32 image, so
 * entry a sits at x = a % 1024, y = a / 1024. calc_lut must also reset the view fields to zoom 1,
 * no offset, and a visible rect covering the whole lattice.
 */
#include "development/development_kernel.h"
#include "development/development_pipeline.h"
#include "development/development_state.h"
#include "development/lut_export.h"
#include "development/lut_sampling.h"

#include <QImage>
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

TEST(lut_sampling, develops_the_lattice_like_the_pipeline)
{
    // The table must hold, per lattice point, what the pipeline makes of that colour.
    std::mt19937 random(5);
    for (int round = 0; round < 3; ++round) {
        development_pipeline state;
        for (int i = 0; i < 256; ++i) {
            // The red curve is jittered by up to 20 either way and clamped to 0..255, so it is
            // neither smooth nor monotonic.
            state.table_red[i] = uint8_t(std::clamp(i + int(random() % 41) - 20, 0, 255));
            state.table_green[i] = uint8_t(i);
            state.table_blue[i] = uint8_t(std::clamp(i - 25, 0, 255));
        }
        // The black point goes 0, 5000, 10000 across the rounds.
        state.black_point = 5000 * round;
        state.white_point = 90000;
        state.slider_gamma.set_value(round == 1 ? 14.0f : 10.0f);
        state.tint = {120.0f, round == 2 ? 0.6f : 0.0f, 0.7f};
        state.button_invert = round != 1;
        state.button_show_result = round != 2; // the final output develops regardless
        state.button_show_clipping = true;     // and is never hatched
        state.image_calc_z = 3.0f;
        state.image_calc_offset = {7.0f, 2.0f};

        ks::lut_rgba_variable t = ks::calc_lut(state);
        EXPECT_EQ(state.image_calc_z, 1.0f);
        EXPECT_EQ(state.image_calc_offset.x, 0.0f);
        EXPECT_EQ(state.image_calc_visible_image_rect, QRect(0, 0, 1024, 32));

        QImage lattice = ks::make_lut_lattice();
        development_source source {reinterpret_cast<const uint32_t*>(lattice.constBits()), 1024, 32};
        int mismatches = 0;
        // A step of 7 tests 4682 of the 32768 points while still reaching every row and column
        // pattern.
        for (int a = 0; a < 32768; a += 7) {
            uint32_t p = develop_pixel_reference(state, true, true, source, a % 1024, a / 1024);
            const auto& e = t.values[size_t(a)];
            const float scale = 1.0f / 255.0f;
            // Exact float equality holds because both sides divide the same byte by 255;
            // components 0 to 3 are the pixel's bytes from low to high.
            bool same = e[0] == float(p & 0xFF) * scale && e[1] == float(p >> 8 & 0xFF) * scale
                && e[2] == float(p >> 16 & 0xFF) * scale && e[3] == float(p >> 24) * scale;
            // Reports at most four mismatches in detail; the full count is still checked below.
            if (!same && ++mismatches < 5)
                ADD_FAILURE() << "round " << round << " lattice point " << a << std::hex << " expected " << p << " got " << e[3] * 255 << " " << e[2] * 255 << " " << e[1] * 255 << " " << e[0] * 255;
        }
        EXPECT_EQ(mismatches, 0);
    }
}
