/*
 * Defines the six faders' ranges, initial values and settings keys, converts between fader
 * positions and values, and builds the development state. Each fader points at its namespace-scope
 * definition, and restored settings pass through the same set_value as the widget's values, so
 * stored values outside a range are clamped or ignored in the same way.
 */
#include "development/development_state.h"

#include <QCoreApplication>
#include <QSettings>

#include <algorithm>
#include <cmath>
#include <cstring>

// Captions are translated where the window shows them.
namespace development_faders {
const fader_definition values_high{QT_TRANSLATE_NOOP("MainWindow", "Hi-Color: %1%"), 0, 400, 100.0f, "values_high", 200.0f, false};
const fader_definition values_low{QT_TRANSLATE_NOOP("MainWindow", "Lo-Color: %1%"), 0, 400, 100.0f, "values_low", 200.0f, false};
const fader_definition values_desaturate{QT_TRANSLATE_NOOP("MainWindow", "Vibrance: %1"), 0, 100, 80.0f, "values_desaturate", 80.0f, false};
const fader_definition black_point{QT_TRANSLATE_NOOP("MainWindow", "Black Point: %1"), 0, 200, 100.0f, "black_point", 0.0f, false};
// The absent default 255 lies above the range; the fader clamps it to 200.
const fader_definition white_point{QT_TRANSLATE_NOOP("MainWindow", "White Point: %1"), 0, 200, 100.0f, "white_point", 255.0f, false};
// The absent default 0.0 lies outside the range; the fader ignores it and stays at 10.
const fader_definition gamma{QT_TRANSLATE_NOOP("MainWindow", "Gamma: %1"), 1, 100, 10.0f, "gamma", 0.0f, true};
} // namespace development_faders

// Only a pointer is kept, so the definition must outlive the fader; the namespace-scope constants
// do. Gamma's initial 10 becomes position 100000 and reads back as 10.
development_fader::development_fader(const fader_definition& definition)
    : definition_(&definition)
{
    set_value(definition.initial);
}

void development_fader::set_value(float value)
{
    if (definition_->logarithmic) {
        // Written negated so that NaN, which fails both comparisons, is rejected too.
        if (!(value >= float(definition_->minimum) && value <= float(definition_->maximum)))
            return;
        // Truncation loses a little: the value 2 gives position 30102, which reads back just under
        // 2.
        position_ = int(100000.0 * std::log10(double(value)));
        return;
    }
    if (std::isnan(value))
        return;
    // For values_high, 500 clamps to 400 and 150.7 truncates to 150.
    float clamped = std::clamp(value, float(definition_->minimum), float(definition_->maximum));
    position_ = int(clamped);
}

float development_fader::value_float() const
{
    if (definition_->logarithmic)
        return float(std::pow(10.0, double(position_) / 100000.0));
    return float(position_);
}

void histogram_set::clear()
{
    // Zeroes all four arrays at once; the struct holds nothing but floats.
    std::memset(this, 0, sizeof(*this));
}

float* histogram_set::channel(int index)
{
    switch (index) {
    case 0: return red;
    case 1: return green;
    case 2: return blue;
    // Any index other than 0, 1 or 2 gives brightness.
    default: return brightness;
    }
}

development_state::development_state()
    : slider_values_high(development_faders::values_high)
    , slider_values_low(development_faders::values_low)
    , slider_values_desaturate(development_faders::values_desaturate)
    , slider_black_point(development_faders::black_point)
    , slider_white_point(development_faders::white_point)
    , slider_gamma(development_faders::gamma)
{
    histogram_input.clear();
    histogram_output.clear();
}

void development_state::restore_settings(QSettings& settings)
{
    for (development_fader* fader : {&slider_values_high, &slider_values_low, &slider_values_desaturate,
                                     &slider_black_point, &slider_white_point, &slider_gamma}) {
        const fader_definition& definition = fader->definition();
        fader->set_value(settings.value(definition.settings_key, definition.absent_default).toFloat());
    }
    button_invert = settings.value(development_keys::invert_colors, true).toBool();
    button_booster = settings.value(development_keys::tint_wheel_booster, false).toBool();
    tint.hue = settings.value(development_keys::tint_wheel_hue, 0.0).toFloat();
    tint.factor = settings.value(development_keys::tint_wheel_factor, 0.0).toFloat();
    tint.saturation = settings.value(development_keys::tint_wheel_saturation, 0.5).toFloat();
}

void development_state::set_booster(bool on)
{
    // Without this check, repeating the current state would halve or double the factor a second
    // time.
    if (on == button_booster)
        return;
    button_booster = on;
    // The reference development blends factor * 0.125 without the booster and factor * 0.25 with
    // it, so 0.8 off and 0.4 on both give 0.1. Turning the booster off at 0.6 gives 1.2, capped to
    // 1, so the tint grows stronger.
    tint.factor = on ? tint.factor * 0.5f : std::min(tint.factor * 2.0f, 1.0f);
}
