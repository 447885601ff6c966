/*
 * Drives development_pipeline::update_image with fixture images and views, and checks its result
 * flag, the rotated and cropped working image, and the display image. update_image returns true
 * when it rebuilds image_rotated_cropped, which follows crop_rect, button_crop_mode and
 * cached_angle. It returns false when only development settings change. The display is drawn at
 * twice the view's size with device pixel ratio 2, through image_calc_z, image_calc_offset and
 * image_calc_visible_image_rect. Further tests cover the inverted-source preview, a display shared
 * with the view and an empty loaded image.
 */
#include "development/development_pipeline.h"
#include "pipeline_fixtures.h"

#include "support/test_support.h"


#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace pipeline_fixtures;

TEST(display_update, update_rotates_only_when_angle_or_crop_change)
{
    quiet_output quiet;
    development_pipeline pipeline;
    loaded_image loaded = make_loaded(40, 30, noise);
    working_image display;
    auto view = view_of(20, 15, QPointF(0, 0), 0.5);
    EXPECT_TRUE(pipeline.update_image(loaded, view, display));
    // crop_rect starts null, and the first update sets it to the whole image.
    EXPECT_EQ(pipeline.crop_rect, QRect(0, 0, 40, 30));
    EXPECT_FALSE(pipeline.update_image(loaded, view, display));
    pipeline.slider_gamma.set_value(20);
    // A gamma change alters only the development, so no new rotation is reported.
    EXPECT_FALSE(pipeline.update_image(loaded, view, display));
    pipeline.crop_rect = QRect(5, 5, 20, 10);
    EXPECT_TRUE(pipeline.update_image(loaded, view, display));
    EXPECT_EQ(pipeline.image_rotated_cropped.width(), 20);
    EXPECT_EQ(pipeline.image_rotated_cropped.height(), 10);
    // At angle 0 the crop copies pixels unchanged: cropped (0, 0) is source (5, 5).
    EXPECT_EQ(pixel_at(pipeline.image_rotated_cropped, 0, 0), noise(5, 5));
    pipeline.button_crop_mode = true;
    // Crop mode shows the whole rotated image, so the width goes back to 40 though crop_rect is
    // still 20 wide.
    EXPECT_TRUE(pipeline.update_image(loaded, view, display));
    EXPECT_EQ(pipeline.image_rotated_cropped.width(), 40);
    pipeline.button_crop_mode = false;
    EXPECT_TRUE(pipeline.update_image(loaded, view, display));
    EXPECT_EQ(pipeline.image_rotated_cropped.width(), 20);
    pipeline.cached_angle = -1.0f; // a new image was loaded
    EXPECT_TRUE(pipeline.update_image(loaded, view, display));
    pipeline.constructing = true;
    pipeline.cached_angle = -1.0f;
    // While constructing is set, even a reset cached angle yields no rebuild.
    EXPECT_FALSE(pipeline.update_image(loaded, view, display));
}

TEST(display_update, crop_beyond_the_rotated_image_is_opaque_black)
{
    quiet_output quiet;
    development_pipeline pipeline;
    loaded_image loaded = make_loaded(40, 30, noise);
    working_image display;
    // A QRect made from two points is inclusive, so x runs from 20 to 49: 30 columns, of which 40
    // to 49 lie past the 40-pixel image.
    pipeline.crop_rect = QRect(QPoint(20, 0), QPoint(49, 29));
    pipeline.update_image(loaded, view_of(10, 10, QPointF(0, 0), 1.0), display);
    ASSERT_EQ(pipeline.image_rotated_cropped.width(), 30);
    // Cropped column 19 is source column 39, the last real one; cropped columns 20 to 29 are
    // filled black with full alpha.
    EXPECT_EQ(pixel_at(pipeline.image_rotated_cropped, 19, 7), noise(39, 7));
    for (int x = 20; x < 30; ++x)
        EXPECT_EQ(pixel_at(pipeline.image_rotated_cropped, x, 7), 0xFF000000u) << x;
}

TEST(display_update, display_is_twice_the_view_and_shows_the_visible_part)
{
    quiet_output quiet;
    development_pipeline pipeline;
    pipeline.button_invert = false;
    loaded_image loaded = make_loaded(100, 80, noise);
    working_image display;
    // A 400 x 300 view at zoom 1 whose scene starts 10 units left of and 5 above the image.
    pipeline.update_image(loaded, view_of(400, 300, QPointF(-10, -5), 1.0), display);
    ASSERT_EQ(display.width(), 800);
    ASSERT_EQ(display.height(), 600);
    EXPECT_EQ(display.impl.devicePixelRatio(), 2.0);
    EXPECT_EQ(pipeline.image_calc_visible_image_rect, QRect(0, 0, 100, 80));
    // Each working-image pixel fills 2 x 2 display pixels, and the margins are transparent.
    pipeline.image_calc_z = 0.5f;
    // With these values display x maps to image x * 0.5 - 10 and y to y * 0.5 - 5. So (20, 10)
    // reads image (0, 0), (21, 11) reads (0.5, 0.5), the same pixel, and (219, 169) reads (99.5,
    // 79.5), the last one.
    pipeline.image_calc_offset = {-10.0f, -5.0f};
    pipeline.image_calc_visible_image_rect = QRect(0, 0, 100, 80);
    const uint32_t* source = reinterpret_cast<const uint32_t*>(pipeline.image_rotated_cropped.impl.constBits());
    development_source view{source, 100, 80};
    for (auto [x, y] : {std::pair{20, 10}, {21, 11}, {50, 60}, {219, 169}, {0, 0}, {18, 8}, {220, 100}, {799, 599}})
        EXPECT_EQ(pixel_at(display, x, y), develop_pixel_reference(pipeline, false, true, view, x, y)) << x << "," << y;
    EXPECT_EQ(pixel_at(display, 18, 8), 0u); // -1 lies outside; -0.5 would read column 0
    // Display x 220 maps to image x 100, one past the last column, so it stays transparent.
    EXPECT_EQ(pixel_at(display, 220, 100), 0u);
    EXPECT_NE(pixel_at(display, 20, 10), 0u);
    EXPECT_EQ(pixel_at(display, 20, 10), pixel_at(display, 21, 11));
}

TEST(display_update, show_result_off_displays_the_inverted_source_but_measures_the_result)
{
    quiet_output quiet;
    development_pipeline pipeline;
    loaded_image loaded = make_loaded(60, 40, noise);
    working_image display;
    auto view = view_of(30, 20, QPointF(0, 0), 1.0);
    pipeline.tint = {100.0f, 1.0f, 0.9f};
    // The grey balance reads the 0.1 % points of the update before, so the second update is
    // the settled one.
    pipeline.update_image(loaded, view, display);
    pipeline.update_image(loaded, view, display);
    const histogram_set developed = pipeline.histogram_output;
    pipeline.button_show_result = false;
    pipeline.update_image(loaded, view, display);
    // Display (8, 6) maps to image (4, 3) at zoom 1; the XOR flips red, green and blue and keeps
    // alpha.
    EXPECT_EQ(pixel_at(display, 8, 6), noise(4, 3) ^ 0x00FFFFFFu);
    // The histogram still measures the developed result, so it equals the one taken while the
    // result was shown.
    EXPECT_EQ(std::vector<float>(developed.brightness, developed.brightness + 256),
              std::vector<float>(pipeline.histogram_output.brightness, pipeline.histogram_output.brightness + 256));
}

// The view holds a copy of the display image: the next update gets pixels of its own, develops
// them as an unshared update does, and leaves the shown ones alone.
TEST(display_update, display_shared_with_the_view_is_replaced_not_overwritten)
{
    quiet_output quiet;
    development_pipeline shared_pipeline, own_pipeline;
    loaded_image loaded = make_loaded(60, 40, noise);
    working_image shared_display, own_display;
    const auto view = view_of(30, 20, QPointF(0, 0), 1.0);
    shared_pipeline.update_image(loaded, view, shared_display);
    own_pipeline.update_image(loaded, view, own_display);
    working_image shown;
    // shown plays the view's copy, and before is a detached QImage copy that keeps the pixels as
    // they were shown.
    shown = shared_display;
    const QImage before = shown.impl.copy();
    for (development_pipeline* p : {&shared_pipeline, &own_pipeline})
        p->slider_gamma.set_value(25);
    shared_pipeline.update_image(loaded, view, shared_display);
    own_pipeline.update_image(loaded, view, own_display);
    EXPECT_EQ(static_cast<const QImage&>(shown.impl), before);
    EXPECT_NE(static_cast<const QImage&>(shared_display.impl), before);
    EXPECT_EQ(static_cast<const QImage&>(shared_display.impl), static_cast<const QImage&>(own_display.impl));
    EXPECT_EQ(shared_display.impl.devicePixelRatio(), 2.0);
}

TEST(display_update, no_image_clears_histograms_and_display)
{
    quiet_output quiet;
    development_pipeline pipeline;
    // A non-zero bin shows whether the histograms get cleared.
    pipeline.histogram_input.red[9] = 1.0f;
    working_image display;
    pipeline.update_image(loaded_image(), view_of(16, 8, QPointF(0, 0), 1.0), display);
    EXPECT_EQ(pipeline.histogram_input.red[9], 0.0f);
    // The 16 x 8 view still gets a 32 x 16 display, every pixel zero and so fully transparent.
    ASSERT_EQ(display.width(), 32);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x)
            ASSERT_EQ(pixel_at(display, x, y), 0u);
}

} // namespace
