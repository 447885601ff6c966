#include "ks/widgets/histogram.h"

#include "ks/foundation/guarded_call.h"

#include <QPainter>

namespace ks {

void histogram::paintEvent(QPaintEvent* event)
{
    guarded_call(__PRETTY_FUNCTION__, [&] {
        QWidget::paintEvent(event);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(20, 20, 20, 255), 1));
        painter.setBrush(QColor(36, 36, 36, 255));
        const QRect r = plot_rect(width(), height());
        painter.drawRect(r);

        painter.setPen(QColor(156, 156, 156, 128));
        const int middle = r.y() + r.height() / 2;
        painter.drawLine(r.x() + 1, middle, r.x() + r.width() - 1, middle);

        // The middle and where 16 and 235 of a 0 ... 255 scale fall across the width.
        painter.setPen(QColor(102, 102, 102, 128));
        for (int x : {r.x() + r.width() / 2, r.x() + r.width() / 16, r.x() + (r.width() * 235) / 256})
            painter.drawLine(x, r.y() + 1, x, r.y() + r.height() - 1);

        // Wide curve pens at the plot's edges would otherwise spill past the frame.
        painter.setClipRect(r);
        if (draw_function)
            draw_function(painter, r);
    });
}

} // namespace ks
