#pragma once
#include <QGraphicsItem>
#include <QImage>
#include <QPoint>
#include <QRectF>

#include <functional>

class QGraphicsSceneMouseEvent;

namespace ks {

// The single item of a view widget's scene: paints the image it points to (owned elsewhere)
// over an optional background image stretched to the same rectangle.
class scene_image : public QGraphicsItem {
public:
    // image must not be null (its size seeds rect); a null QImage object is fine.
    scene_image(QImage* image, QImage* background_image);
    ~scene_image() override;

    // Points the item at another image, telling the scene that the item's extent may change.
    void set_image(QImage* new_image);

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    QImage* background_image;
    QImage* image;
    float scale = 1.0f;
    QPoint offset;
    std::function<void(QGraphicsSceneMouseEvent*)> on_mouse_press;
    QRectF rect;

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
};

} // namespace ks
