/*
 * Wraps the base style to fix a few behaviours: combo popups, slider clicks and tooltip timing.
 * The tooltip delays are read once when the style is built and can then be changed through the
 * setters; every other hint goes to the base style.
 */
#include "ks/foundation/proxy_style.h"

#include <QApplication>

namespace ks {

namespace {

int current_style_hint(const QStyle* fallback, QStyle::StyleHint hint)
{
    // Under a QApplication the current application style answers, otherwise the given fallback.
    const QStyle* style = qobject_cast<QApplication*>(QCoreApplication::instance()) ? QApplication::style() : fallback;
    return style->styleHint(hint, nullptr, nullptr, nullptr);
}

} // namespace

proxy_style::proxy_style()
    : wake_up_delay(current_style_hint(baseStyle(), SH_ToolTip_WakeUpDelay))
    , fall_asleep_delay(current_style_hint(baseStyle(), SH_ToolTip_FallAsleepDelay))
{
}

int proxy_style::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                           QStyleHintReturn* return_data) const
{
    switch (hint) {
    // Combo boxes drop down a plain list instead of a popup over the current item.
    case SH_ComboBox_Popup:
        return 0;
    case SH_Slider_AbsoluteSetButtons:
        // A left click moves the slider straight to the clicked position.
        return Qt::LeftButton;
    case SH_ToolTip_WakeUpDelay:
        return wake_up_delay;
    case SH_ToolTip_FallAsleepDelay:
        return fall_asleep_delay;
    default:
        return QProxyStyle::styleHint(hint, option, widget, return_data);
    }
}

void proxy_style::set_tooltip_delay(int delay)
{
    wake_up_delay = delay;
}

void proxy_style::set_tooltip_cooldown(int delay)
{
    fall_asleep_delay = delay;
}

} // namespace ks
