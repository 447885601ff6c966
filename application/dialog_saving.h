#pragma once
#include <QDialog>

// The "Saving..." notice shown while the full-resolution image is written. It has no buttons;
// its creator closes it. Visible from construction.
class dialog_saving : public QDialog {
    Q_OBJECT
public:
    explicit dialog_saving(QWidget* parent);
};
