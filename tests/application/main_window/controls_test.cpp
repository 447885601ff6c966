/*
 * Drives the main window through the window_test fixture. It covers a gamma slider click, the tint
 * booster, settings carried from one window to the next, and keyboard shortcuts in the main and
 * log windows. Before each test, SetUp writes a 320 x 200 negative TIFF for windows that need a
 * loaded image. State passes between windows through QSettings, so the order inside each test
 * matters.
 */
#include "main_window_fixture.h"

#include "ks/foundation/application_log.h"
#include "ks/widgets/log_window.h"

#include <QTest>

#include <cmath>

namespace {

using namespace main_window_test;

class controls : public window_test {
protected:
    void SetUp() override
    {
        window_test::SetUp();
        const QString folder = test_support::scratch_dir("controls");
        negative = folder + "/negative.tif";
        ASSERT_TRUE(test_support::make_negative_tiff(negative, 320, 200, {280, 0.0}));
    }
    QString negative;
};

// Weights the brightness histogram by bin index, giving one number that moves when the output
// distribution shifts.
float peak_bin_sum(const histogram_set& h)
{
    float sum = 0;
    for (int i = 0; i < 256; ++i)
        sum += h.brightness[i] * float(i);
    return sum;
}

TEST_F(controls, a_click_on_the_gamma_groove_develops_stores_and_shows_the_result)
{
    auto window = make_window({negative});
    window->resize(1050, 897);
    window->show();
    settle();
    window->update_image();
    ks::fader_long_round* gamma = window->slider_gamma;
    // Turns show result off and on again, with a development after each, to get a shown result as
    // the baseline.
    window->button_show_result->setChecked(false);
    window->update_image();
    window->button_show_result->setChecked(true);
    window->update_image();
    const QImage display_before = window->widget_image_area->image_display.impl.copy();
    const float output_before = peak_bin_sum(window->pipeline.histogram_output);
    const float shown_before = gamma->shown_number();
    // Left off before the click, so the check below proves the click switches it back on.
    window->button_show_result->setChecked(false);

    // Well to the right of the knob at 1.00: a gamma of several.
    QTest::mouseClick(gamma, Qt::LeftButton, Qt::NoModifier, QPoint(gamma->width() * 7 / 8, gamma->height() - 10));
    settle();

    EXPECT_TRUE(window->button_show_result->isChecked());
    EXPECT_GT(gamma->shown_number(), shown_before + 1.0f);
    const float stored = QSettings().value("gamma").toFloat();
    // The stored gamma is 10 to the power position / 100000; for example, position 150000 gives
    // about 31.6.
    EXPECT_NEAR(stored, float(std::pow(10.0, gamma->sliderPosition() / 100000.0)), 1e-4);
    EXPECT_GT(stored, 20.0f);
    // The stored value comes back to the same position: no drift through pow and log.
    window->pipeline.slider_gamma.set_value(stored);
    // Setting the stored value must give back the slider's exact position.
    EXPECT_EQ(window->pipeline.slider_gamma.position(), gamma->sliderPosition());
    EXPECT_FALSE(window->widget_image_area->image_display.impl == display_before);
    EXPECT_NE(peak_bin_sum(window->pipeline.histogram_output), output_before);
}

TEST_F(controls, the_booster_keeps_the_tint_strength)
{
    struct case_ {
        float factor;
        bool booster_before;
        float after_first, after_second;
    };
    // Switching the booster on halves the factor and switching it off doubles it, capped at 1. So
    // 0.7 doubled gives 1.0, not 1.4, and the second switch gives 0.5, not 0.7.
    const case_ cases[] = {
        {0.8f, false, 0.4f, 0.8f},
        {0.7f, true, 1.0f, 0.5f},
    };
    for (const case_& c : cases) {
        SCOPED_TRACE(c.factor);
        // Set before the window is made, so the window starts in that booster state.
        QSettings().setValue("tint_wheel_booster", c.booster_before);
        auto window = make_window();
        window->tint_wheel->factor = c.factor;
        window->checkbox_booster->click();
        EXPECT_FLOAT_EQ(window->tint_wheel->factor, c.after_first);
        EXPECT_FLOAT_EQ(QSettings().value("tint_wheel_factor").toFloat(), c.after_first);
        EXPECT_EQ(QSettings().value("tint_wheel_booster").toBool(), !c.booster_before);
        window->checkbox_booster->click();
        EXPECT_FLOAT_EQ(window->tint_wheel->factor, c.after_second);
        // After two clicks the pipeline is back to the starting booster state.
        EXPECT_EQ(window->pipeline.button_booster, c.booster_before);
    }
}

TEST_F(controls, a_first_start_sets_the_defaults_and_a_second_window_restores_the_changes)
{
    {
        auto first = make_window();
        // The values expected when a window starts for the first time.
        EXPECT_EQ(first->slider_values_high->sliderPosition(), 200);
        EXPECT_EQ(first->slider_values_low->sliderPosition(), 200);
        EXPECT_EQ(first->slider_black_point->sliderPosition(), 0);
        EXPECT_EQ(first->slider_white_point->sliderPosition(), 200);
        EXPECT_EQ(first->slider_values_desaturate->sliderPosition(), 80);
        EXPECT_FLOAT_EQ(first->slider_gamma->current_value(), 10.0f);
        EXPECT_TRUE(first->button_invert->isChecked());
        EXPECT_FLOAT_EQ(QSettings().value("values_low").toFloat(), 200.0f);
        EXPECT_FLOAT_EQ(QSettings().value("white_point").toFloat(), 200.0f);
        EXPECT_TRUE(QSettings().value("loaded_image").toString().isEmpty());

        first->slider_values_high->set_value(250, true);
        first->slider_black_point->set_value(30, true);
        first->slider_gamma->set_value(14.5f, true);
        first->tint_wheel->hue = 120.0f;
        first->tint_wheel->factor = 0.6f;
        first->tint_wheel->saturation = 0.3f;
        // Setting the fields does not notify, so the signal is emitted by hand to store them.
        emit first->tint_wheel->changed(120.0f, 0.3f, 0.6f);
        // Turning the booster on halves 0.6 to 0.3, as checked in the second window.
        first->checkbox_booster->click();
        first->button_invert->click();
        first->show();
        first->setGeometry(40, 50, 1000, 700);
        settle();
        // Closes the first window inside the block, before the second one reads the settings.
        first->close();
    }
    auto second = make_window();
    int changed_signals = 0;
    // Restoring the wheel must not emit changed, as the count of 0 below checks.
    QObject::connect(second->tint_wheel, &::tint_wheel::changed, [&] { ++changed_signals; });
    EXPECT_EQ(second->slider_values_high->sliderPosition(), 250);
    EXPECT_EQ(second->slider_black_point->sliderPosition(), 30);
    EXPECT_NEAR(second->slider_gamma->current_value(), 14.5f, 1e-3);
    EXPECT_FLOAT_EQ(second->tint_wheel->hue, 120.0f);
    EXPECT_FLOAT_EQ(second->tint_wheel->factor, 0.3f); // halved by the booster
    EXPECT_FLOAT_EQ(second->tint_wheel->saturation, 0.3f);
    EXPECT_TRUE(second->checkbox_booster->isChecked());
    EXPECT_FALSE(second->button_invert->isChecked());
    EXPECT_EQ(second->size(), QSize(1000, 700));
    EXPECT_EQ(changed_signals, 0);
    EXPECT_FLOAT_EQ(second->pipeline.tint.hue, 120.0f); // the first development read the wheel
}

TEST_F(controls, shortcuts_act_in_every_window_and_the_log_keys_only_in_the_main_one)
{
    auto window = make_window({negative});
    window->show();
    QApplication::setActiveWindow(window.get());
    settle();
    ks::application_log* log = ks::application_log::instance();
    ASSERT_NE(log, nullptr);
    QWidget* log_window = static_cast<QWidget*>(log->window());
    ASSERT_NE(log_window, nullptr);
    QWidget other;
    other.show();

    struct case_ {
        const char* name;
        Qt::Key key;
        bool rotate_mode;
        ks::button_dark* button; // toggled by the key; null: none
    };
    const case_ cases[] = {
        {"Q", Qt::Key_Q, false, window->button_show_result},
        {"E", Qt::Key_E, false, window->button_hatching},
        {"C", Qt::Key_C, false, window->button_crop},
        {"R", Qt::Key_R, false, window->button_rotate},
        {"Escape in rotate mode", Qt::Key_Escape, true, window->button_rotate},
        {"Escape outside rotate mode", Qt::Key_Escape, false, nullptr},
    };
    // Runs every key with the main window active and then with the log window active.
    for (QWidget* active : {static_cast<QWidget*>(window.get()), log_window}) {
        active->show();
        QApplication::setActiveWindow(active);
        settle();
        for (const case_& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (active == log_window ? " in the log window" : " in the main window"));
            window->button_rotate->setChecked(c.rotate_mode);
            const bool rotate_before = window->button_rotate->isChecked();
            const bool before = c.button ? c.button->isChecked() : false;
            QTest::keyClick(active, c.key);
            if (c.button)
                EXPECT_NE(c.button->isChecked(), before);
            else
                EXPECT_EQ(window->button_rotate->isChecked(), rotate_before);
            // Puts the toggled button back, so one case cannot affect the next.
            if (c.button)
                c.button->setChecked(before);
        }
    }

    // Ctrl+Shift+L must show the log only when the main window is active; pressed in another
    // window it does nothing.
    log_window->hide();
    QApplication::setActiveWindow(&other);
    settle();
    QTest::keyClick(&other, Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
    settle();
    EXPECT_FALSE(log_window->isVisible());
    QApplication::setActiveWindow(window.get());
    settle();
    QTest::keyClick(window.get(), Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
    settle();
    EXPECT_TRUE(log_window->isVisible());
    log_window->hide();
}

} // namespace
