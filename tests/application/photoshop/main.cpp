#include "main_window.h"

#include "ks/foundation/application_log.h"
#include "ks/foundation/proxy_style.h"
#include "ks/widgets/application.h"

#include <gtest/gtest.h>

// These tests run under the application object main makes, so events sent to the application
// reach the window as they do in the program.
int main(int argc, char** argv)
{
    QCoreApplication::setOrganizationName("Kestrova");
    QCoreApplication::setOrganizationDomain("kestrova.example");
    QCoreApplication::setApplicationName("Halvaro");
    ks::application<MainWindow> app(argc, argv);
    // As main sets them up: a click on a fader's groove jumps there; the log window exists.
    QApplication::setStyle(new ks::proxy_style());
    ks::application_log::init(&app);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
