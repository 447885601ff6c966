#pragma once
#include <QDialog>
#include <QSettings>

namespace ks {
class combobox;
}

// The settings dialog: the interface language, written to "lang" when the user presses "Ok".
// Closing the window changes nothing; the opener asks about restarting.
class dialog_settings : public QDialog {
    Q_OBJECT
public:
    explicit dialog_settings(QWidget* parent = nullptr);

    ks::combobox* combobox = nullptr;
    QSettings settings;
};
