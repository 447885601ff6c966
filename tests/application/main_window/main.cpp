#include "main_window.h"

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
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
