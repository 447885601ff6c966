#pragma once
// Finding and watching processes through /proc, for tests of what outlives a program.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>

#include <chrono>
#include <csignal>
#include <thread>
#include <vector>

#include <sys/types.h>

namespace test_support {

// A process as it was seen: its pid and its start time, so a pid reused later is not taken
// for it.
struct process_identity {
    qint64 pid = 0;
    QByteArray start_time;
};

inline QByteArray read_proc_file(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The fields of /proc/PID/stat after the command name, from the state on (index 0 is the
// state, 1 the parent pid, 19 the start time); empty when the process is gone.
inline QList<QByteArray> stat_fields(qint64 pid)
{
    const QByteArray stat = read_proc_file(QStringLiteral("/proc/%1/stat").arg(pid));
    const int name_end = stat.lastIndexOf(')');
    if (name_end < 0)
        return {};
    return stat.mid(name_end + 2).trimmed().split(' ');
}

// Running (a zombie has ended: only nobody has collected its status yet).
inline bool is_alive(const process_identity& process)
{
    const QList<QByteArray> fields = stat_fields(process.pid);
    if (fields.size() < 20 || fields.at(19) != process.start_time)
        return false;
    return fields.at(0) != "Z" && fields.at(0) != "X";
}

// The children of `parent` whose command line holds `part` as one of its arguments.
inline std::vector<process_identity> children_of(qint64 parent, const QByteArray& part)
{
    std::vector<process_identity> found;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool is_pid = false;
        const qint64 pid = entry.toLongLong(&is_pid);
        if (!is_pid)
            continue;
        const QList<QByteArray> fields = stat_fields(pid);
        if (fields.size() < 20 || fields.at(1).toLongLong() != parent)
            continue;
        const QList<QByteArray> arguments = read_proc_file(QStringLiteral("/proc/%1/cmdline").arg(pid)).split('\0');
        if (arguments.contains(part))
            found.push_back({pid, fields.at(19)});
    }
    return found;
}

// True once the process has ended, false when it still runs after `milliseconds`.
inline bool wait_until_gone(const process_identity& process, int milliseconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (is_alive(process)) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// Whether the process has a handler installed for the signal (its "SigCgt" mask).
inline bool catches_signal(qint64 pid, int signal_number)
{
    const QByteArray status = read_proc_file(QStringLiteral("/proc/%1/status").arg(pid));
    const int at = status.indexOf("\nSigCgt:");
    if (at < 0)
        return false;
    const int end = status.indexOf('\n', at + 1);
    bool ok = false;
    const qulonglong mask = status.mid(at + 8, end - at - 8).trimmed().toULongLong(&ok, 16);
    return ok && (mask >> (signal_number - 1)) & 1u;
}

// Kills the processes it holds when it goes, should a test end before they did.
class kill_on_exit {
public:
    kill_on_exit() = default;
    kill_on_exit(const kill_on_exit&) = delete;
    kill_on_exit& operator=(const kill_on_exit&) = delete;
    ~kill_on_exit()
    {
        for (const process_identity& p : held) {
            if (is_alive(p))
                ::kill(pid_t(p.pid), SIGKILL);
        }
    }
    void hold(const process_identity& p) { held.push_back(p); }

private:
    std::vector<process_identity> held;
};

inline process_identity identity_of(qint64 pid)
{
    const QList<QByteArray> fields = stat_fields(pid);
    return {pid, fields.size() >= 20 ? fields.at(19) : QByteArray()};
}

} // namespace test_support
