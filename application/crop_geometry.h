#pragma once
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <Qt>

// The crop frame of crop mode in image pixels (left, top, right, bottom inclusive) and what the
// mouse does to it. Scene and image coordinates coincide while the frame is shown.

// The whole image when crop is null or does not lie inside the image; otherwise crop as it is.
QRect validated_crop(const QRect& crop, const QSize& image);

// The dashed frame: from the top-left corner, 3 pixels short of the right and bottom edges.
QRectF crop_frame(const QRect& crop);

// Which edges a point grabs: bands 20 view pixels wide on the frame's edges, reaching 10 beyond
// its ends. Right wins over left, top over bottom where a narrow frame lets both hit.
struct crop_edges {
    bool left = false;
    bool right = false;
    bool top = false;
    bool bottom = false;
    bool any() const { return left || right || top || bottom; }
};
crop_edges crop_hit(const QRect& crop, const QPointF& scene_point, float zoom);

// The cursor over those edges: a resize cursor for an edge or corner, the open hand elsewhere.
Qt::CursorShape crop_cursor(const crop_edges& hit);

// Moves the grabbed edges to the point, each clamped to the image.
QRect drag_crop(QRect crop, const crop_edges& grabbed, const QPointF& scene_point, const QSize& image);

// The frame with crossed edges swapped back, as it stands at the end of a drag.
QRect ordered_crop(QRect crop);

// The rotation that makes the line from start to end (scene points on the image already turned
// by current degrees) vertical or horizontal, in (-45, 45].
float rotation_from_line(const QPointF& start, const QPointF& end, double current);

// The label beside the cursor: the line's own fold, two decimals and a degree sign.
float line_fold(const QPointF& start, const QPointF& cursor);
