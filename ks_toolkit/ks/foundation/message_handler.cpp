#include "ks/foundation/message_handler.h"

#include <QApplication>
#include <QMessageBox>
#include <QString>
#include <QThread>
#include <QtGlobal>

#include <atomic>
#include <iostream>
#include <mutex>

namespace ks {

std::function<void(const std::string&)> log_message_hook;

namespace {

std::atomic<bool> verbose_locations{false};

// Never destroyed, so that messages written during exit still take the lock safely.
std::mutex& output_mutex()
{
    static std::mutex* mutex = new std::mutex;
    return *mutex;
}

const char* prefix_of(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg: return "Debug: ";
    case QtInfoMsg: return "Info: ";
    case QtWarningMsg: return "Warning: ";
    case QtCriticalMsg: return "Critical: ";
    case QtFatalMsg: return "Fatal: ";
    }
    return nullptr;
}

void handle_message(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    // A harmless warning that libpng gives for many files in the wild.
    if (text == QLatin1String("libpng warning: iCCP: known incorrect sRGB profile"))
        return;

    // Cut at the first zero character, as a C string would be.
    std::string line = qFormatLogMessage(type, context, text).toUtf8().constData();
    if ((type == QtFatalMsg || verbose_locations) && context.file && context.function) {
        line += " (";
        line += context.file;
        line += ':';
        line += std::to_string(context.line);
        line += ", ";
        line += context.function;
        line += ')';
    }

    const char* prefix = prefix_of(type);
    if (!prefix)
        return;
    if (log_message_hook)
        log_message_hook(prefix + text.toStdString() + '\n');

    {
        // One write per line, so the application log's capture never takes another thread's
        // text into the middle of it.
        const std::string whole = prefix + line + '\n';
        std::lock_guard<std::mutex> guard(output_mutex());
        std::ostream& stream = (type == QtCriticalMsg || type == QtFatalMsg) ? std::cerr : std::cout;
        stream.write(whole.data(), std::streamsize(whole.size()));
        stream.flush();
    }

    if (type == QtFatalMsg) {
        QCoreApplication* app = QCoreApplication::instance();
        if (qobject_cast<QApplication*>(app) && QThread::currentThread() == app->thread()) {
            QMessageBox::critical(nullptr, QObject::tr("Fatal error"),
                                  QObject::tr("%1 encountered a fatal error and must be terminated:\n%2")
                                      .arg(QGuiApplication::applicationDisplayName(), text));
        }
    }
}

} // namespace

void install_qt_message_handler(bool install, bool verbose)
{
    verbose_locations = verbose;
    qInstallMessageHandler(install ? &handle_message : nullptr);
}

void install_qsettings_global_redirect()
{
}

} // namespace ks
