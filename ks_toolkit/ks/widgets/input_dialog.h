#pragma once
#include <QInputDialog>
#include <QLineEdit>
#include <QStringList>

namespace ks {

// Gives any input dialog the toolkit look, without the context-help button.
void style_dialog(QInputDialog& dialog);
void style_dialog_flat(QInputDialog& dialog);

// Dark counterparts of QInputDialog's static functions. Each returns the entered value, or on
// cancel the fallback noted, and stores through `ok` (when not null) whether it was accepted.
class input_dialog {
public:
    // When set, the get functions use the flat look.
    static bool new_flat_style;

    // Fallback: value.
    static double get_double(QWidget* parent, const QString& title, const QString& label, double value = 0,
                             double min = -2147483647, double max = 2147483647, int decimals = 1,
                             bool* ok = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    // Fallback: value.
    static int get_int(QWidget* parent, const QString& title, const QString& label, int value = 0,
                       int min = -2147483647, int max = 2147483647, int step = 1, bool* ok = nullptr,
                       Qt::WindowFlags flags = Qt::WindowFlags());
    // Starts with items[current] (empty when current is out of range), which is also the fallback.
    static QString get_item(QWidget* parent, const QString& title, const QString& label, const QStringList& items,
                            int current = 0, bool editable = true, bool* ok = nullptr,
                            Qt::WindowFlags flags = Qt::WindowFlags(), Qt::InputMethodHints hints = Qt::ImhNone);
    // Fallback: a null string.
    static QString get_multi_line_text(QWidget* parent, const QString& title, const QString& label,
                                       const QString& text = QString(), bool* ok = nullptr,
                                       Qt::WindowFlags flags = Qt::WindowFlags(),
                                       Qt::InputMethodHints hints = Qt::ImhNone);
    // Fallback: a null string. Empty button texts keep the dialog's own captions.
    static QString get_text(QWidget* parent, const QString& title, const QString& label,
                            QLineEdit::EchoMode mode = QLineEdit::Normal, const QString& text = QString(),
                            bool* ok = nullptr, Qt::WindowFlags flags = Qt::WindowFlags(),
                            Qt::InputMethodHints hints = Qt::ImhNone, QString ok_button_text = QString(),
                            QString cancel_button_text = QString());
};

} // namespace ks
