#include "main_window.h"

#include "ks/widgets/application.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

// The window runs under the application object main makes, so quitting ends the same event
// loop the program runs.
int main(int argc, char** argv)
{
    // These tests need the window's fixed port. Other checkouts on the same machine run the same
    // executable (and the sanitizer build runs it again): one run at a time takes the port.
    const int port_lock = ::open("/tmp/halvaro-remote-window-tests.lock", O_CREAT | O_RDWR | O_CLOEXEC, 0600);
    if (port_lock >= 0)
        ::flock(port_lock, LOCK_EX);

    QCoreApplication::setOrganizationName("Kestrova");
    QCoreApplication::setOrganizationDomain("kestrova.example");
    QCoreApplication::setApplicationName("Halvaro");
    int result = 0;
    {
        ks::application<MainWindow> app(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
    }
    if (port_lock >= 0)
        ::close(port_lock);
    return result;
}
