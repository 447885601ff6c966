#pragma once
#include <QRect>
#include <QString>

#include <array>
#include <cstdint>

class QSettings;

// One development fader as the pipeline sees it: an integer position and a value derived
// from it. A logarithmic fader keeps int(100000 * log10(value)) as its position.
struct fader_definition {
    const char* caption;
    int minimum;
    int maximum;
    float initial;
    const char* settings_key;
    float absent_default;
    bool logarithmic;
};

class development_fader {
public:
    explicit development_fader(const fader_definition& definition);

    // Linear: truncated and clamped to the range. Logarithmic: a value outside the range
    // (or not a number) is ignored, as the widget does.
    void set_value(float value);
    // Takes the widget's slider position as it stands, so a value is never recomputed
    // through pow and log on its way in.
    void set_position(int position) { position_ = position; }
    float value_float() const;
    int position() const { return position_; }
    const fader_definition& definition() const { return *definition_; }

private:
    const fader_definition* definition_;
    int position_ = 0;
};

namespace development_faders {
extern const fader_definition values_high;
extern const fader_definition values_low;
extern const fader_definition values_desaturate;
extern const fader_definition black_point;
extern const fader_definition white_point;
extern const fader_definition gamma;
} // namespace development_faders

// The tint wheel's three values; saturation 0.5 is neutral.
struct tint_values {
    float hue = 0.0f;        // degrees, 0 <= hue < 360
    float factor = 0.0f;     // 0 ... 1
    float saturation = 0.5f; // 0 ... 1
};

// Four histograms of 256 bins, each scaled so that its peak is 1 (when it has one).
struct histogram_set {
    float red[256];
    float green[256];
    float blue[256];
    float brightness[256];

    void clear();
    float* channel(int index);
};

struct calc_offset {
    float x = 0.0f;
    float y = 0.0f;
};

// Everything the development shares between its steps: the controls it reads, the values
// one step derives for the next and the source mapping of the kernel. Plain values, so the
// pipeline runs and is tested without a window.
struct development_state {
    development_state();

    // Reads the controls' stored values; keys that are absent take the defaults of a
    // fresh installation.
    void restore_settings(QSettings& settings);

    // Keeps the tint strength when the x2 booster changes: on halves the factor, off doubles
    // it (capped at 1).
    void set_booster(bool on);

    development_fader slider_values_high;
    development_fader slider_values_low;
    development_fader slider_values_desaturate;
    development_fader slider_black_point;
    development_fader slider_white_point;
    development_fader slider_gamma;

    bool button_invert = true;
    bool button_show_result = true;
    bool button_show_clipping = false;
    bool button_crop_mode = false;
    bool button_booster = false;
    tint_values tint;

    double spin_rotation = 0.0;
    QRect crop_rect; // null: (0, 0, -1, -1)

    int32_t black_point = 0;
    int32_t white_point = 100000;
    int32_t first_point_one_percent_low = 0;
    int32_t first_point_one_percent_high = 255;
    int32_t desaturate_offset_black = 0;
    int32_t desaturate_offset_white = 0;
    float values_area_low = 0.0f;
    float values_area_high = 255.0f;
    uint32_t color_average_low = 0;  // 0x00RRGGBB
    uint32_t color_average_high = 0; // 0x00RRGGBB
    std::array<uint8_t, 256> table_red{};
    std::array<uint8_t, 256> table_green{};
    std::array<uint8_t, 256> table_blue{};
    histogram_set histogram_input{};
    histogram_set histogram_output{};

    float cached_angle = -1.0f;
    QRect cached_crop;

    calc_offset image_calc_offset;
    float image_calc_z = 1.0f;
    QRect image_calc_visible_image_rect; // admits no pixel until a caller sets it
};

// Settings keys of the controls that are not faders.
namespace development_keys {
inline constexpr const char* invert_colors = "invert_colors";
inline constexpr const char* tint_wheel_booster = "tint_wheel_booster";
inline constexpr const char* tint_wheel_hue = "tint_wheel_hue";
inline constexpr const char* tint_wheel_factor = "tint_wheel_factor";
inline constexpr const char* tint_wheel_saturation = "tint_wheel_saturation";
inline constexpr const char* jpeg_quality = "settings_jpeg_quality";
} // namespace development_keys
