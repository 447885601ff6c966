/*
 * Paints a histogram pane from four 256-bin series. Nothing is drawn while no brightness bin is
 * above zero. Otherwise each series becomes a step outline, the brightness outline is filled in
 * translucent white and all four are stroked with translucent pens, after which each non-negative
 * marker becomes a vertical line in the last pen.
 */
#include "development/histogram_painting.h"

#include <QPainter>
#include <QPen>
#include <QPolygonF>

#include <cmath>

namespace {

// Two points per bin make flat steps, framed by points just below the bottom-left and bottom-right
// corners: 2 * 256 + 2 = 514.
QPolygonF step_outline(const float* bins, int x1, int y1, int x2, int y2, float width, float height)
{
    QPolygonF points;
    points.reserve(514);
    points << QPointF(x1, y2 + 1);
    for (int k = 0; k < 256; ++k) {
        float v = bins[k];
        float a = std::log10(std::log10(9.0f * v + 1.0f) * 9.0f + 1.0f);
        // Fraction is the distance from the top as a share of height: value 0 gives a = 0, the
        // bottom; value 1 gives log10(10) = 1, the top; a non-empty bin whose a is under 0.1 is
        // drawn at 0.9.
        float fraction = (a > 0.0f && a < 0.1f) ? 0.9f : 1.0f - a;
        double y = double(float(y1) + fraction * height);
        points << QPointF(double(float(x1) + float(k) / 256.0f * width), y)
               << QPointF(double(float(x1) + float(k + 1) / 256.0f * width), y);
    }
    points << QPointF(x2 + 1, y2 + 1);
    return points;
}

} // namespace

void draw_histogram(QPainter* painter, QRect rect, const float* red, const float* green, const float* blue,
                    const float* brightness, int marker_1, int marker_2)
{
    const int x1 = rect.left(), y1 = rect.top(), x2 = rect.right(), y2 = rect.bottom();
    const float width = float(x2 + 1 - x1);
    const float height = float(y2 + 1 - y1);

    bool any = false;
    for (int k = 0; k < 256 && !any; ++k)
        any = brightness[k] > 0.0f;
    if (!any)
        return;

    const QPolygonF red_outline = step_outline(red, x1, y1, x2, y2, width, height);
    const QPolygonF green_outline = step_outline(green, x1, y1, x2, y2, width, height);
    const QPolygonF blue_outline = step_outline(blue, x1, y1, x2, y2, width, height);
    const QPolygonF brightness_outline = step_outline(brightness, x1, y1, x2, y2, width, height);

    QPen pen;
    pen.setWidthF(2.0);
    pen.setStyle(Qt::SolidLine);
    painter->setPen(Qt::NoPen);
    painter->setBrush(QBrush(QColor(255, 255, 255, 64)));
    painter->drawPolygon(brightness_outline, Qt::OddEvenFill);

    pen.setColor(QColor(255, 0, 0, 128));
    painter->setPen(pen);
    painter->drawPolyline(red_outline);
    pen.setColor(QColor(0, 255, 0, 128));
    painter->setPen(pen);
    painter->drawPolyline(green_outline);
    pen.setColor(QColor(0, 128, 255, 128));
    painter->setPen(pen);
    painter->drawPolyline(blue_outline);
    pen.setColor(QColor(255, 255, 255, 128));
    painter->setPen(pen);
    painter->drawPolyline(brightness_outline);

    for (int marker : {marker_1, marker_2}) {
        if (marker < 0)
            continue;
        // Bin 255 maps to x1 + width, which is x2 + 1.
        int x = int(float(marker) / 255.0f * width + float(x1));
        painter->drawLine(x, 0, x, y2 + 1);
    }
}
