/*
 * Checks development_pipeline end to end on generated working images. calculate_input_histogram
 * measures a reduced copy, which sets the scale, the visible rect, the input histograms and the
 * tables. calculate_output_histogram then measures the developed result. Both are compared with
 * reduced copies developed directly through develop_image. Further tests cover an empty image, a
 * uniform image, developing a lattice in place, banded development through calculate_image, and
 * crop_copy filling outside the source.
 */
#include "development/development_pipeline.h"
#include "development/pixel_statistics.h"
#include "pipeline_fixtures.h"

#include "support/test_support.h"

#include "ks/image/image_threaded_process.h"


#include <gtest/gtest.h>

#include <iostream>
#include <random>
#include <vector>

namespace {

using namespace pipeline_fixtures;

TEST(development_pipeline, input_histogram_measures_a_reduced_copy)
{
    struct row {
        int w, h;
        int reduced_w, reduced_h;
        float scale;
    } rows[] = {{4000, 3000, 1000, 750, 4.0f}, {3000, 4000, 750, 1000, 4.0f}, {800, 600, 800, 600, 1.0f}};
    quiet_output quiet;
    for (const row& r : rows) {
        development_pipeline pipeline;
        pipeline.image_rotated_cropped = make_loaded(r.w, r.h, noise).to_crossbreed();
        pipeline.calculate_input_histogram();
        EXPECT_EQ(pipeline.image_calc_z, r.scale) << r.w;
        EXPECT_EQ(pipeline.image_calc_visible_image_rect, QRect(0, 0, r.w, r.h)) << r.w;
        float peak = 0;
        for (float v : pipeline.histogram_input.brightness)
            peak = std::max(peak, v);
        // The brightness histogram is scaled to its peak, so its largest bin is exactly 1.
        EXPECT_EQ(peak, 1.0f);
        // Noise spreads over all levels: the grey balance moved off its zero start.
        EXPECT_EQ(pipeline.table_green[128] > 0, true);
    }
}

// Both measurements read the same scattered pixels of the working image, gathered once: the
// histograms equal those of reduced copies developed straight from the working image, for
// whole and fractional reductions, with and without inversion.
TEST(development_pipeline, measurements_equal_reduced_copies_developed_from_the_working_image)
{
    struct row {
        int w, h;
        bool invert;
    } rows[] = {{4000, 3000, true}, {3001, 2003, false}, {2003, 3001, true}, {999, 1001, false}, {800, 600, true}};
    quiet_output quiet;
    auto histograms_of = [](development_pipeline& pipeline, bool develop) {
        // The copy has the size the measurement uses. develop_image is called with final output
        // on, and the develop flag picks between the developed output and the undeveloped input.
        const QSize size = reduced_size(pipeline.image_rotated_cropped.width(), pipeline.image_rotated_cropped.height());
        ks::image_unified<ks::image_crossbreed> copy(size.width(), size.height(), false);
        pipeline.develop_image(copy, true, develop);
        pixel_statistics statistics;
        statistics.clear();
        statistics.add(reinterpret_cast<const uint32_t*>(copy.impl.constBits()), size_t(size.width()) * size_t(size.height()));
        histogram_set histograms;
        histograms_from_statistics(statistics, histograms);
        return std::vector<float>(histograms.red, histograms.red + 4 * 256);
    };
    auto all_of = [](const histogram_set& h) { return std::vector<float>(h.red, h.red + 4 * 256); };
    for (const row& r : rows) {
        development_pipeline pipeline;
        pipeline.image_rotated_cropped = make_loaded(r.w, r.h, noise).to_crossbreed();
        pipeline.button_invert = r.invert;
        pipeline.tint = {140.0f, 0.7f, 0.6f};
        pipeline.slider_gamma.set_value(16.0f);
        // The input measurement must come first: the output measurement develops with the points
        // and tables it has just set.
        pipeline.calculate_input_histogram();
        pipeline.calculate_output_histogram();
        // The mapping is left as the measurement set it, so the straight copies read the same pixels.
        EXPECT_EQ(all_of(pipeline.histogram_output), histograms_of(pipeline, true)) << r.w << "x" << r.h;
        // The input histogram must match an undeveloped copy, which still applies the inversion
        // set on this row.
        EXPECT_EQ(all_of(pipeline.histogram_input), histograms_of(pipeline, false)) << r.w << "x" << r.h;
    }
}

TEST(development_pipeline, empty_working_image_clears_the_histograms_only)
{
    quiet_output quiet;
    development_pipeline pipeline;
    pipeline.histogram_input.red[3] = 1.0f;
    pipeline.histogram_output.blue[3] = 1.0f;
    // The image is empty, so the automatic points are not recomputed and black_point keeps its
    // stale 1234. Only the histograms are cleared.
    pipeline.black_point = 1234;
    pipeline.calculate_input_histogram();
    pipeline.calculate_output_histogram();
    EXPECT_EQ(pipeline.histogram_input.red[3], 0.0f);
    EXPECT_EQ(pipeline.histogram_output.blue[3], 0.0f);
    EXPECT_EQ(pipeline.black_point, 1234);
}

TEST(development_pipeline, uniform_image_develops_to_finite_values)
{
    // White minus black is 0 for a uniform image; the stretch is skipped, nothing divides by 0.
    quiet_output quiet;
    development_pipeline pipeline;
    // Every pixel is grey 0x80. Both faders sit at 100, so the black and white points both land on
    // level 128 and meet.
    pipeline.image_rotated_cropped = make_loaded(64, 48, [](int, int) { return 0xFF808080u; }).to_crossbreed();
    pipeline.slider_black_point.set_value(100);
    pipeline.slider_white_point.set_value(100);
    pipeline.calculate_input_histogram();
    EXPECT_EQ(pipeline.black_point, pipeline.white_point);
    pipeline.calculate_output_histogram();
    float sum = 0;
    for (float v : pipeline.histogram_output.brightness)
        sum += v;
    // All pixels develop to one value, so a single bin holds 1 after peak scaling and the sum is
    // exactly 1.
    EXPECT_EQ(sum, 1.0f);
}

TEST(development_pipeline, lattice_develops_in_place_like_any_source)
{
    quiet_output quiet;
    development_pipeline pipeline;
    pipeline.image_rotated_cropped = make_loaded(50, 50, noise).to_crossbreed();
    pipeline.tint = {300.0f, 0.5f, 0.3f};
    pipeline.calculate_input_histogram();
    QImage lattice(64, 4, QImage::Format_ARGB32);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 64; ++x)
            lattice.setPixel(x, y, noise(x, y));
    // A QImage copy shares its pixels until it is written. develop_lattice writes to lattice and
    // so detaches it, and original keeps the undeveloped pixels for the reference.
    const QImage original = lattice;
    pipeline.develop_lattice(lattice);
    development_source view{reinterpret_cast<const uint32_t*>(original.constBits()), 64, 4};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 64; ++x)
            ASSERT_EQ(lattice.pixel(x, y), develop_pixel_reference(pipeline, true, true, view, x, y));
}

TEST(development_pipeline, band_function_develops_what_the_whole_development_does)
{
    quiet_output quiet;
    development_pipeline pipeline;
    pipeline.image_rotated_cropped = make_loaded(90, 70, noise).to_crossbreed();
    pipeline.tint = {10.0f, 0.3f, 0.4f};
    pipeline.calculate_input_histogram();
    pipeline.image_calc_z = 0.7f;
    pipeline.image_calc_offset = {3.0f, -2.0f};
    pipeline.image_calc_visible_image_rect = QRect(0, 0, 90, 70);
    // The 120 x 100 output is larger than what the 90 x 70 source covers at scale 0.7 with offset
    // (3, -2), so both results include pixels outside the source.
    working_image whole(120, 100, false), banded(120, 100, false);
    pipeline.develop_image(whole, true, true);
    // Each band given by image_threaded_process is developed by calculate_image with its iterators
    // and band number. Put together, the bands must match develop_image byte for byte.
    ks::image_threaded_process<ks::image_crossbreed, 0>(
        banded, [&](working_image&, development_pipeline::pixel_iterator begin, development_pipeline::pixel_iterator end,
                    uint64_t band) { pipeline.calculate_image(begin, end, band, true, true, ks::image_access_argb32()); });
    EXPECT_EQ(whole.impl, banded.impl);

    // An explicit source view is read instead of the working image.
    QImage other = make_loaded(90, 70, [](int x, int y) { return noise(y, x); }).to_crossbreed().impl;
    // other holds the noise with x and y swapped, so it differs from the working image at most
    // pixels.
    ks::image_access_argb32 view{reinterpret_cast<ks::pixel_argb*>(other.bits()), 90, 70, 0};
    ks::image_threaded_process<ks::image_crossbreed, 0>(
        banded, [&](working_image&, development_pipeline::pixel_iterator begin, development_pipeline::pixel_iterator end,
                    uint64_t band) { pipeline.calculate_image(begin, end, band, true, true, view); });
    development_source plain{reinterpret_cast<const uint32_t*>(other.constBits()), 90, 70};
    EXPECT_EQ(pixel_at(banded, 50, 40), develop_pixel_reference(pipeline, true, true, plain, 50, 40));
    // The banded result now comes from the other source, so it must no longer match the whole
    // development of the working image.
    EXPECT_NE(whole.impl, banded.impl);
}

TEST(crop_copy, copies_inside_and_fills_outside)
{
    working_image source = make_loaded(10, 8, noise).to_crossbreed();
    struct row {
        const char* name;
        int left, top, width, height;
        int expected_width, expected_height;
    } rows[] = {{"inside", 2, 3, 4, 2, 4, 2},
                {"beyond every edge", -3, -2, 16, 12, 16, 12},
                {"zero size means the source's", 0, 0, 0, -1, 10, 8},
                {"wholly outside", 20, 20, 3, 3, 3, 3}};
    for (const row& r : rows) {
        // Every output pixel whose source position lies outside 0 ... 9 by 0 ... 7 gets the fill
        // colour 0xFF102030. A width of 0 or a negative height means the source's own size, as the
        // third row shows.
        working_image copy = crop_copy(source, r.left, r.top, r.width, r.height, ks::pixel_argb(0xFF102030u));
        ASSERT_EQ(copy.width(), r.expected_width) << r.name;
        ASSERT_EQ(copy.height(), r.expected_height) << r.name;
        for (int i = 0; i < copy.height(); ++i)
            for (int j = 0; j < copy.width(); ++j) {
                int x = r.left + j, y = r.top + i;
                // Copy pixel (j, i) matches source pixel (left + j, top + i), which is why
                // negative left and top shift the source right and down inside the copy.
                uint32_t expected = (x >= 0 && y >= 0 && x < 10 && y < 8) ? noise(x, y) : 0xFF102030u;
                ASSERT_EQ(pixel_at(copy, j, i), expected) << r.name << " " << j << "," << i;
            }
    }
}

} // namespace
