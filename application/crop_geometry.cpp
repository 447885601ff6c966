/*
 * Pure geometry for the crop frame and the straightening line. validated_crop gives a starting
 * rectangle; crop_hit and crop_cursor turn a pointer position into grabbed edges and a cursor
 * shape; drag_crop moves those edges during a drag; and ordered_crop restores left <= right and
 * top <= bottom after it. rotation_from_line and line_fold turn a drawn line into a turn through
 * fold.
 */
#include "crop_geometry.h"

#include "angle_fold.h"

#include <algorithm>
#include <cmath>

QRect validated_crop(const QRect& crop, const QSize& image)
{
    const QRect whole(0, 0, image.width(), image.height());
    // A 640 x 480 image falls back to (0,0)-(639,479), built from corners because right and bottom
    // are inclusive.
    if (crop.isNull() || !whole.contains(crop))
        return QRect(QPoint(0, 0), QPoint(image.width() - 1, image.height() - 1));
    return crop;
}

QRectF crop_frame(const QRect& crop)
{
    // The width is 4 less than QRect's width: (10,10)-(109,59) gives a frame at (10,10) of 96 x
    // 46.
    return QRectF(crop.left(), crop.top(), crop.right() - crop.left() - 3, crop.bottom() - crop.top() - 3);
}

crop_edges crop_hit(const QRect& crop, const QPointF& p, float zoom)
{
    const QRectF f = crop_frame(crop);
    const double x0 = f.x(), y0 = f.y(), w3 = f.width(), h3 = f.height();
    // Converts 10 view pixels to scene units; at zoom 2 the bands reach 5 image pixels either side
    // of an edge.
    const double t = 10.0f / zoom;
    crop_edges hit;
    hit.right = QRectF(x0 + w3 - t, y0 - t, 2 * t, h3 + 2 * t).contains(p);
    hit.left = !hit.right && QRectF(x0 - t, y0 - t, 2 * t, h3 + 2 * t).contains(p);
    hit.top = QRectF(x0 - t, y0 - t, w3 + 2 * t, 2 * t).contains(p);
    hit.bottom = !hit.top && QRectF(x0 - t, y0 + h3 - t, w3 + 2 * t, 2 * t).contains(p);
    return hit;
}

Qt::CursorShape crop_cursor(const crop_edges& hit)
{
    if ((hit.top && hit.right) || (hit.bottom && hit.left))
        return Qt::SizeBDiagCursor;
    if ((hit.top && hit.left) || (hit.bottom && hit.right))
        return Qt::SizeFDiagCursor;
    if (hit.top || hit.bottom)
        return Qt::SizeVerCursor;
    if (hit.left || hit.right)
        return Qt::SizeHorCursor;
    return Qt::OpenHandCursor;
}

QRect drag_crop(QRect crop, const crop_edges& grabbed, const QPointF& p, const QSize& image)
{
    // Truncated toward zero, then held inside the image.
    const int x = std::clamp(int(p.x()), 0, std::max(0, image.width() - 1));
    // The upper bound is held at 0 or more so that std::clamp never gets a high below its low for
    // an empty image.
    const int y = std::clamp(int(p.y()), 0, std::max(0, image.height() - 1));
    // Edges may cross each other during a drag; ordered_crop puts them back in order afterwards.
    if (grabbed.left)
        crop.setLeft(x);
    if (grabbed.right)
        crop.setRight(x);
    if (grabbed.top)
        crop.setTop(y);
    if (grabbed.bottom)
        crop.setBottom(y);
    return crop;
}

QRect ordered_crop(QRect crop)
{
    if (crop.left() > crop.right()) {
        const int left = crop.left();
        crop.setLeft(crop.right());
        crop.setRight(left);
    }
    if (crop.top() > crop.bottom()) {
        const int top = crop.top();
        crop.setTop(crop.bottom());
        crop.setBottom(top);
    }
    return crop;
}

namespace {

float line_angle(const QPointF& start, const QPointF& end)
{
    // The angle in degrees, in (-180, 180], of the vector from end back to start.
    return float(std::atan2(start.y() - end.y(), start.x() - end.x()) * 180.0 / M_PI);
}

} // namespace

float rotation_from_line(const QPointF& start, const QPointF& end, double current)
{
    const float theta = float(double(line_angle(start, end)) - current);
    // Example: (0,0) to (0,10) gives -90; minus 90 is -180, which folds to 0, so an upright line
    // needs no turn. Subtracting current first measures the line on the unturned image.
    return fold(theta - 90.0f);
}

float line_fold(const QPointF& start, const QPointF& cursor)
{
    // The same measure as line_angle, in float, without removing the current rotation.
    const float theta = float(double(::atan2f(float(start.y() - cursor.y()), float(start.x() - cursor.x())) * 180.0f) / M_PI);
    return fold(theta - 90.0f);
}
