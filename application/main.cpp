#include "main_window.h"

#include "ks/foundation/application_log.h"
#include "ks/foundation/languages.h"
#include "ks/foundation/message_handler.h"
#include "ks/foundation/processor_check.h"
#include "ks/foundation/proxy_style.h"
#include "ks/foundation/quit_signals.h"
#include "ks/widgets/application.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    if (!ks::check_processor_support())
        return 1;

    qSetMessagePattern("%{time hh:mm:ss.zzz} %{if-category}%{category}: %{endif}%{message}");
    ks::install_qt_message_handler(true, false);

    QCoreApplication::setOrganizationName("Kestrova");
    QCoreApplication::setOrganizationDomain("kestrova.example");
    QCoreApplication::setApplicationName("Halvaro");
    QCoreApplication::setApplicationVersion("1.0.0");
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling, true);
    QGuiApplication::setApplicationDisplayName("Halvaro");

    ks::install_qsettings_global_redirect();

    int result = 0;
    {
        ks::application<MainWindow> app(argc, argv);

        auto* style = new ks::proxy_style();
        style->wake_up_delay = 2000;
        QApplication::setStyle(style);

        ks::supported_languages.append(QLocale(QLocale::French));
        ks::supported_languages.append(QLocale(QLocale::Italian));
        ks::supported_languages.append(QLocale(QLocale::Spanish));
        ks::install_translators(&app, ks::get_language_suffix("lang"));

        ks::application_log::init(&app);

        // SIGTERM (a logout, `kill`), SIGINT and SIGHUP end the program as closing the window
        // does. Here only the loop is left: the signal may come while an action runs the event
        // loop from inside the window, which must not close under it. It closes below.
        bool quit_by_signal = false;
        ks::quit_signals quit_signals;
        QObject::connect(&quit_signals, &ks::quit_signals::received, &app, [&quit_by_signal](int) {
            quit_by_signal = true;
            QCoreApplication::exit(0);
        });

        MainWindow* window = app.create_window();
        app.setQuitOnLastWindowClosed(true);
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->show();

        // A signal that came while the window was being built found no loop to leave.
        if (!quit_by_signal)
            result = app.exec();
        // Still there when the loop was ended otherwise than by closing it (a signal, "Quit now").
        if (MainWindow* still_open = app.main_window()) {
            if (quit_by_signal)
                still_open->close();
            delete still_open;
        }
    }
    return result;
}
