// Draws the skin pictures, icons and logos and writes them with their resource files below
// the given folder (the repository's resources/):
//
//   make_skin_art <resources folder>
//
// Rerunning it changes no committed file unless the drawing changes.
#include "skin_art.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>

#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_skin_art <resources folder>\n");
        return 2;
    }
    // The raw font reader needs a platform; nothing is shown.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QDir root(QString::fromLocal8Bit(argv[1]));
    try {
        std::vector<skin_art::art_file> files = skin_art::draw_all();
        for (const skin_art::art_file& f : files) {
            const QString path = root.filePath(f.path);
            QDir().mkpath(QFileInfo(path).path());
            if (!f.image.save(path, "PNG")) {
                std::fprintf(stderr, "could not write %s\n", qPrintable(path));
                return 1;
            }
        }
        for (const auto& qrc : skin_art::resource_files(files)) {
            QFile out(root.filePath(qrc.first));
            if (!out.open(QIODevice::WriteOnly) || out.write(qrc.second) != qrc.second.size()) {
                std::fprintf(stderr, "could not write %s\n", qPrintable(out.fileName()));
                return 1;
            }
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
