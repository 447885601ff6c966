/*
 * Checks how development_state fills its sliders, buttons and tint: the constructor's own values,
 * and what restore_settings reads from a QSettings file. For restore_settings that means defaults
 * for absent keys, truncation, clamping into each slider's range and the rejection of an
 * out-of-range gamma. It also checks how set_booster rescales the tint factor.
 */
#include "development/development_state.h"

#include "support/test_support.h"

#include <QSettings>

#include <gtest/gtest.h>

namespace {

// A settings file with no keys still overwrites the constructed values: the black and white points
// start at 100 (see the next test) and come out as 0 and 200.
TEST(development_state, fresh_installation_takes_the_absent_key_defaults)
{
    QSettings settings(test_support::scratch_dir("fresh") + "/settings.ini", QSettings::IniFormat);
    development_state state;
    state.restore_settings(settings);
    EXPECT_EQ(state.slider_black_point.value_float(), 0.0f);
    EXPECT_EQ(state.slider_white_point.value_float(), 200.0f); // 255 clamped
    EXPECT_EQ(state.slider_values_high.value_float(), 200.0f);
    EXPECT_EQ(state.slider_values_low.value_float(), 200.0f);
    EXPECT_EQ(state.slider_values_desaturate.value_float(), 80.0f);
    EXPECT_EQ(state.slider_gamma.value_float(), 10.0f); // 0.0 lies outside the range
    EXPECT_TRUE(state.button_invert);
    EXPECT_FALSE(state.button_booster);
    EXPECT_EQ(state.tint.saturation, 0.5f);
}

TEST(development_state, built_state_before_any_setting)
{
    development_state state;
    EXPECT_EQ(state.slider_black_point.value_float(), 100.0f);
    EXPECT_EQ(state.slider_white_point.value_float(), 100.0f);
    EXPECT_EQ(state.slider_gamma.position(), 100000);
    EXPECT_EQ(state.white_point, 100000);
    EXPECT_EQ(state.first_point_one_percent_high, 255);
    EXPECT_EQ(state.values_area_high, 255.0f);
    EXPECT_TRUE(state.crop_rect.isNull());
    EXPECT_TRUE(state.image_calc_visible_image_rect.isEmpty());
    EXPECT_EQ(state.table_red[200], 0); // a development before the first measurement gives 0
    // -1 marks that no rotation is cached yet; the display update test sets it back to -1 to force
    // a new rotation.
    EXPECT_EQ(state.cached_angle, -1.0f);
}

TEST(development_state, stored_values_restore_and_gamma_outside_its_range_is_ignored)
{
    struct row {
        const char* name;
        float stored_gamma;
        float expected_gamma;
    } rows[] = {{"zero", 0.0f, 10.0f}, {"above", 150.0f, 10.0f}, {"below", 0.5f, 10.0f}, {"inside", 22.0f, 22.0f}};
    for (const row& r : rows) {
        // Each row writes its own file, so a value stored by one row cannot reach the next.
        QSettings settings(test_support::scratch_dir(QString("gamma_") + r.name) + "/settings.ini", QSettings::IniFormat);
        settings.setValue("gamma", r.stored_gamma);
        settings.setValue("black_point", 37.9f);
        settings.setValue("values_low", -5.0f);
        settings.setValue("invert_colors", false);
        settings.setValue("tint_wheel_hue", 123.5f);
        development_state state;
        state.restore_settings(settings);
        EXPECT_NEAR(state.slider_gamma.value_float(), r.expected_gamma, 1e-3f) << r.name;
        EXPECT_EQ(state.slider_black_point.value_float(), 37.0f) << r.name; // truncated
        EXPECT_EQ(state.slider_values_low.value_float(), 0.0f) << r.name;   // clamped
        EXPECT_FALSE(state.button_invert) << r.name;
        EXPECT_EQ(state.tint.hue, 123.5f) << r.name;
    }
}

// The factor is set to 0.6 before each call, so each expectation depends on one call only: booster
// on gives 0.3, booster off gives 1.0.
TEST(development_state, booster_keeps_the_tint_strength)
{
    development_state state;
    state.tint.factor = 0.6f;
    state.set_booster(true);
    EXPECT_FLOAT_EQ(state.tint.factor, 0.3f);
    state.tint.factor = 0.6f;
    state.set_booster(false);
    EXPECT_FLOAT_EQ(state.tint.factor, 1.0f);
}

} // namespace
