#pragma once
#include "ks/image/image_unified.h"

#include <QString>

// Rotate mode's "Auto": the angle in degrees that straightens the loaded image, found by the
// edge finder with the window's options, timed as "auto_align" and written to standard output
// as the "calculated_angle" line. False with the reason when the edge finder failed (an image
// that is not 32-bit, memory, an assertion); *angle is then untouched.
bool auto_align_angle(const ks::image_unified<ks::image_freeimage>& image, float* angle, QString* reason) noexcept;
