#pragma once
#include "main_window.h"

#include "ks/foundation/application_log.h"
#include "ks/foundation/proxy_style.h"
#include "ks/widgets/application.h"

#include <gtest/gtest.h>

// Runs the tests under the application object main makes, set up as main sets it up, so events
// sent to the application reach the window as they do in the program. For a test folder's main.
inline int run_window_tests(int& argc, char** argv)
{
    QCoreApplication::setOrganizationName("Kestrova");
    QCoreApplication::setOrganizationDomain("kestrova.example");
    QCoreApplication::setApplicationName("Halvaro");
    ks::application<MainWindow> app(argc, argv);
    // A click on a fader's groove jumps there; the log window exists.
    QApplication::setStyle(new ks::proxy_style());
    ks::application_log::init(&app);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
