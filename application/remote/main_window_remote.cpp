#include "main_window.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QTimer>

#include <exception>
#include <functional>
#include <iostream>
#include <sys/stat.h>

namespace {

const QString remote_endpoint = QStringLiteral("ks.halvaro.ipc");
const QString remote_suffix = QStringLiteral(" [Remote Mode]");

// Opening a FIFO or a device for reading can block the GUI thread for good, and a folder is no
// image: only a regular file (or a link to one) is handed to the loader.
bool is_regular_file(const QString& path)
{
    struct stat info {};
    return !path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode);
}

} // namespace

void MainWindow::setup_remote_mode()
{
    if (arguments.size() < 2 || arguments.at(1) != QLatin1String("--enable-remote"))
        return;
    remote_mode = true;

    qDebug("Enabling IPC remote mode");
    std::cout << "Enabling IPC remote mode\n" << std::flush;

    // A controller finds us by this suffix; a second window of the same run must not add it again.
    const QString name = QGuiApplication::applicationDisplayName();
    if (!name.endsWith(remote_suffix))
        QGuiApplication::setApplicationDisplayName(name + remote_suffix);

    using std::placeholders::_1;
    ipc_server.register_void_command(QStringLiteral("DoAction"), std::bind(&MainWindow::ipc_do_action, this, _1));
    ipc_server.register_void_command(QStringLiteral("SetPath"), std::bind(&MainWindow::ipc_set_path, this, _1));
    ipc_server.register_void_command(QStringLiteral("LoadFiles"), std::bind(&MainWindow::ipc_load_files, this, _1));

    // The window does not exist yet: commands that arrive now wait until construction is done.
    // A port that cannot be bound is reported by the server; the window runs on without it.
    ipc_server.start(remote_endpoint, true);
}

void MainWindow::resume_remote_commands()
{
    if (remote_mode)
        ipc_server.resume_command_queue();
}

void MainWindow::ipc_do_action(const QVariantMap& args)
{
    if (!args.contains(QStringLiteral("Name"))) {
        qWarning("%s: Invalid IPC message format. Does not contain \"Name\" key!", __PRETTY_FUNCTION__);
        return;
    }
    const QString name = args.value(QStringLiteral("Name")).toString();
    const QByteArray name_text = name.toUtf8();
    if (name == QLatin1String("Export")) {
        qDebug("%s: '%s' called", __PRETTY_FUNCTION__, name_text.constData());
        QTimer::singleShot(0, this, [this] { remote_export(); });
    } else if (name == QLatin1String("Quit")) {
        qDebug("%s: '%s' called", __PRETTY_FUNCTION__, name_text.constData());
        QTimer::singleShot(100, this, [] { QCoreApplication::quit(); });
        QCoreApplication::processEvents();
    } else if (name == QLatin1String("MinimizeWindow")) {
        qDebug("%s: '%s' called", __PRETTY_FUNCTION__, name_text.constData());
        setWindowState((windowState() & ~(Qt::WindowMinimized | Qt::WindowActive)) | Qt::WindowMinimized);
    } else if (name == QLatin1String("RestoreWindow")) {
        qDebug("%s: '%s' called", __PRETTY_FUNCTION__, name_text.constData());
        setWindowState((windowState() & ~(Qt::WindowMinimized | Qt::WindowActive)) | Qt::WindowActive);
    } else {
        qWarning("%s: Unknown action '%s' called", __PRETTY_FUNCTION__, name_text.constData());
    }
}

void MainWindow::remote_export()
{
    // "ActionDone" leaves before any queued command may run: the controller learns that the
    // export has ended before it sees the effects of what it sent meanwhile.
    ks::ipc_v2::queue_hold hold(ipc_server);
    try {
        save_image();
    } catch (const std::exception& e) {
        qWarning("%s: The export failed: %s", __PRETTY_FUNCTION__, e.what());
    } catch (...) {
        qWarning("%s: The export failed", __PRETTY_FUNCTION__);
    }
    ks::ipc_v2_response* done = ipc_server.call_async(QStringLiteral("ActionDone"), {{QStringLiteral("Name"), QStringLiteral("Export")}});
    connect(done, &ks::ipc_v2_response::finished, done, &QObject::deleteLater);
}

void MainWindow::ipc_set_path(const QVariantMap& args)
{
    qDebug("%s called", __PRETTY_FUNCTION__);
    if (!args.contains(QStringLiteral("Name")) || !args.contains(QStringLiteral("Value"))) {
        qWarning("Invalid IPC message format. Does not contain \"Name\" and \"Value\" keys!");
        return;
    }
    const QString name = args.value(QStringLiteral("Name")).toString();
    const QString value = args.value(QStringLiteral("Value")).toString();
    if (name == QLatin1String("ExportLocation")) {
        qDebug("IPC: Setting export location");
        export_location_set = true;
        export_location = value;
    } else if (name == QLatin1String("OutputFolder")) {
        qDebug("IPC: Setting output folder");
        output_folder_set = true;
        output_folder = value;
    } else {
        qWarning("Unknown path name for SetPath IPC Call: \"%s\"", name.toUtf8().constData());
    }
}

void MainWindow::ipc_load_files(const QVariantMap& args)
{
    if (!args.contains(QStringLiteral("Files")))
        return;
    const QVariant files = args.value(QStringLiteral("Files"));
    if (!files.canConvert<QStringList>()) {
        qWarning("%s: Can't load exterior images. Can't convert \"Files\" argument to QStringList. It's type name is '%s'",
                 __PRETTY_FUNCTION__, files.typeName() ? files.typeName() : "invalid");
        return;
    }
    qInfo("%s: Loading exterior images", __PRETTY_FUNCTION__);
    const QStringList list = files.toStringList();
    if (list.isEmpty())
        return;
    const QString& path = list.first();
    if (!is_regular_file(path)) {
        qWarning("%s: Not loading \"%s\": it is not a regular file", __PRETTY_FUNCTION__, path.toUtf8().constData());
        return;
    }
    load_image_file(path, load_request::Background);
}
