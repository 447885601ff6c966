/*
 * Turns a combo box into a button that opens a free-form panel instead of a list. Mouse presses go
 * through the base handler, which may call showPopup, and then emit clicked. showPopup alternates
 * between placing and showing the panel and hiding it, unless skip_next_popup swallows one call.
 * Painting is left entirely to custom_paint, and the destructor frees the panel through a guarded
 * pointer.
 */
#include "button_combobox.h"

#include "ks/foundation/guarded_call.h"

#include <QPainter>
#include <QVBoxLayout>


namespace ks {

button_combobox::combo_box_widget::combo_box_widget(button_combobox*, int width, int height, QWidget* parent)
    : QWidget(parent)
{
    hide();
    setFixedSize(width, height);
    setStyleSheet(QStringLiteral("background-color:rgb(47,47,47);border:1px solid rgb(146,152,148);font-size:16px;"));
    layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(0);
}

button_combobox::button_combobox(const QString& caption, int panel_width, int panel_height, QWidget* panel_parent,
                                 QWidget* parent)
    : QComboBox(parent), text(caption), panel(new combo_box_widget(this, panel_width, panel_height, panel_parent))
{
    setFocusPolicy(Qt::WheelFocus);
}

button_combobox::~button_combobox()
{
    // The guarded pointer is null once the panel's parent has deleted it, and deleting null does
    // nothing.
    delete panel.data();
}

void button_combobox::mousePressEvent(QMouseEvent* event)
{
    QComboBox::mousePressEvent(event);
    emit clicked();
    update();
}

void button_combobox::paintEvent(QPaintEvent*)
{
    // Without custom_paint the box draws nothing at all, not even the base combo frame.
    if (!custom_paint)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    ks::guarded_call(__PRETTY_FUNCTION__, [&] { custom_paint(painter); });
}

void button_combobox::showPopup()
{
    QComboBox::showPopup();
    if (skip_next_popup) {
        skip_next_popup = false;
        update();
        return;
    }
    if (panel && panel->isHidden()) {
        // y = height() - 1 makes the panel's top edge overlap the box's bottom pixel row.
        const QPoint corner(0, height() - 1);
        QWidget* host = panel->parentWidget();
        // the panel's window is normally the box's own; a panel without a parent is a window itself
        if (!host)
            panel->move(mapToGlobal(corner));
        else if (host == window() || host->isAncestorOf(this))
            panel->move(mapTo(host, corner));
        else
            panel->move(host->mapFromGlobal(mapToGlobal(corner)));
        panel->show();
        panel->raise();
    } else if (panel) {
        panel->hide();
        hidePopup();
        update();
    }
    update();
}

} // namespace ks
