/*
 * Spin boxes whose wheel handling can be switched off, so an ignored wheel event travels to the
 * parent instead of stepping the value. The double variant also gets a dark sheet, no arrow
 * buttons, no macOS focus ring and strong focus. It ignores the wheel by default.
 */
#include "spinbox.h"

#include <QWheelEvent>

namespace ks {

void spinbox::wheelEvent(QWheelEvent* event)
{
    // Ignoring the event lets Qt offer the wheel to the parent widget.
    if (ignore_wheel)
        event->ignore();
    else
        QSpinBox::wheelEvent(event);
}

spinbox_double::spinbox_double(QWidget* parent) : QDoubleSpinBox(parent)
{
    setStyleSheet(QStringLiteral(
        "QDoubleSpinBox { background:rgb(38,38,38); color:rgb(198,213,210); border: 1px solid rgb(99,99,99); "
        "selection-background-color:rgb(198,213,210); selection-color: #000; }QDoubleSpinBox:disabled { border: 1px "
        "solid rgb(75,75,75); background: rgb(47,47,47); color: rgb(100,100,100); }QToolTip{ border:1px solid "
        "rgb(99,99,99); background-image:none; background-color:rgb(47,47,47); }"));
    setAttribute(Qt::WA_MacShowFocusRect, false);
    setButtonSymbols(QAbstractSpinBox::NoButtons);
    // StrongFocus takes focus by tab or click, not by wheel.
    setFocusPolicy(Qt::StrongFocus);
}

void spinbox_double::wheelEvent(QWheelEvent* event)
{
    if (ignore_wheel)
        event->ignore();
    else
        QDoubleSpinBox::wheelEvent(event);
}

} // namespace ks
