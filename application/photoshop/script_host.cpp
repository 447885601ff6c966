/*
 * Chooses the script host from the environment and runs scripts through an external bridge
 * command. run starts the command without a shell, writes the script to its standard input, closes
 * that input, waits for the exit and returns standard output. Every failure logs a warning and
 * returns an empty string, which never matches the success reply.
 */
#include "photoshop/script_host.h"

#include <QProcess>

namespace ks {

photoshop_script_host::~photoshop_script_host() = default;

std::unique_ptr<photoshop_script_host> photoshop_script_host::from_environment()
{
    // Surrounding blanks are trimmed, so a variable holding only spaces counts as unset.
    const QString command = qEnvironmentVariable("HALVARO_PHOTOSHOP_BRIDGE").trimmed();
    if (command.isEmpty())
        return std::make_unique<null_script_host>();
    return std::make_unique<process_script_host>(command);
}

process_script_host::process_script_host(const QString& command_line, int timeout_ms)
    : words(QProcess::splitCommand(command_line)), timeout_ms(timeout_ms)
{
}

QString process_script_host::run(const QString& script)
{
    if (words.isEmpty()) {
        qWarning("%s: The Photoshop bridge command is empty.", Q_FUNC_INFO);
        return QString("");
    }
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.setProgram(words.first());
    process.setArguments(words.mid(1));
    process.start(QIODevice::ReadWrite);
    // Allows ten seconds to start, separate from the run's own timeout of 300 s by default.
    if (!process.waitForStarted(10000)) {
        qWarning("%s: Cannot start the Photoshop bridge '%s': %s", Q_FUNC_INFO, words.first().toUtf8().constData(),
                 process.errorString().toUtf8().constData());
        return QString("");
    }
    process.write(script.toUtf8());
    // Closing standard input tells the bridge that the script is complete.
    process.closeWriteChannel();
    if (!process.waitForFinished(timeout_ms)) {
        qWarning("%s: The Photoshop bridge did not answer within %d s; stopped it.", Q_FUNC_INFO, timeout_ms / 1000);
        // After a timeout the process is killed and then waited on for up to 5 s.
        process.kill();
        process.waitForFinished(5000);
        return QString("");
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        qWarning("%s: The Photoshop bridge failed (exit code %d): %s", Q_FUNC_INFO, process.exitCode(),
                 QString::fromUtf8(process.readAllStandardError()).trimmed().toUtf8().constData());
        return QString("");
    }
    QString reply = QString::fromUtf8(process.readAllStandardOutput());
    // Only one trailing line end is removed, so "undefined\n" becomes "undefined".
    if (reply.endsWith(QLatin1String("\r\n")))
        reply.chop(2);
    else if (reply.endsWith(QLatin1Char('\n')))
        reply.chop(1);
    return reply;
}

} // namespace ks
