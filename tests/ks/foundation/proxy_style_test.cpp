/*
 * Checks ks::proxy_style's overridden style hints and shows that, on a slider, a left click on the
 * groove jumps the handle to the click point. The first test compares the hints with the
 * application and base styles. The second sends synthetic press and release events to a shown
 * slider.
 */
#include "ks/foundation/proxy_style.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSlider>
#include <QStyleFactory>
#include <gtest/gtest.h>

TEST(proxy_style, hints)
{
    ks::proxy_style style;
    const QStyle* app_style = QApplication::style();
    // Before any setter runs, both delays start at the application style's values.
    EXPECT_EQ(style.wake_up_delay, app_style->styleHint(QStyle::SH_ToolTip_WakeUpDelay));
    EXPECT_EQ(style.fall_asleep_delay, app_style->styleHint(QStyle::SH_ToolTip_FallAsleepDelay));

    style.set_tooltip_delay(2000);
    style.set_tooltip_cooldown(123);
    const struct {
        const char* name;
        QStyle::StyleHint hint;
        int expected;
    } rows[] = {
        {"combo box list", QStyle::SH_ComboBox_Popup, 0},
        {"slider jumps on left button", QStyle::SH_Slider_AbsoluteSetButtons, int(Qt::LeftButton)},
        {"tool-tip wake-up", QStyle::SH_ToolTip_WakeUpDelay, 2000},
        {"tool-tip fall-asleep", QStyle::SH_ToolTip_FallAsleepDelay, 123},
        {"others from the base style", QStyle::SH_Slider_PageSetButtons, style.baseStyle()->styleHint(QStyle::SH_Slider_PageSetButtons)},
    };
    // Hints the style does not override are passed through from baseStyle unchanged.
    for (const auto& r : rows)
        EXPECT_EQ(style.styleHint(r.hint), r.expected) << r.name;
}

TEST(proxy_style, left_click_on_slider_groove_moves_handle_there)
{
    // Allocated with new and parented to the slider, so destroying the slider deletes it; setStyle
    // by itself does not take ownership.
    auto* style = new ks::proxy_style;
    QSlider slider(Qt::Horizontal);
    slider.setStyle(style);
    style->setParent(&slider);
    slider.setRange(0, 1000);
    slider.setPageStep(10);
    slider.resize(400, 30);
    slider.show();

    // x 300 of 400 pixels maps to about 300/400 of 1000, that is 750; the tolerance of 30 allows
    // for groove margins and handle width.
    QPoint at(300, 15);
    QMouseEvent press(QEvent::MouseButtonPress, at, slider.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&slider, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, slider.mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&slider, &release);
    // A page step would leave it at 10; a jump puts it near three quarters.
    EXPECT_NEAR(slider.value(), 750, 30);
}
