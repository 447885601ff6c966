#pragma once
#include <QApplication>
#include <QPointer>

namespace ks {

// The application object of a program with one main window. Events addressed to the
// application (above all the desktop's open-file event) also reach the window while it is
// visible; the window's answer then counts.
template <class Window>
class application : public QApplication {
public:
    application(int& argc, char** argv)
        : QApplication(argc, argv)
    {
    }

    ~application() override { window.clear(); }

    // The only place the main window is made.
    Window* create_window()
    {
        Window* created = new Window();
        window = created;
        return created;
    }

    // For a window made elsewhere (tests build their own).
    void set_window(Window* w) { window = w; }
    Window* main_window() const { return window.data(); }

    bool event(QEvent* e) override
    {
        const bool handled = QApplication::event(e);
        if (window && window->isVisible())
            return window->application_event(e);
        return handled;
    }

private:
    QPointer<Window> window;
};

} // namespace ks
