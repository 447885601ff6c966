/*
 * Checks development_kernel on each vector path against develop_pixel_reference. A kernel is
 * prepared once from a development_state, the final-output and develop flags and the output width,
 * and is then run over index bands of a flat output buffer that reads a development_source. The
 * widest allowed path is a static setting. path_guard sets it for one test and resets it to avx512
 * afterwards, and the fixture skips any path the processor does not provide. The cases cover
 * neutral greys, single settings, level truncation, sampling geometry, clipping hatches, random
 * settings, and every 24-bit colour with a tint.
 */
#include "development/development_kernel.h"
#include "development/development_state.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <vector>

namespace {

uint32_t argb(int a, int r, int g, int b)
{
    // Packs ARGB with alpha in the top byte. The channels are not masked.
    return uint32_t(a) << 24 | uint32_t(r << 16 | g << 8 | b);
}

// Identity tables, no level stretch, gamma 10, no tint, chroma scale 1, no inversion, and a
// one-to-one mapping over a source of the given size.
development_state neutral_state(int width, int height)
{
    development_state state;
    for (int i = 0; i < 256; ++i)
        state.table_red[i] = state.table_green[i] = state.table_blue[i] = uint8_t(i);
    state.black_point = 0;
    // 100000 is the top of the point scale, level 255, so 0 ... 100000 applies no level stretch.
    state.white_point = 100000;
    state.button_invert = false;
    state.tint = tint_values{};
    // With scale 1 and offset 0, output pixel (x, y) reads source pixel (x, y), and the bounds
    // cover the whole source.
    state.image_calc_z = 1.0f;
    state.image_calc_offset = {};
    state.image_calc_visible_image_rect = QRect(0, 0, width, height);
    return state;
}

// By default the call is developed final output: develop on, with no preview hatching.
struct develop_call {
    bool final_output = true;
    bool develop = true;
};

std::vector<uint32_t> run_kernel(const development_state& state, develop_call call, const std::vector<uint32_t>& source,
                                 int source_width, int width, int height)
{
    development_kernel kernel;
    // prepare must come before run and gets the output width, which run uses to split its flat
    // band indices into x and y.
    kernel.prepare(state, call.final_output, call.develop, width);
    // Each output pixel starts as 0xDEADBEEF, so any index that no band writes shows up as a
    // mismatch.
    std::vector<uint32_t> out(size_t(width) * size_t(height), 0xDEADBEEFu);
    // The source height is taken from the vector size divided by the given source width.
    development_source view{source.data(), source_width, int(source.size() / size_t(source_width))};
    // Three uneven bands, as the band runner cuts them.
    size_t total = out.size(), third = total / 3;
    kernel.run(view, out.data(), 0, third);
    kernel.run(view, out.data(), third, 2 * third + 7 > total ? total : 2 * third + 7);
    kernel.run(view, out.data(), 2 * third + 7 > total ? total : 2 * third + 7, total);
    return out;
}

uint32_t one_pixel(const development_state& state, develop_call call, uint32_t pixel)
{
    return run_kernel(state, call, {pixel}, 1, 1, 1)[0];
}

using vector_path = development_kernel::vector_path;

struct path_guard {
    explicit path_guard(vector_path widest) { development_kernel::set_widest_vector_path(widest); }
    // On destruction the setting goes back to avx512, the widest choice, so a skipped or failing
    // test does not hold later tests on a narrower path.
    ~path_guard() { development_kernel::set_widest_vector_path(vector_path::avx512); }
};

class development_kernel_paths : public ::testing::TestWithParam<vector_path> {
protected:
    void SetUp() override
    {
        guard = std::make_unique<path_guard>(GetParam());
        // active_vector_path can be narrower than the one requested. The test then skips instead
        // of checking a path that would not run.
        if (development_kernel::active_vector_path() != GetParam())
            GTEST_SKIP() << "the processor (or HALVARO_DISABLE_AVX2) rules this path out";
    }
    std::unique_ptr<path_guard> guard;
};

TEST_P(development_kernel_paths, neutral_settings_keep_every_grey)
{
    development_state state = neutral_state(256, 1);
    std::vector<uint32_t> greys;
    for (int v = 0; v < 256; ++v)
        greys.push_back(argb(255, v, v, v));
    // All 256 greys sit in one 256-pixel row, so a single call crosses lane groups and band edges
    // with the identity settings.
    EXPECT_EQ(run_kernel(state, {}, greys, 256, 256, 1), greys);
}

TEST_P(development_kernel_paths, cases)
{
    struct row {
        const char* name;
        std::function<void(development_state&)> set;
        develop_call call;
        uint32_t in, expected;
    } rows[] = {
        {"develop off inverts only", [](development_state& s) { s.button_invert = true; s.black_point = 30000; s.tint.factor = 1; },
         {true, false}, argb(200, 10, 100, 250), argb(200, 245, 155, 5)},
        {"develop off without inversion copies", [](development_state& s) { s.tint.saturation = 0; }, {true, false},
         argb(7, 10, 100, 250), argb(7, 10, 100, 250)},
        {"preview with show result off inverts only",
         [](development_state& s) { s.button_invert = true; s.button_show_result = false; s.tint.saturation = 0; },
         {false, true}, argb(255, 10, 100, 250), argb(255, 245, 155, 5)},
        {"saturation 0 gives grey", [](development_state& s) { s.tint.saturation = 0; }, {},
         argb(255, 200, 40, 90), argb(255, 120, 120, 120)},
        // Grey 100 (l 39215) tinted towards red 200 by 0.125 or 0.25 of the difference.
        {"tint on a grey", [](development_state& s) { s.tint.factor = 1; }, {}, argb(255, 100, 100, 100),
         argb(255, 113, 87, 87)},
        {"tint with booster", [](development_state& s) { s.tint.factor = 1; s.button_booster = true; }, {},
         argb(255, 100, 100, 100), argb(255, 125, 75, 75)},
        // 10 - 0 stretched by 255 / 127 (white point 50000: W = 127).
        {"level stretch", [](development_state& s) { s.white_point = 50000; }, {}, argb(255, 10, 10, 10),
         argb(255, 20, 20, 20)},
        {"white at black skips the stretch", [](development_state& s) { s.black_point = 50000; s.white_point = 50000; },
         {}, argb(255, 10, 10, 10), argb(255, 10, 10, 10)},
        {"white below black skips the stretch", [](development_state& s) { s.black_point = 60000; s.white_point = 20000; },
         {}, argb(255, 90, 90, 90), argb(255, 90, 90, 90)},
        {"tables apply after inversion", [](development_state& s) { s.button_invert = true; s.table_green[155] = 30; },
         {}, argb(255, 100, 100, 100), argb(255, 155, 30, 155)},
    };
    for (const row& r : rows) {
        development_state state = neutral_state(1, 1);
        r.set(state);
        EXPECT_EQ(one_pixel(state, r.call, r.in), r.expected) << r.name;
        development_source view{&r.in, 1, 1};
        // Each row is also checked against the reference, so the kernel and the reference agree on
        // the same expected value.
        EXPECT_EQ(develop_pixel_reference(state, r.call.final_output, r.call.develop, view, 0, 0), r.expected) << r.name;
    }
}

// Black point 392 is 392 / 100000 * 255 = 0.9996, which truncates to level 0. The output must
// therefore match black point 0 exactly on 500 random pixels, whatever their alpha.
TEST_P(development_kernel_paths, black_point_392_truncates_to_level_0)
{
    std::mt19937 random(5);
    std::vector<uint32_t> pixels(500);
    for (uint32_t& p : pixels)
        p = random();
    development_state zero = neutral_state(500, 1);
    development_state point_392 = zero;
    point_392.black_point = 392;
    EXPECT_EQ(run_kernel(point_392, {}, pixels, 500, 500, 1), run_kernel(zero, {}, pixels, 500, 500, 1));
}

TEST_P(development_kernel_paths, geometry_outside_the_bounds_is_transparent_black)
{
    // A 4 x 3 source whose pixel (x, y) holds the grey level 4 y + x.
    std::vector<uint32_t> source;
    for (int i = 0; i < 12; ++i)
        source.push_back(argb(255, i, i, i));
    auto grey = [](int v) { return argb(255, v, v, v); };
    struct row {
        const char* name;
        calc_offset offset;
        float z;
        QRect bounds;
        int x, y;
        uint32_t expected;
    } rows[] = {
        {"-0.5 reads column 0", {-0.5f, 0.0f}, 1.0f, QRect(0, 0, 4, 3), 0, 1, grey(4)},
        {"0.5 reads column 0", {-0.5f, 0.0f}, 1.0f, QRect(0, 0, 4, 3), 1, 1, grey(4)},
        {"-1.5 rounds up to -1, outside", {0.0f, -1.5f}, 1.0f, QRect(0, 0, 4, 3), 2, 0, 0u},
        {"-1.5 + 1 rounds up to 0", {0.0f, -1.5f}, 1.0f, QRect(0, 0, 4, 3), 2, 1, grey(2)},
        {"x1 + 1 lies outside", {0.0f, 0.0f}, 1.0f, QRect(0, 0, 4, 3), 4, 0, 0u},
        {"y1 + 1 lies outside", {0.0f, 0.0f}, 1.0f, QRect(0, 0, 4, 3), 0, 3, 0u},
        {"last column inside", {0.0f, 0.0f}, 1.0f, QRect(0, 0, 4, 3), 3, 2, grey(11)},
        {"bounds smaller than the source", {0.0f, 0.0f}, 1.0f, QRect(1, 1, 2, 1), 0, 1, 0u},
        {"inside smaller bounds", {0.0f, 0.0f}, 1.0f, QRect(1, 1, 2, 1), 2, 1, grey(6)},
        {"scale 0.5: two output pixels per source pixel", {0.0f, 0.0f}, 0.5f, QRect(0, 0, 4, 3), 5, 3, grey(6)},
        {"null bounds admit nothing", {0.0f, 0.0f}, 1.0f, QRect(), 0, 0, 0u},
    };
    for (const row& r : rows) {
        development_state state = neutral_state(4, 3);
        state.image_calc_offset = r.offset;
        state.image_calc_z = r.z;
        state.image_calc_visible_image_rect = r.bounds;
        // The 6 x 5 output is larger than the 4 x 3 source, so some output pixels fall past the
        // source or the bounds.
        std::vector<uint32_t> out = run_kernel(state, {}, source, 4, 6, 5);
        EXPECT_EQ(out[size_t(r.y) * 6 + size_t(r.x)], r.expected) << r.name;
    }
}

TEST_P(development_kernel_paths, hatching_marks_clipped_pixels_in_diagonal_stripes)
{
    struct row {
        int x;
        uint32_t in, expected;
    } rows[] = {
        {0, argb(255, 0, 0, 0), argb(255, 128, 0, 0)},       {3, argb(255, 0, 0, 0), argb(255, 0, 0, 0)},
        {0, argb(255, 0, 120, 200), argb(255, 255, 0, 0)},   {3, argb(255, 0, 120, 200), argb(255, 0, 255, 0)},
        {6, argb(255, 0, 120, 200), argb(255, 0, 0, 255)},   {0, argb(255, 255, 254, 255), argb(255, 255, 128, 128)},
        {3, argb(255, 255, 254, 255), argb(255, 255, 255, 255)}, {0, argb(90, 50, 60, 70), argb(90, 50, 60, 70)},
    };
    for (const row& r : rows) {
        std::vector<uint32_t> source(8, r.in);
        development_state state = neutral_state(8, 1);
        state.button_show_clipping = true;
        // Both runs have develop off. Only the non-final call is expected to hatch; the final call
        // must return the input.
        EXPECT_EQ(run_kernel(state, {false, false}, source, 8, 8, 1)[size_t(r.x)], r.expected) << r.x << " " << std::hex << r.in;
        EXPECT_EQ(run_kernel(state, {true, false}, source, 8, 8, 1)[size_t(r.x)], r.in) << "final output is never hatched";
    }
}

// The fast path against the straightforward transcription on random pixels and settings.
TEST_P(development_kernel_paths, matches_the_reference_on_random_pixels_and_settings)
{
    // The seed depends on the path, so each path is tested on its own random rounds.
    std::mt19937 random(11 + int(GetParam()));
    auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(random); };
    const int sw = 61, sh = 37;
    std::vector<uint32_t> source(size_t(sw) * sh);
    for (int round = 0; round < 60; ++round) {
        for (uint32_t& p : source)
            p = random();
        if (round % 3 == 0) // greys and near-greys, where hue rounding is most delicate
            for (uint32_t& p : source) {
                // The low byte v sets red. Green is v plus 0 ... 3, clamped at 255, and blue is v
                // minus 0 or 1, clamped at 0, so every pixel is grey or close to it.
                int v = int(p & 0xFF), d = int((p >> 8) & 3);
                p = argb(int(p >> 24), v, std::min(255, v + d), std::max(0, v - int((p >> 10) & 1)));
            }
        development_state state = neutral_state(sw, sh);
        for (int i = 0; i < 256; ++i) {
            state.table_red[i] = uint8_t(std::clamp(i + int(random() % 61) - 30, 0, 255));
            state.table_green[i] = uint8_t(std::clamp(i + int(random() % 61) - 30, 0, 255));
            state.table_blue[i] = uint8_t(std::clamp(i + int(random() % 61) - 30, 0, 255));
        }
        // Black ranges over -10000 ... 49999 and white over 40000 ... 119999. This mix produces
        // negative levels, levels above 255, and white at or below black.
        state.black_point = int(random() % 60000) - 10000;
        state.white_point = 40000 + int(random() % 80000);
        state.slider_gamma.set_value(uniform(1.0f, 100.0f));
        state.tint.hue = uniform(0.0f, 360.0f);
        state.tint.factor = round % 4 == 0 ? 0.0f : uniform(0.0f, 1.0f);
        state.tint.saturation = uniform(0.0f, 1.0f);
        state.button_booster = random() % 2;
        state.button_invert = random() % 2;
        state.button_show_result = random() % 4 != 0;
        state.button_show_clipping = random() % 2;
        state.image_calc_z = uniform(0.3f, 2.0f);
        state.image_calc_offset = {uniform(-5.0f, 5.0f), uniform(-5.0f, 5.0f)};
        // The bounds are cut in by 0 ... 4 pixels on each side. QRect's two-point constructor
        // makes the corners inclusive.
        state.image_calc_visible_image_rect = QRect(QPoint(int(random() % 5), int(random() % 5)), QPoint(sw - 1 - int(random() % 5), sh - 1 - int(random() % 5)));
        // Final output is on in about two thirds of rounds and develop in about four fifths, so
        // the non-developed and preview branches are also random-tested.
        develop_call call{random() % 3 != 0, random() % 5 != 0};
        const int w = 45, h = 29;
        std::vector<uint32_t> out = run_kernel(state, call, source, sw, w, h);
        development_source view{source.data(), sw, sh};
        int mismatches = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                uint32_t expected = develop_pixel_reference(state, call.final_output, call.develop, view, x, y);
                // All mismatches are counted, but only the first four in a round are printed. The
                // assert then stops the test at the first failing round.
                if (out[size_t(y) * w + size_t(x)] != expected && ++mismatches < 5)
                    ADD_FAILURE() << "round " << round << " at " << x << "," << y << std::hex << ": "
                                  << out[size_t(y) * w + size_t(x)] << " != " << expected;
            }
        ASSERT_EQ(mismatches, 0) << "round " << round;
    }
}

// Every colour through the colour steps with a tint: a vector path equals the plain path on
// all of them, in the image and the colour-only form, and both equal the colour-model
// functions on a sample.
TEST_P(development_kernel_paths, every_colour_matches_with_tint)
{
    // 4096 pixels per row, over 4096 rows, covers all 2^24 RGB values with alpha 0xFF.
    development_state state = neutral_state(4096, 1);
    state.slider_gamma.set_value(14.0f);
    state.tint = {200.0f, 0.7f, 0.8f};
    std::vector<uint32_t> row(4096), out(4096), plain(4096);
    development_source view{row.data(), 4096, 1};
    development_kernel kernel;
    // The kernel is prepared once and reused for every row, as the settings do not change.
    kernel.prepare(state, true, true, 4096);
    for (uint32_t base = 0; base < (1u << 24); base += 4096) {
        for (uint32_t i = 0; i < 4096; ++i)
            row[i] = 0xFF000000u | (base + i);
        kernel.run(view, out.data(), 0, 4096);
        // The colour-only form (LUT sampling) takes its own road through the lanes.
        kernel.develop_pixels(row.data(), plain.data(), 4096);
        ASSERT_EQ(out, plain) << "pixels from " << std::hex << base;
        if (GetParam() != vector_path::plain) {
            // The static path is switched to plain for one run of the same prepared kernel and
            // then restored, so plain and vector lanes are compared on identical input.
            development_kernel::set_widest_vector_path(vector_path::plain);
            kernel.run(view, plain.data(), 0, 4096);
            development_kernel::set_widest_vector_path(GetParam());
            ASSERT_EQ(out, plain) << "colours from " << std::hex << base;
        }
        // Every 67th pixel is checked against the reference. The start column moves with each row,
        // base / 4096 modulo 67, so the samples do not repeat the same columns.
        for (int x = int(base / 4096 % 67); x < 4096; x += 67)
            ASSERT_EQ(out[size_t(x)], develop_pixel_reference(state, true, true, view, x, 0)) << std::hex << row[size_t(x)];
    }
}

std::string path_name(const ::testing::TestParamInfo<vector_path>& info)
{
    // The names must be plain identifiers, because gtest appends them to the test names.
    return info.param == vector_path::plain ? "plain" : info.param == vector_path::avx2 ? "avx2" : "avx512";
}

INSTANTIATE_TEST_SUITE_P(paths, development_kernel_paths,
                         ::testing::Values(vector_path::plain, vector_path::avx2, vector_path::avx512), path_name);

} // namespace
