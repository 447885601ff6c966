#pragma once

struct development_state;

// Builds table_red/green/blue, which move the average colours of the darkest and the
// brightest area towards grey (and, with less vibrance, towards black and white), and the
// two desaturate offsets that the automatic points apply.
void calculate_gray_adjust(development_state& state);
