/*
 * Draws a fixed 180 x 160 control made of a saturation bar and a hue/strength wheel. It turns
 * mouse presses and drags into hue in degrees, saturation and factor, each announced through
 * changed. A press picks the part to drag by testing the opacity of that part's background image,
 * and later moves keep updating the same part until release. The right button resets the part it
 * presses: the wheel to its centre (hue and factor 0), the saturation to one half. Each paint
 * places the marker and pointer from the stored values.
 */
#include "tint_wheel.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

constexpr int wheel_width = 180;
constexpr int wheel_height = 160;

// A press counts where the image under it is more than half opaque.
bool hit(const QRect& rect, const QImage& image, const QPoint& p)
{
    if (!rect.contains(p) || image.isNull())
        return false;
    // Maps the widget point into the image's own pixel grid, as the image is drawn stretched into
    // rect.
    const int ix = int(float(image.width()) * float(p.x() - rect.x()) / float(rect.width()));
    const int iy = int(float(image.height()) * float(p.y() - rect.y()) / float(rect.height()));
    if (!image.valid(ix, iy))
        return false;
    // Only pixels with alpha above 128 of 255 count as a hit.
    return qAlpha(image.pixel(ix, iy)) > 128;
}

} // namespace

tint_wheel::tint_wheel(QWidget* parent)
    : QWidget(parent)
    , rect_saturation(QPoint(10, 20), QPoint(95, 138))
    , rect_wheel(QPoint(30, 10), QPoint(169, 149))
    , image_wheel(":/images/master_xy_background.png")
    , image_saturation(":/images/global_saturation_background.png")
{
    // Fixed from the start, so that presses before the first paint see the final geometry.
    setFixedSize(wheel_width, wheel_height);
}

QPoint tint_wheel::wheel_centre() const
{
    // With 180 x 160, this gives (179 / 2 + 11, 159 / 2 + 1) = (100, 80).
    return QPoint((width() - 1) / 2 + 11, (height() - 1) / 2 + 1);
}

float tint_wheel::wheel_radius() const
{
    // With a height of 160, this gives (159 - 21) / 2 = 69 pixels.
    return float((height() - 1) - 21) * 0.5f;
}

QPointF tint_wheel::marker_centre() const
{
    const float a = float(hue * M_PI / 180.0);
    const float r = wheel_radius();
    const QPoint c = wheel_centre();
    // Hue 0 points straight up and grows counter-clockwise: hue 90 puts the marker left of the
    // centre.
    return QPointF(c.x() - r * factor * std::sin(a), c.y() - r * factor * std::cos(a));
}

bool tint_wheel::hit_wheel(const QPoint& p) const
{
    return hit(rect_wheel, image_wheel, p);
}

bool tint_wheel::hit_saturation(const QPoint& p) const
{
    return hit(rect_saturation, image_saturation, p);
}

void tint_wheel::set_wheel_position(const QPoint& p)
{
    const int dx = p.x() - ((width() - 1) / 2) - 11;
    const int dy = p.y() - ((height() - 1) / 2) - 1;
    // A point exactly at the centre has no direction, so hue and factor are both zeroed.
    if (dx == 0 && dy == 0) {
        hue = 0.0f;
        factor = 0.0f;
    } else {
        // This converts screen atan2 (y down) into the marker's convention. Example: straight
        // above (dx 0, dy -10), atan2 is -90°; negated it is 90, and adding 270 gives 360, which
        // wraps to 0. Straight left gives 90.
        float angle = float(double(std::atan2(float(dy), float(dx)) * -180.0f) / M_PI + 360.0 - 90.0);
        if (!(angle >= 0.0f && angle < 360.0f)) {
            angle = std::fmod(angle, 360.0f);
            if (angle < 0.0f)
                angle += 360.0f;
        }
        hue = angle;
        // The distance is taken relative to the radius and capped at 1, so an opaque point beyond
        // the ring still gives full strength.
        factor = std::min(1.0f, std::sqrt(float(dx * dx + dy * dy)) / wheel_radius());
    }
    emit changed(hue, saturation, factor);
    update();
}

// Example: y 75 gives 1 + 53 / -106 = 0.5. Values outside 22..128 are clamped.
void tint_wheel::set_saturation_from(int y)
{
    // y 22 is full saturation, y 128 none.
    saturation = std::clamp(1.0f + float(y - 22) / -106.0f, 0.0f, 1.0f);
}

void tint_wheel::mousePressEvent(QMouseEvent* event)
{
    QWidget::mousePressEvent(event);
    const QPoint p = event->localPos().toPoint();
    // Both flags are cleared first, so a press outside either part starts no drag.
    dragging_wheel = false;
    dragging_saturation = false;
    if (hit_wheel(p)) {
        dragging_wheel = true;
        set_wheel_position(event->button() == Qt::RightButton ? wheel_centre() : p);
        update();
        return;
    }
    if (hit_saturation(p)) {
        dragging_saturation = true;
        if (event->button() == Qt::RightButton)
            saturation = 0.5f;
        else
            set_saturation_from(p.y());
        emit changed(hue, saturation, factor);
    }
    update();
}

void tint_wheel::mouseMoveEvent(QMouseEvent* event)
{
    QWidget::mouseMoveEvent(event);
    const QPoint p = event->localPos().toPoint();
    // A move with only the right button held changes nothing, so the reset made by the press
    // stands.
    const bool right_alone = event->buttons() == Qt::RightButton;
    if (dragging_wheel && !right_alone) {
        set_wheel_position(p);
    } else if (dragging_saturation && !right_alone) {
        set_saturation_from(p.y());
        emit changed(hue, saturation, factor);
    }
    update();
}

void tint_wheel::mouseReleaseEvent(QMouseEvent* event)
{
    QWidget::mouseReleaseEvent(event);
    dragging_wheel = false;
    dragging_saturation = false;
}

void tint_wheel::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    setFixedSize(wheel_width, wheel_height);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);

    // The bar and its pointer are drawn before the wheel, so where they overlap, the wheel image
    // is on top.
    painter.drawImage(QRectF(rect_saturation), image_saturation, QRectF(image_saturation.rect()));

    painter.setPen(QPen(QColor(0, 0, 0, 255), 2.0));
    painter.setBrush(QColor(192, 192, 192, 255));
    // The tip's y runs from 130 at saturation 0 to 24 at 1. Its x is 35 at both ends and bows left
    // to 15 at 0.5.
    const QPointF tip(35.0f + 20.0f * std::sin(float(-M_PI) * saturation), 130.0f - 106.0f * saturation);
    QPainterPath pointer(tip);
    pointer.lineTo(tip + QPointF(20, 0));
    pointer.lineTo(tip + QPointF(20, 6));
    pointer.lineTo(tip + QPointF(0, 6));
    pointer.lineTo(tip + QPointF(-5, 3));
    pointer.closeSubpath();
    painter.drawPath(pointer);

    painter.drawImage(QRectF(rect_wheel), image_wheel, QRectF(image_wheel.rect()));

    // The marker shows the chosen hue, with saturation rising with factor and value rising from
    // 192 to 255.
    painter.setBrush(QColor::fromHsv(int(hue), int(255.0f * factor), int(63.0f * factor + 192.0f), 255));
    const QPointF m = marker_centre();
    painter.drawEllipse(QRectF(m.x() - 7.0, m.y() - 7.0, 14.0, 14.0));

    // A disabled control is dimmed by a half-transparent grey overlay over the whole widget.
    if (!isEnabled()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(47, 47, 47, 128));
        painter.drawRect(0, 0, width(), height());
    }
}
