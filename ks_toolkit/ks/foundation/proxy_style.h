#pragma once
#include <QProxyStyle>

namespace ks {

// The application style: combo boxes open as plain drop-down lists, a left click on a slider's
// groove jumps there (the faders rely on it), and the tool-tip delays are settable.
class proxy_style : public QProxyStyle {
    Q_OBJECT
public:
    // Starts with the current application style's tool-tip delays.
    proxy_style();

    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* return_data = nullptr) const override;

public slots:
    void set_tooltip_delay(int delay);
    void set_tooltip_cooldown(int delay);

public:
    int wake_up_delay;
    int fall_asleep_delay;
};

} // namespace ks
