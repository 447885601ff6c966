#pragma once
#include <QDialog>

// The "Saving..." notice shown while the full-resolution image is written. It has no buttons;
// its creator closes it. Visible from construction, with the modality its creator chose (Qt
// ignores a modality set on a window that is already shown).
class dialog_saving : public QDialog {
    Q_OBJECT
public:
    dialog_saving(QWidget* parent, Qt::WindowModality modality);
};
