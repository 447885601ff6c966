/*
 * Develops one target pixel straight from the state: maps (x, y) into the source through zoom and
 * offset, inverts, applies the channel tables, stretches between the black and white points,
 * raises HCL luminance to the gamma exponent, blends toward the tint hue, scales chroma and, on
 * preview output only, paints clipping hatches.
 */
#include "development/development_kernel.h"
#include "development/development_state.h"

#include "ks/image/color_models.h"

#include <algorithm>
#include <cmath>

// Deliberately plain: one pixel at a time, every step as written, every conversion through
// the colour-model functions. The fast paths are tested against this.
uint32_t develop_pixel_reference(const development_state& state, bool final_output, bool develop,
                                 const development_source& source, int x, int y)
{
    // Hatching is a preview aid: final output never gets it, and a preview develops only while
    // show_result is on.
    const bool hatch = state.button_show_clipping && !final_output;
    const bool developing = develop && (final_output || state.button_show_result);
    const float g = state.slider_gamma.value_float();
    // Gamma 10 gives exponent 1, so luminance is unchanged; gamma 20 gives 0.5, turning luminance
    // 25000 into 50000.
    const float e = 1.0f / (g / 10.0f);
    // The booster doubles the blend: factor 0.8 blends 10% of the tint without it and 20% with it.
    const float f = state.tint.factor * (state.button_booster ? 0.25f : 0.125f);
    const int hk = int(state.tint.hue * 1000.0f);
    const float s = 2.0f * state.tint.saturation;
    const bool invert = state.button_invert;
    // A black point of 10000 on the 0 ... 100000 scale gives B = 25; a white point of 100000 gives
    // W = 255.
    const int B = int(float(state.black_point) * 255.0f / 100000.0f);
    const int W = int(float(state.white_point) * 255.0f / 100000.0f);
    const int A = W - B;
    const QRect& bounds = state.image_calc_visible_image_rect;
    const float X0 = float(bounds.left()), Y0 = float(bounds.top());
    const float X1 = float(bounds.right() + 1), Y1 = float(bounds.bottom() + 1);

    float sx = state.image_calc_z * float(x) + state.image_calc_offset.x;
    float sy = state.image_calc_z * float(y) + state.image_calc_offset.y;
    // ceil moves a negative coordinate toward zero: -0.5 becomes -0, which passes a bound at 0 and
    // reads column 0; -1.5 becomes -1 and is rejected.
    if (sx < 0.0f)
        sx = std::ceil(sx);
    if (sy < 0.0f)
        sy = std::ceil(sy);
    if (sx < X0 || sx >= X1 || sy < Y0 || sy >= Y1)
        return 0;
    uint32_t p = source.data[size_t(int(sy)) * size_t(source.width) + size_t(int(sx))];
    int blue = p & 0xFF, green = (p >> 8) & 0xFF, red = (p >> 16) & 0xFF;
    uint32_t alpha = p >> 24;
    if (invert) {
        red = 255 - red;
        green = 255 - green;
        blue = 255 - blue;
    }
    if (developing) {
        red = state.table_red[red];
        green = state.table_green[green];
        blue = state.table_blue[blue];
        // Spans of exactly 255, or of 0 or less, skip the stretch. With B = 25 and A = 230, the
        // value 140 becomes round(115 * 255 / 230) = 128.
        if (A != 255 && A > 0) {
            auto level = [&](int v) {
                return int(std::clamp(lroundf(float(v - B) * 255.0f / float(A)), 0L, 255L));
            };
            red = level(red);
            green = level(green);
            blue = level(blue);
        }
        int h, c, l;
        ks::rgb_to_hcl((unsigned char)red, (unsigned char)green, (unsigned char)blue, h, c, l);
        l = int(powf(float(l) / 100000.0f, e) * 100000.0f);
        ks::hcl_to_rgb_8<int>(h, c, l, red, green, blue);
        if (f > 0.0f) {
            int tr, tg, tb;
            // The tint colour has the tint hue, chroma 100000 and the pixel's own luminance; each
            // channel moves toward it by the fraction f.
            ks::hcl_to_rgb_8<int>(hk, 100000, l, tr, tg, tb);
            red = red + int(lroundf(float(tr - red) * f));
            green = green + int(lroundf(float(tg - green) * f));
            blue = blue + int(lroundf(float(tb - blue) * f));
        }
        ks::rgb_to_hcl((unsigned char)red, (unsigned char)green, (unsigned char)blue, h, c, l);
        c = int(float(c) * s);
        ks::hcl_to_rgb_8<int>(h, c, l, red, green, blue);
    }
    if (hatch) {
        int lowest = std::min({red, green, blue}), highest = std::max({red, green, blue});
        int k = (x + y) / 3;
        // k steps once every three pixels along x + y, giving diagonal stripes: near-black
        // alternates (128, 0, 0) and black, near-white alternates white and (255, 128, 128), and
        // other clipped pixels cycle pure red, green and blue.
        if (red <= 1 && green <= 1 && blue <= 1) {
            red = (k % 2) ? 0 : 128;
            green = blue = 0;
        } else if (red >= 254 && green >= 254 && blue >= 254) {
            red = 255;
            green = blue = (k % 2) ? 255 : 128;
        } else if (lowest == 0 || highest == 255) {
            red = k % 3 == 0 ? 255 : 0;
            green = k % 3 == 1 ? 255 : 0;
            blue = k % 3 == 2 ? 255 : 0;
        }
    }
    return (alpha << 24) | uint32_t(red << 16) | uint32_t(green << 8) | uint32_t(blue);
}
