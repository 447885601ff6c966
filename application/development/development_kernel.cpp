/*
 * Turns development_state into lookup tables in prepare, then maps rows of a 32-bit source image
 * through them in run and row, so prepare must come before any other call. The channel tables hold
 * inversion, grey balance and level stretch; the colour tables are indexed by spread and lightness
 * sum; and each output column gets a source column. run splits a range of output pixels into rows
 * and picks each source row by scaling. row reads, applies the tables, optionally develops colour
 * on the plain, AVX2 or AVX-512 path chosen per call, and hatches clipped pixels. The limit on the
 * vector path is held in an atomic.
 */
#include "development/development_kernel.h"

#include "development/development_kernel_colour.h"
#include "development/development_state.h"
#include "ks/foundation/simd_availability.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

// The vector colour paths (development_kernel_avx2.cpp, development_kernel_avx512.cpp).
void develop_colours_avx2(const development_kernel::colour_tables& tables, uint32_t* pixels, size_t count);
void develop_colours_avx512(const development_kernel::colour_tables& tables, uint32_t* pixels, size_t count);
void develop_run_avx2(const development_kernel::colour_tables& tables, const development_kernel::channel_tables& channels,
                      const uint32_t* source, const int32_t* columns, uint32_t* out, size_t count);
void develop_run_avx512(const development_kernel::colour_tables& tables, const development_kernel::channel_tables& channels,
                        const uint32_t* source, const int32_t* columns, uint32_t* out, size_t count);

namespace {

// Starts by allowing the widest path, so only the processor limits it until set_widest_vector_path
// is called.
std::atomic<development_kernel::vector_path> widest_allowed{development_kernel::vector_path::avx512};

constexpr int hatch_dark_odd = 0x000000, hatch_dark_even = 0x800000;
constexpr int hatch_bright_odd = 0xFFFFFF, hatch_bright_even = 0xFF8080;
constexpr int hatch_clipped[3] = {0xFF0000, 0x00FF00, 0x0000FF};

// Marks clipping with stripes: k = (x + y) / 3 makes diagonal bands 3 pixels wide, so x 4 and y 2
// fall in band 2. A dark pixel (every channel 1 or less) and a bright one (every channel 254 or
// more) alternate between two constants by band parity; any other pixel with a channel at 0 or 255
// cycles through three constants. Alpha is kept.
uint32_t hatched(uint32_t pixel, int x, int y)
{
    int b = pixel & 0xFF, g = (pixel >> 8) & 0xFF, r = (pixel >> 16) & 0xFF;
    int lowest = std::min({r, g, b}), highest = std::max({r, g, b});
    int k = (x + y) / 3;
    uint32_t alpha = pixel & 0xFF000000u;
    if (highest <= 1)
        return alpha | uint32_t((k & 1) ? hatch_dark_odd : hatch_dark_even);
    if (lowest >= 254)
        return alpha | uint32_t((k & 1) ? hatch_bright_odd : hatch_bright_even);
    if (lowest == 0 || highest == 255)
        return alpha | uint32_t(hatch_clipped[k % 3]);
    return pixel;
}

// A source coordinate: negative values are rounded up, so -0.5 reads 0.
float source_coordinate(float z, int output, float offset)
{
    // The output position scaled by z and shifted by the offset.
    float s = z * float(output) + offset;
    return s < 0.0f ? std::ceil(s) : s;
}

// The hue fraction (x * 60000) / spread, truncated towards zero, for 0 <= x <= spread <= 255,
// at index spread * 256 + x.
const uint16_t* hue_fraction_table()
{
    // Built once on the first call; the row for spread 0 stays zero, and every value is at most
    // 60000, so it fits 16 bits.
    static const std::vector<uint16_t> table = [] {
        std::vector<uint16_t> t(256 * 256, 0);
        for (int spread = 1; spread < 256; ++spread)
            for (int x = 0; x <= spread; ++x)
                t[spread * 256 + x] = uint16_t(x * 60000 / spread);
        return t;
    }();
    return table.data();
}

} // namespace

void development_kernel::set_widest_vector_path(vector_path widest)
{
    widest_allowed = widest;
}

development_kernel::vector_path development_kernel::active_vector_path()
{
    const simd_availability& simd = simd_availability::instance();
    const vector_path widest = widest_allowed;
    // Switching AVX2 off (HALVARO_DISABLE_AVX2) switches the wider path off too.
    if (!simd.avx2 || widest == vector_path::plain)
        return vector_path::plain;
    // AVX-512 is used only with the F, BW and VBMI parts present and the limit allowing it; AVX2
    // alone gives the middle path.
    if (simd.avx512_f && simd.avx512_bw && simd.avx512_vbmi && widest == vector_path::avx512)
        return vector_path::avx512;
    return vector_path::avx2;
}

void development_kernel::prepare(const development_state& state, bool final_output, bool develop, int output_width)
{
    // Hatching shows only in previews; developing needs develop and either final output or the
    // Show Result button.
    hatch_ = state.button_show_clipping && !final_output;
    developing_ = develop && (final_output || state.button_show_result);
    const float gamma = state.slider_gamma.value_float();
    // A gamma fader value of 10 gives exponent 1 and 20 gives 0.5.
    const float exponent = 1.0f / (gamma / 10.0f);
    const float tint_strength = state.tint.factor * (state.button_booster ? 0.25f : 0.125f);
    const int tint_hue = int(state.tint.hue * 1000.0f);
    const float chroma_scale = 2.0f * state.tint.saturation;
    const bool invert = state.button_invert;

    // Channel tables: inversion, then (when developing) grey balance and level stretch.
    const int black = int(float(state.black_point) * 255.0f / 100000.0f);
    const int white = int(float(state.white_point) * 255.0f / 100000.0f);
    const int span = white - black;
    // A span of 255 is the identity; a span of 0 or less (white at or below black, as a
    // uniform image gives) has no finite stretch, so the stretch is left out.
    const bool stretch = span != 255 && span > 0;
    // bytes is in blue, green, red order to match the pixel's low-to-high bytes, while wide is
    // filled reversed through 2 - c, so wide[0] belongs to red.
    const std::array<uint8_t, 256>* grey_tables[3] = {&state.table_blue, &state.table_green, &state.table_red};
    for (int c = 0; c < 3; ++c) {
        for (int i = 0; i < 256; ++i) {
            int v = invert ? 255 - i : i;
            if (developing_) {
                // The grey table works on the inverted value, and the stretch acts on its result.
                v = (*grey_tables[c])[v];
                if (stretch)
                    v = int(std::clamp(lroundf(float(v - black) * 255.0f / float(span)), 0L, 255L));
            }
            channels_.bytes[c][i] = uint8_t(v);
            channels_.wide[2 - c][i] = v;
        }
    }

    // Colour steps, tabulated over their small domains.
    colour_.tint = tint_strength > 0.0f;
    colour_.chroma_scale = chroma_scale;
    colour_.tint_strength = tint_strength;
    // sum is highest + lowest, 0 to 510; entry 511 repeats 510. Sum 255 gives lightness 50000, and
    // with exponent 0.5 a lightness of 25000 becomes 50000.
    for (int sum = 0; sum < 512; ++sum) {
        int l = std::min(sum, 510) * 100000 / 510;
        colour_.lightness[sum] = l;
        int lg = int(std::pow(float(l) / 100000.0f, exponent) * 100000.0f);
        colour_.lightness_gamma[sum] = lg;
        int tr = 0, tg = 0, tb = 0;
        if (colour_.tint)
            development_colour::hcl_to_rgb(tint_hue, 100000, lg, tr, tg, tb);
        colour_.tint_red[sum] = tr;
        colour_.tint_green[sum] = tg;
        colour_.tint_blue[sum] = tb;
        int delta = sum - 255;
        // Indexed by a difference plus 255: strength 0.125, target 200 and channel 100 give
        // lroundf(12.5) = 13, so the channel moves to 113. Entry 511 stays 0.
        colour_.tint_mix[sum] = sum < 511 ? int(lroundf(float(delta) * tint_strength)) : 0;
    }
    for (int spread = 0; spread < 256; ++spread) {
        // Spread 255 gives full chroma 100000; the scaled copy multiplies it by twice the tint
        // saturation.
        int c = spread * 100000 / 255;
        colour_.chroma[spread] = c;
        colour_.chroma_scaled[spread] = int(float(c) * chroma_scale);
    }

    // Geometry: the source column of every output column (or -1 outside the bounds).
    output_width_ = output_width;
    z_ = state.image_calc_z;
    offset_y_ = state.image_calc_offset.y;
    const QRect& bounds = state.image_calc_visible_image_rect;
    const float x0 = float(bounds.left()), x1 = float(bounds.right() + 1);
    y0_ = float(bounds.top());
    y1_ = float(bounds.bottom() + 1);
    // A negative width leaves no columns.
    source_column_.resize(size_t(std::max(output_width, 0)));
    for (int x = 0; x < output_width; ++x) {
        float sx = source_coordinate(z_, x, state.image_calc_offset.x);
        // -1 marks columns outside [x0, x1): with z 0.5, offset 10 and bounds 0 to 99, column 0
        // reads 10 and column 180 reads 100, which is outside.
        source_column_[size_t(x)] = (sx < x0 || sx >= x1) ? -1 : int(sx);
    }
    // The first unbroken run of inside columns; row relies on it being the only one, which holds
    // while the mapping rises with x.
    inside_begin_ = 0;
    while (inside_begin_ < output_width && source_column_[size_t(inside_begin_)] < 0)
        ++inside_begin_;
    inside_end_ = inside_begin_;
    while (inside_end_ < output_width && source_column_[size_t(inside_end_)] >= 0)
        ++inside_end_;
}

void development_kernel::prepare_reading(const development_state& state, int output_width)
{
    // Not developing and not hatching; the identity tables that follow make the output the plain
    // source pixels.
    prepare(state, true, false, output_width);
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 256; ++i) {
            channels_.bytes[c][i] = uint8_t(i);
            channels_.wide[c][i] = i;
        }
}

bool development_kernel::reads_inside(int output_height) const
{
    // True only when every column is inside and the first and last rows read real rows, so no
    // pixel comes out transparent black.
    if (output_width_ <= 0 || output_height <= 0 || inside_begin_ != 0 || inside_end_ != output_width_)
        return false;
    // Source rows rise with the output row: the first and the last decide.
    const float first = source_coordinate(z_, 0, offset_y_), last = source_coordinate(z_, output_height - 1, offset_y_);
    return !(first < y0_ || first >= y1_) && !(last < y0_ || last >= y1_);
}

void development_kernel::develop_colours_plain(uint32_t* pixels, size_t count) const
{
    const uint16_t* fractions = hue_fraction_table();
    const colour_tables& t = colour_;
    // Two passes. The first rebuilds the colour with gamma-adjusted lightness and the tint pulls
    // each channel toward the tint colour of that lightness. The second measures again and
    // rebuilds it with scaled chroma and the linear lightness of the new sum.
    for (size_t i = 0; i < count; ++i) {
        uint32_t p = pixels[i];
        int b = p & 0xFF, g = (p >> 8) & 0xFF, r = (p >> 16) & 0xFF;
        int highest = std::max({r, g, b}), lowest = std::min({r, g, b});
        int spread = highest - lowest, sum = highest + lowest;
        int h = development_colour::hue(r, g, b, spread, fractions);
        development_colour::hcl_to_rgb(h, t.chroma[spread], t.lightness_gamma[sum], r, g, b);
        if (t.tint) {
            r += t.tint_mix[t.tint_red[sum] - r + 255];
            g += t.tint_mix[t.tint_green[sum] - g + 255];
            b += t.tint_mix[t.tint_blue[sum] - b + 255];
        }
        highest = std::max({r, g, b});
        lowest = std::min({r, g, b});
        spread = highest - lowest;
        sum = highest + lowest;
        h = development_colour::hue(r, g, b, spread, fractions);
        development_colour::hcl_to_rgb(h, t.chroma_scaled[spread], t.lightness[sum], r, g, b);
        // Alpha passes through untouched.
        pixels[i] = (p & 0xFF000000u) | uint32_t(r << 16) | uint32_t(g << 8) | uint32_t(b);
    }
}

void development_kernel::develop_colours(uint32_t* pixels, size_t count) const
{
    switch (active_vector_path()) {
    case vector_path::avx512:
        develop_colours_avx512(colour_, pixels, count);
        break;
    case vector_path::avx2:
        develop_colours_avx2(colour_, pixels, count);
        break;
    case vector_path::plain:
        develop_colours_plain(pixels, count);
        break;
    }
}

void development_kernel::develop_pixels(const uint32_t* from, uint32_t* to, size_t count) const
{
    for (size_t i = 0; i < count; ++i) {
        uint32_t p = from[i];
        // Only the channel tables, no geometry; colour is developed afterwards over the whole
        // output.
        to[i] = (p & 0xFF000000u) | uint32_t(channels_.bytes[2][(p >> 16) & 0xFF]) << 16
            | uint32_t(channels_.bytes[1][(p >> 8) & 0xFF]) << 8 | channels_.bytes[0][p & 0xFF];
    }
    if (developing_)
        develop_colours(to, count);
}

void development_kernel::row(const uint32_t* source_row, uint32_t* out, int x_begin, int x_end, int y) const
{
    // Columns inside the bounds form one run (the mapping rises with x); the rest is
    // transparent black.
    const int inside_begin = std::clamp(inside_begin_, x_begin, x_end);
    const int inside_end = std::clamp(inside_end_, inside_begin, x_end);
    if (!source_row || inside_begin == inside_end) {
        std::fill(out + x_begin, out + x_end, 0u);
        return;
    }
    std::fill(out + x_begin, out + inside_begin, 0u);
    std::fill(out + inside_end, out + x_end, 0u);
    const int32_t* columns = source_column_.data();
    // The vector paths are taken only when developing; otherwise only the table loop below is
    // needed.
    const vector_path path = developing_ ? active_vector_path() : vector_path::plain;
    if (path != vector_path::plain) {
        // Read, table and develop in one pass of lanes.
        (path == vector_path::avx512 ? develop_run_avx512 : develop_run_avx2)(
            colour_, channels_, source_row, columns + inside_begin, out + inside_begin, size_t(inside_end - inside_begin));
    } else {
        for (int x = inside_begin; x < inside_end; ++x) {
            uint32_t p = source_row[columns[x]];
            out[x] = (p & 0xFF000000u) | uint32_t(channels_.bytes[2][(p >> 16) & 0xFF]) << 16
                | uint32_t(channels_.bytes[1][(p >> 8) & 0xFF]) << 8 | channels_.bytes[0][p & 0xFF];
        }
        if (developing_)
            develop_colours(out + inside_begin, size_t(inside_end - inside_begin));
    }
    // Hatching comes after developing, so it marks clipping in the result that is shown.
    if (hatch_)
        for (int x = inside_begin; x < inside_end; ++x)
            out[x] = hatched(out[x], x, y);
}

void development_kernel::run(const development_source& source, uint32_t* image, size_t first, size_t end) const
{
    if (first >= end || output_width_ <= 0)
        return;
    const size_t width = size_t(output_width_);
    size_t index = first;
    // Each pass covers the rest of one row. With width 100, first 150 and end 420, the pieces are
    // row 1 columns 50 to 100, rows 2 and 3 whole, and row 4 columns 0 to 20.
    while (index < end) {
        int y = int(index / width);
        int x_begin = int(index % width);
        int x_end = int(std::min(end - size_t(y) * width, width));
        float sy = source_coordinate(z_, y, offset_y_);
        const uint32_t* source_row = nullptr;
        // A row outside the vertical bounds passes a null row, which row fills with transparent
        // black.
        if (!(sy < y0_ || sy >= y1_))
            source_row = source.data + size_t(int(sy)) * size_t(source.width);
        row(source_row, image + size_t(y) * width, x_begin, x_end, y);
        index = size_t(y) * width + size_t(x_end);
    }
}
