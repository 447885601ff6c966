#include "main_window.h"

#include "ks/widgets/application.h"

#include <gtest/gtest.h>

// The window runs under the application object main makes, so quitting ends the same event
// loop the program runs.
int main(int argc, char** argv)
{
    QCoreApplication::setOrganizationName("Kestrova");
    QCoreApplication::setOrganizationDomain("kestrova.example");
    QCoreApplication::setApplicationName("Halvaro");
    ks::application<MainWindow> app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
