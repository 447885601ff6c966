#pragma once
#include <QMessageBox>

namespace ks {

// The toolkit's dark message box. The static functions build a box, run it modally and return
// the standard button the user chose; a box closed without a button answers Cancel.
class message_box : public QMessageBox {
public:
    // When set, every box run by the static functions writes a debug line with title, text and answer.
    static bool verbose;

    message_box(QMessageBox::Icon icon, const QString& title, const QString& text,
                QMessageBox::StandardButtons buttons, QWidget* parent);

    static StandardButton information(QWidget* parent, const QString& title, const QString& text,
                                      StandardButtons buttons = Ok, StandardButton default_button = NoButton);
    static StandardButton question(QWidget* parent, const QString& title, const QString& text,
                                   StandardButtons buttons = StandardButtons(Yes | No),
                                   StandardButton default_button = NoButton);
    // Yes and No carry the caller's texts; the answer is Yes for the first, No for the second.
    static StandardButton question(QWidget* parent, const QString& title, const QString& text,
                                   const QString& yes_text, const QString& no_text,
                                   StandardButton default_button = NoButton);
    static StandardButton question(QWidget* parent, const QString& title, const QString& text,
                                   const QString& yes_text, const QString& no_text, const QString& cancel_text,
                                   StandardButton default_button = NoButton);
    static StandardButton question(QWidget* parent, const QString& title, const QString& text,
                                   const QString& yes_text, const QString& no_text,
                                   const QString& yes_to_all_text, const QString& no_to_all_text,
                                   StandardButton default_button = NoButton);
    static StandardButton warning(QWidget* parent, const QString& title, const QString& text,
                                  StandardButtons buttons = Ok, StandardButton default_button = NoButton);
    static StandardButton critical(QWidget* parent, const QString& title, const QString& text,
                                   StandardButtons buttons = Ok, StandardButton default_button = NoButton);
    static StandardButton critical(QWidget* parent, const QString& title, const QString& text,
                                   const QString& yes_text, const QString& no_text,
                                   StandardButton default_button = NoButton);

    // Adds the standard buttons in increasing flag order and picks the default: the requested
    // one, or without a request the first button with the accept role.
    static void add_standard_buttons(QMessageBox& box, StandardButtons buttons, StandardButton default_button);
    static StandardButton exec_box(QMessageBox& box);
};

} // namespace ks
