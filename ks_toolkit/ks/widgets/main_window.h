#pragma once
#include <QMainWindow>

namespace ks {

// The toolkit's base of an application's main window: a plain QMainWindow, so that the
// toolkit can name the window type without knowing the application.
class main_window : public QMainWindow {
    Q_OBJECT
public:
    explicit main_window(QWidget* parent = nullptr);
    ~main_window() override;

    // Hands an event that reached the application object to the window's own handler.
    bool application_event(QEvent* e) { return event(e); }
};

} // namespace ks
