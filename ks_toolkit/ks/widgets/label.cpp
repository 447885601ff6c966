/*
 * Provides a QLabel with a dark tooltip style whose painting a set paint_function can replace.
 */
#include "ks/widgets/label.h"

#include "ks/foundation/guarded_call.h"

#include <QPainter>

namespace ks {

label::label(const QString& text, QWidget* parent)
    : QLabel(text, parent)
{
    setStyleSheet("QToolTip{border:1px solid rgb(99,99,99);background-image:none;background-color:rgb(47,47,47);}");
}

void label::paintEvent(QPaintEvent* event)
{
    guarded_call(__PRETTY_FUNCTION__, [&] {
        // With a paint function set, the label's own text and pixmap are not drawn; the function
        // paints everything.
        if (!paint_function) {
            QLabel::paintEvent(event);
            return;
        }
        QPainter painter(this);
        paint_function(painter);
    });
}

} // namespace ks
