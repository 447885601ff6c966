#pragma once
#include <QScrollBar>
#include <QStyle>
#include <QStyleFactory>

namespace ks {

// Dark 11-pixel scroll bars with a black rounded handle and no arrow buttons, drawn by Qt's
// "fusion" style (the platform style would ignore parts of the sheet). The style belongs to
// the area.
template <class T>
void style_scrollbars(T* area)
{
    QStyle* style = QStyleFactory::create("fusion");
    if (style)
        style->setParent(area);
    area->verticalScrollBar()->setStyle(style);
    area->horizontalScrollBar()->setStyle(style);
    area->verticalScrollBar()->setStyleSheet(
        "QScrollBar:vertical{border: none; background-color:rgb(47,47,47); width:11px; margin: 0px 0px 0px 0px;}"
        "QScrollBar::handle:vertical{border: 1px solid black; border-radius: 5px; background: rgb(0,0,0); min-height: 20px;}"
        "QScrollBar::add-line:vertical{background: black; height: 0px; subcontrol-position: bottom; subcontrol-origin: margin;}"
        "QScrollBar::sub-line:vertical{background: black; height: 0px; subcontrol-position: top; subcontrol-origin: margin;}");
    area->horizontalScrollBar()->setStyleSheet(
        "QScrollBar:horizontal{border: none; background-color:rgb(47,47,47); height:11px; margin: 0px 0px 0px 0px;}"
        "QScrollBar::handle:horizontal{border: 1px solid black; border-radius: 5px; background: rgb(0,0,0); min-width: 20px;}"
        "QScrollBar::add-line:horizontal{background: black; width: 0px; subcontrol-position: left; subcontrol-origin: margin;}"
        "QScrollBar::sub-line:horizontal{background: black; width: 0px; subcontrol-position: right; subcontrol-origin: margin;}");
}

// The dark progress bar of the main window's waiting overlay, also drawn by "fusion".
template <class T>
void style_progressbar(T* bar)
{
    QStyle* style = QStyleFactory::create("fusion");
    if (style)
        style->setParent(bar);
    bar->setStyle(style);
    bar->setStyleSheet(
        "QProgressBar{    color: rgb(198,213,210);    background-color: rgb(47,47,47);    border: 2px solid rgb(55,63,61);"
        "    border-radius: 4px;    text-align: center;}"
        "QProgressBar::chunk{    background-color: rgb(91,91,91);    width: 5px}");
}

} // namespace ks
