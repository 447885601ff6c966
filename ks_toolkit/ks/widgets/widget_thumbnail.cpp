/*
 * Builds a fixed-size tile whose inner frame stacks a top label, an image label that takes all
 * spare height, and a caption. The stored image is not set on the image label; the tile paints it
 * itself over that label's area. fitted_rect scales the image to fit the area with its aspect
 * ratio kept and centres it, and paintEvent draws nothing while image is null.
 */
#include "ks/widgets/widget_thumbnail.h"

#include "ks/widgets/clickable_label.h"
#include "ks/widgets/label.h"

#include <QPainter>
#include <QVBoxLayout>

namespace ks {

widget_thumbnail::widget_thumbnail(int width, int height)
{
    setFixedSize(width, height);
    QVBoxLayout* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    QWidget* frame = new QWidget;
    frame->setStyleSheet("background:none;");
    frame->setObjectName("widget_thumbnail");
    outer->addWidget(frame);

    inner_layout = new QVBoxLayout(frame);
    inner_layout->setContentsMargins(4, 4, 4, 4);
    inner_layout->setSpacing(0);
    label_top = new label;
    label_top->setAlignment(Qt::AlignCenter);
    inner_layout->addWidget(label_top, 0);
    label_image = new clickable_label;
    label_image->setMinimumSize(112, 80);
    label_image->setAlignment(Qt::AlignCenter);
    inner_layout->addWidget(label_image, 1);
    label_caption = new label;
    label_caption->setAlignment(Qt::AlignCenter);
    inner_layout->addWidget(label_caption, 0);
}

widget_thumbnail::~widget_thumbnail() = default;

// Compares aspect ratios, so a relatively wider image fills the width and a taller one fills the
// height. Example: a 200x100 image (ratio 2) in a 112x80 area at the origin (ratio 1.4) gives dw
// 112 and dh 56; the centre uses the inclusive right and bottom, (0+111)/2 = 55 and (0+79)/2 = 39,
// so the result starts at (-1, 11).
QRect widget_thumbnail::fitted_rect(const QSize& image, const QRect& area)
{
    const int w = area.width();
    const int h = area.height();
    const double r_img = double(image.width()) / double(image.height());
    const double r_lbl = double(w) / double(h);
    int dw, dh;
    if (r_img > r_lbl) {
        dw = w;
        dh = int(w / r_img);
    } else {
        dw = int(h * r_img);
        dh = h;
    }
    const int cx = (area.left() + area.right()) / 2;
    const int cy = (area.top() + area.bottom()) / 2;
    return QRect(cx - dw / 2, cy - dh / 2, dw, dh);
}

void widget_thumbnail::paintEvent(QPaintEvent* event)
{
    // The base paint runs first, so the image is drawn over whatever it paints.
    QWidget::paintEvent(event);
    if (image.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The painter belongs to the tile, so the label's inclusive corners are mapped into tile
    // coordinates; QRect built from two corners keeps them inclusive, which fitted_rect relies on.
    const QPoint top_left = label_image->mapTo(this, QPoint(0, 0));
    const QPoint bottom_right = label_image->mapTo(this, QPoint(label_image->width() - 1, label_image->height() - 1));
    painter.drawImage(fitted_rect(image.size(), QRect(top_left, bottom_right)), image);
}

} // namespace ks
