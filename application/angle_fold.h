#pragma once

// The negated deviation of an angle in degrees from the nearest multiple of 90, in (-45, 45]:
// the turn that makes a line at that angle vertical or horizontal. fold(45) = fold(315) = 45.
float fold(float degrees);
