// Writes a picture of the main window with an image developed in it:
//
//   halvaro_screenshot IMAGE OUT.png [WIDTHxHEIGHT]
//
// Runs offscreen with settings of its own, so the user's are neither read nor changed.
#include "window_screenshot.h"

#include "ks/foundation/message_handler.h"

#include <QApplication>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: halvaro_screenshot IMAGE OUT.png [WIDTHxHEIGHT]\n");
        return 2;
    }
    // The temporary folder, and every setting written into it, is removed when main returns.
    QTemporaryDir settings_home;
    if (!settings_home.isValid()) {
        std::fprintf(stderr, "halvaro_screenshot: no temporary folder for the settings\n");
        return 1;
    }
    // Set before QApplication is constructed, so the settings are looked up under the temporary
    // folder from the start.
    qputenv("XDG_CONFIG_HOME", settings_home.path().toLocal8Bit());
    // A platform named in the environment is kept. Otherwise the window renders without a display.
    if (qgetenv("QT_QPA_PLATFORM").isEmpty())
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QCoreApplication::setOrganizationName("Kestrova");
    QCoreApplication::setOrganizationDomain("kestrova.example");
    QCoreApplication::setApplicationName("Halvaro");
    QCoreApplication::setApplicationVersion("1.0.0");
    QApplication app(argc, argv);

    QSize size(1600, 1000);
    if (argc == 4) {
        // Accepts only digits on both sides, e.g. 1280x800. Anything else ends the run with exit
        // code 2, as a usage error does.
        const QRegularExpressionMatch m = QRegularExpression("^(\\d+)x(\\d+)$").match(QString::fromLocal8Bit(argv[3]));
        if (!m.hasMatch()) {
            std::fprintf(stderr, "halvaro_screenshot: size must be WIDTHxHEIGHT, not %s\n", argv[3]);
            return 2;
        }
        size = QSize(m.captured(1).toInt(), m.captured(2).toInt());
    }
    // The image path is made absolute against the current folder. The output path is used as
    // given.
    const QString image = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
    const QString out = QString::fromLocal8Bit(argv[2]);
    QString error;
    const QImage shot = capture_main_window(image, size, &error);
    // A null image means the capture failed, and error then holds the reason, which is printed
    // with exit code 1.
    if (shot.isNull()) {
        std::fprintf(stderr, "halvaro_screenshot: %s\n", qUtf8Printable(error));
        return 1;
    }
    if (!shot.save(out, "PNG")) {
        std::fprintf(stderr, "halvaro_screenshot: could not write %s\n", qUtf8Printable(out));
        return 1;
    }
    return 0;
}
