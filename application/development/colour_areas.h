#pragma once

struct development_state;
struct pixel_statistics;

// Measures the bounds of the darkest and the brightest share of the pixels (chosen by the
// Lo-Color and Hi-Color faders) on the brightness histogram and the average colour of each
// area: values_area_low/high and color_average_low/high.
void calculate_colour_areas(development_state& state, const pixel_statistics& statistics);
