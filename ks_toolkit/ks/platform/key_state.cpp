/*
 * Reports that live key-state queries are unsupported, yet still answers for Shift, Control, Alt
 * and Meta from the modifier state Qt queries, and false for every other key.
 */
#include "ks/platform/key_state.h"

#include <QGuiApplication>

namespace ks {

bool get_key_state_supported()
{
    return false;
}

bool get_key_state(int key)
{
    const Qt::KeyboardModifiers held = QGuiApplication::queryKeyboardModifiers();
    switch (key) {
    case Qt::Key_Shift:
        return held.testFlag(Qt::ShiftModifier);
    case Qt::Key_Control:
        return held.testFlag(Qt::ControlModifier);
    case Qt::Key_Alt:
        return held.testFlag(Qt::AltModifier);
    case Qt::Key_Meta:
        return held.testFlag(Qt::MetaModifier);
    default:
        return false;
    }
}

} // namespace ks
