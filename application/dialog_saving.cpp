/*
 * Builds the fixed-size notice: one centred label inside an inner widget with its own margins.
 */
#include "dialog_saving.h"

#include "ks/qt/layout.h"

#include <QLabel>

dialog_saving::dialog_saving(QWidget* parent, Qt::WindowModality modality)
    : QDialog(parent)
{
    setStyleSheet("background-color:rgb(47,47,47);         color:rgb(198,213,210);         "
                  "border-color:rgb(99,99,99);         font: 12px;         ");
    // Equal minimum and maximum sizes pin the window at 285 by 70; the size grip is turned off
    // further down.
    resize(285, 70);
    setMinimumSize(285, 70);
    setMaximumSize(285, 70);

    namespace p = ks::qt::property;
    ks::qt::layout* outer = new ks::qt::layout(1, false);
    setLayout(outer);
    ks::qt::layout* inner = new ks::qt::layout(1, false);
    QWidget* content = new QWidget;
    content->setLayout(inner);
    outer->add(content, (p::margin = {10, 10, 15, 10}));

    // With CustomizeWindowHint, only the title hint shows, so the frame offers no close, minimise
    // or maximise button.
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    setSizeGripEnabled(false);
    setWindowTitle(tr("Saving..."));

    QLabel* text = new QLabel(tr("Saving... please wait..."));
    text->setAlignment(Qt::AlignCenter);
    inner->add(text, (p::style_sheet = "font-size:14px;"));
    setWindowModality(modality);
    show();
}
