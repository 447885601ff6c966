/*
 * Paints a non-owned image, scaled by scale and shifted by offset, over a background stretched to
 * the image's unscaled size. The item reports that unscaled size as its extent. Mouse presses
 * reach on_mouse_press before the default item handling.
 */
#include "ks/widgets/scene_image.h"

#include <QPainter>

namespace ks {

scene_image::scene_image(QImage* image, QImage* background_image)
    : background_image(background_image)
    , image(image)
    , rect(0, 0, image->width(), image->height())
{
}

scene_image::~scene_image() = default;

void scene_image::set_image(QImage* new_image)
{
    // Must come before image changes, because boundingRect reads image.
    prepareGeometryChange();
    image = new_image;
}

QRectF scene_image::boundingRect() const
{
    // A 1×1 extent keeps the item non-empty while it has no image.
    if (!image)
        return QRectF(0, 0, 1, 1);
    return QRectF(0, 0, image->width(), image->height());
}

void scene_image::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    if (!image)
        return;
    const QRectF whole(0, 0, image->width(), image->height());
    if (background_image)
        painter->drawImage(whole, *background_image, QRectF(background_image->rect()));
    // The scaled size is truncated to whole pixels; the bounding rectangle stays unscaled.
    const float w = scale * float(image->width());
    const float h = scale * float(image->height());
    painter->drawImage(QRectF(offset.x(), offset.y(), int(w), int(h)), *image, QRectF(image->rect()));
    // rect follows the unscaled size of the image last painted.
    rect = whole;
}

void scene_image::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    if (on_mouse_press)
        on_mouse_press(event);
    QGraphicsItem::mousePressEvent(event);
}

} // namespace ks
