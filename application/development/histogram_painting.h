#pragma once
#include <QRect>

class QPainter;

// Paints one histogram pane: the brightness series filled, the four series as step outlines,
// and up to two vertical markers (bins; -1 draws none). Bin values are 0 ... 1 and drawn on a
// doubled logarithmic scale so that any non-empty bin is at least a tenth of the pane high.
// The painter keeps the last pen and the brush.
void draw_histogram(QPainter* painter, QRect rect, const float* red, const float* green, const float* blue,
                    const float* brightness, int marker_1, int marker_2);
