#include "main_window.h"

#include "ks/foundation/application_log.h"
#include "ks/foundation/languages.h"
#include "ks/foundation/message_handler.h"
#include "ks/foundation/processor_check.h"
#include "ks/foundation/proxy_style.h"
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

        MainWindow* window = app.create_window();
        app.setQuitOnLastWindowClosed(true);
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->show();

        result = app.exec();
        // Still there when the loop was ended otherwise than by closing it ("Quit now").
        delete app.main_window();
    }
    return result;
}
