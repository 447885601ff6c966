#pragma once

namespace ks {

// Whether the platform can say which keys are held at this moment. Linux offers no such
// query to an application, so callers follow key events instead.
bool get_key_state_supported();

// Whether the key (a Qt::Key code) is held: the modifier keys are answered from the
// keyboard state Qt keeps; any other key reads as not held.
bool get_key_state(int key);

} // namespace ks
