/*
 * Dark-skinned input widgets built on Qt's combo box and line edit. Each one applies a fixed style
 * sheet in its constructor. The combo box adds a clicked signal and can swallow the wheel, and the
 * two line edits add select-on-focus and a border colour the owner can change.
 */
#include "combobox.h"

#include <QTimer>
#include <QWheelEvent>

namespace ks {

combobox::combobox(bool ignore, QWidget* parent) : QComboBox(parent), ignore_wheel(ignore)
{
    // One sheet styles the closed box, its drop-down list and items, the arrow picture, tooltips
    // and the list's vertical scroll bar, so the popup needs no sheet of its own.
    setStyleSheet(QStringLiteral(
        "QComboBox{padding-left:0.2em;margin-top:0px;margin-bottom:0px;outline:0px;selection-background-color:rgb(200,"
        "210,200);font-size:12px;background-color:rgb(36,36,36);border: 1px solid "
        "rgb(99,99,99);selection-color:#000;}QComboBox "
        "QAbstractItemView{margin-top:0px;margin-bottom:0px;outline:0px;selection-background-color:rgb(200,210,200);"
        "background-color:rgb(36,36,36);border: 1px solid "
        "rgb(99,99,99);selection-color:#000;color:rgb(198,213,210);}QComboBox "
        "QAbstractItemView::item{padding-left:0.5em;}QComboBox::drop-down{outline:0px;selection-background-color:rgb("
        "200,210,200);border-width:0px;border-left:1px solid "
        "rgb(99,99,99);}QComboBox::down-arrow{image:url(:/gui/combobox/arrow.png);width:20;}QToolTip{border:1px solid "
        "rgb(99,99,99);background-image:none;background-color:rgb(47,47,47);}QScrollBar:vertical{border: none; "
        "background-color:rgb(47,47,47); width:11px; margin: 0px 0px 0px 0px; }QScrollBar::handle:vertical{border: 1px "
        "solid black; border-radius: 5px; background: rgb(0,0,0); min-height: "
        "20px;}QScrollBar::add-line:vertical{background: black; height: 0px; subcontrol-position: bottom; "
        "subcontrol-origin: margin;}QScrollBar::sub-line:vertical{background: black; height: 0px; "
        "subcontrol-position: top; subcontrol-origin: margin;}"));
}

void combobox::mouseReleaseEvent(QMouseEvent* event)
{
    // The base handler runs first, so clicked() arrives only after Qt has processed the release.
    QComboBox::mouseReleaseEvent(event);
    emit clicked();
}

void combobox::wheelEvent(QWheelEvent* event)
{
    // Accepting without calling the base handler keeps the current item, and it also stops the
    // event from reaching a scrolling parent.
    if (ignore_wheel)
        event->accept();
    else
        QComboBox::wheelEvent(event);
}

void combobox_lineedit::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    // after the click that brought the focus has placed the cursor
    QTimer::singleShot(0, this, &QLineEdit::selectAll);
}

lineedit::lineedit(QWidget* parent) : QLineEdit(QString(), parent)
{
    // Turns off the macOS focus ring, which would otherwise be drawn around the styled border.
    setAttribute(Qt::WA_MacShowFocusRect, false);
    update_style();
}

void lineedit::update_style()
{
    // The colour goes in as "r,g,b": QColor(99,99,99) gives "99,99,99" inside rgb(%1). The
    // disabled state keeps its own fixed border whatever the colour. "ks--lineedit" is how a Qt
    // style sheet names the class ks::lineedit.
    const QString colour = QStringLiteral("%1,%2,%3").arg(border_color.red()).arg(border_color.green()).arg(border_color.blue());
    setStyleSheet(QStringLiteral(
                      "ks--lineedit{    background:rgb(38,38,38);    color:rgb(198,213,210);    border: 1px solid "
                      "rgb(%1);    selection-background-color:rgb(198,213,210);    selection-color: "
                      "#000;}ks--lineedit:disabled{    border: 1px solid rgb(75,75,75);    background: rgb(47,47,47);    "
                      "color: rgb(100,100,100);}QToolTip{border:1px solid "
                      "rgb(99,99,99);background-image:none;background-color:rgb(47,47,47);}")
                      .replace(QLatin1String("%1"), colour));
}

} // namespace ks
