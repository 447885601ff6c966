/*
 * Drives one ExifTool process kept open in -stay_open mode and lets any thread run commands on it.
 * exiftool_worker_init creates the worker once, on its own QThread, and starts the process there.
 * Each request function checks its input, builds a command of one argument per line and passes it
 * to start_task, which queues it on the worker through a blocking call. The worker sends one
 * command at a time, ending in -executeN, and collects standard output until the matching {readyN}
 * line. It stores that output in the command's exif_response, which the caller waits on in await,
 * and then sends the next command.
 */
#include "ks/image/exiftool_worker.h"
#include "ks/platform/parent_bound_process.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

#include <chrono>
#include <cstring>

namespace ks {

namespace {

// start_task and shutdown keep this lock held across their blocking calls into the worker, so the
// worker cannot be deleted while a request is being queued.
std::mutex worker_mutex; // guards the two pointers below and every use of them by callers
QThread* the_worker_thread = nullptr;
exiftool_worker* the_worker = nullptr;
// fetch_add returns the old value, so ids start at 0; each id names the -executeN and {readyN} of
// one command.
std::atomic<int32_t> request_counter{0};

// These start as the defaults of exiftool_timing; set_timing replaces them, and each use reads the
// current value.
std::atomic<int> timing_request_ms{exiftool_timing{}.request_ms};
std::atomic<int> timing_start_ms{exiftool_timing{}.start_ms};
std::atomic<int> timing_stop_idle_ms{exiftool_timing{}.stop_idle_round_ms};
std::atomic<int> timing_stop_busy_ms{exiftool_timing{}.stop_busy_round_ms};

// write_tags searches a write's answer for this text; finding it turns the write into a failure.
const char* const not_updated_text = "files weren't updated due to errors";

// Text up to the first NUL byte, as ExifTool's UTF-8 output.
QString utf8_until_nul(const QByteArray& bytes)
{
    // qstrnlen stops at the first NUL or at the array's end: the bytes 'ab', NUL, 'cd' give 'ab'.
    return QString::fromUtf8(bytes.constData(), int(qstrnlen(bytes.constData(), uint(bytes.size()))));
}

// The marker counts only where it starts a line: a tag value that happens to contain
// "{readyN}" sits after "-Tag=" and must not end the answer early.
int find_marker(const QByteArray& buffer, const QByteArray& marker, int from)
{
    int pos = buffer.indexOf(marker, from);
    // A hit at position 0 counts, because the buffer start is a line start. In '-Title={ready3}',
    // a line break, then '{ready3}', the hit at 7 follows '=' and is skipped, and the hit at 16
    // follows the line break and is returned; the result is -1 when no hit qualifies.
    while (pos > 0 && buffer.at(pos - 1) != '\n')
        pos = buffer.indexOf(marker, pos + 1);
    return pos;
}

exif_tag_map parse_tag_lines(const QByteArray& data)
{
    exif_tag_map tags;
    const QStringList lines = utf8_until_nul(data).split('\n', Qt::SkipEmptyParts);
    for (const QString& line : lines) {
        const int eq = line.indexOf('=');
        if (eq < 0)
            continue;
        // An -args line such as '-IFD0:Make=X' gives key 'IFD0:Make' (mid(1) drops the dash) and
        // value 'X'; lines without '=' are skipped, and a repeated key keeps its last value.
        tags[line.left(eq).mid(1).trimmed()] = line.mid(eq + 1).trimmed();
    }
    return tags;
}

// Paths go to ExifTool as whole argument lines: made absolute so that none can pass for an
// option ("-...") or a comment ("#..."), and refused when they would break the line.
bool checked_path(const QString& path, QString& absolute, const char* caller)
{
    if (path.isEmpty() || !exiftool::is_safe_argument(path)) {
        qWarning("%s: Refusing path with a line break or NUL character: '%s'.", caller, qUtf8Printable(path));
        return false;
    }
    absolute = QFileInfo(path).absoluteFilePath();
    return true;
}

} // namespace

// ---------------------------------------------------------------------------------------
// exif_response

exif_response::exif_response(int32_t id)
    : request_id(id), created_at_ms(QDateTime::currentMSecsSinceEpoch())
{
}

// read_output calls this before mark_ready, so a waiter woken by ready already sees the data.
void exif_response::set_data(const QByteArray& data)
{
    std::lock_guard<std::mutex> lock(mutex);
    response_data = data;
}

// A response that was aborted first gets neither the flag nor the signals. The condition is
// notified outside the lock, and for a reply the signals are emitted on the worker's thread, where
// read_output runs.
void exif_response::mark_ready()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (aborted_flag)
            return;
        ready_flag = true;
    }
    changed.notify_all();
    emit ready(this);
    emit finished();
}

// Setting error_reported lets await return at once, with false, instead of waiting out its time.
void exif_response::mark_error(exif_error error_code)
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (aborted_flag)
            return;
        ready_flag = false;
        error_reported = true;
    }
    changed.notify_all();
    emit error(error_code);
    emit finished();
}

bool exif_response::is_ready() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return ready_flag && !aborted_flag;
}

QByteArray exif_response::get_data() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return response_data;
}

// After an abort, mark_ready and mark_error return without signalling and is_ready stays false;
// threads blocked in await wake up and return false.
void exif_response::abort()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        aborted_flag = true;
    }
    changed.notify_all();
}

// Returns true only for a ready, unaborted response; an error, an abort or the deadline all give
// false.
bool exif_response::await(int milliseconds)
{
    using clock = std::chrono::steady_clock;
    const auto deadline = clock::now() + std::chrono::milliseconds(milliseconds);
    // Threads that Qt did not start (std::thread) have no dispatcher: nothing to process there.
    const bool has_dispatcher = QAbstractEventDispatcher::instance() != nullptr;

    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        if (ready_flag || aborted_flag || error_reported)
            return ready_flag && !aborted_flag;
        const auto now = clock::now();
        if (now >= deadline)
            break;
        // With a dispatcher, the caller's own events keep flowing: up to 10 ms of event
        // processing, then at most 2 ms of waiting on the condition, in turns until the deadline.
        if (has_dispatcher) {
            lock.unlock();
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
            lock.lock();
            if (ready_flag || aborted_flag || error_reported)
                continue;
            changed.wait_until(lock, std::min(deadline, clock::now() + std::chrono::milliseconds(2)));
        } else {
            // Without a dispatcher, this sleeps on the condition until mark_ready, mark_error or
            // abort wakes it, or the deadline passes.
            changed.wait_until(lock, deadline);
        }
    }
    const bool timed_out = !ready_flag && !aborted_flag;
    lock.unlock();
    // Timeout is emitted after the lock is released, so slots that call is_ready or get_data do
    // not block on this response's mutex.
    if (timed_out) {
        emit error(exif_error::Timeout);
        emit finished();
    }
    return false;
}

// ---------------------------------------------------------------------------------------
// exiftool_worker

exiftool_worker::exiftool_worker(QObject* parent)
    : QObject(parent), process(new platform::parent_bound_process(this))
{
    // Replies are read from standard output only. Standard error is just logged, and when the
    // process ends, on_finished fails whatever was queued.
    process->setReadChannel(QProcess::StandardOutput);
    connect(process, &QProcess::readyReadStandardOutput, this, &exiftool_worker::read_output);
    connect(process, &QProcess::readyReadStandardError, this, [this] {
        const QByteArray text = process->readAllStandardError();
        qDebug("exiftool cerr: '%s'", text.constData());
    });
    connect(process, &QProcess::stateChanged, this, [this](QProcess::ProcessState state) {
        if (verbose_enabled)
            qDebug("exiftool process changed state to %d.", int(state));
    });
    connect(process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this, &exiftool_worker::on_finished);
}

exiftool_worker::~exiftool_worker()
{
    shutdown();
}

// ExifTool is killed by the kernel when the thread that started it ends (so it never outlives
// a killed program): it must be started on the worker's thread, which lives as long as the
// worker, never on a caller's thread that may end first (a thumbnail job's).
bool exiftool_worker::on_own_thread(const char* caller) const
{
    // thread() is the thread the worker was moved to; start and send_restart refuse to touch the
    // process from any other thread.
    if (QThread::currentThread() == thread())
        return true;
    qWarning("%s: Not starting exiftool from a thread other than the worker's.", caller);
    return false;
}

QString exiftool_worker::find_script()
{
    // The override path is returned without checking that a file exists there. Next come the three
    // places beside the program, then the PATH search, and an empty string when all of them fail.
    const QString override_path = qEnvironmentVariable("HALVARO_EXIFTOOL");
    if (!override_path.isEmpty())
        return override_path;
    const QString app_dir = QCoreApplication::applicationDirPath();
    for (const QString& candidate : {app_dir + "/../Resources/exiftool/exiftool", app_dir + "/exiftool/exiftool", app_dir + "/exiftool"}) {
        if (QFileInfo(candidate).isFile())
            return QFileInfo(candidate).absoluteFilePath();
    }
    return QStandardPaths::findExecutable(QStringLiteral("exiftool"));
}

bool exiftool_worker::start()
{
    if (!on_own_thread(__PRETTY_FUNCTION__))
        return false;
    const QString script = find_script();
    if (script.isEmpty()) {
        qWarning("%s: Could not start exiftool: %s (%d).", __PRETTY_FUNCTION__,
                 "no exiftool script found (set HALVARO_EXIFTOOL or install exiftool)", int(QProcess::FailedToStart));
        return false;
    }
    // ExifTool runs through perl, with the script as the first argument. With -stay_open 1 and '-@
    // -', ExifTool reads one argument per line from standard input. -common_args attaches the
    // options after it to every command, and -args produces the '-Tag=value' lines that
    // parse_tag_lines reads.
    const QStringList arguments{
        script, "-stay_open", "1", "-@", "-", "-common_args", "-charset", "filename=utf8", "-args", "-sort", "-fast",
        "-userParam", QStringLiteral("processOwner=%1").arg(QCoreApplication::applicationName())};
    process->setProgram(QStringLiteral("perl"));
    process->setArguments(arguments);
    process->start(QIODevice::ReadWrite);
    // Waits up to the start time that set_timing can change; if the process has not started by
    // then, start returns false.
    if (!process->waitForStarted(timing_start_ms)) {
        qWarning("%s: Could not start exiftool: %s (%d).", __PRETTY_FUNCTION__, qUtf8Printable(process->errorString()), int(process->error()));
        return false;
    }
    return true;
}

bool exiftool_worker::send_restart()
{
    if (!on_own_thread(__PRETTY_FUNCTION__))
        return false;
    // Each round asks ExifTool to leave stay_open mode and kills it if it has not ended after 500
    // ms; the loop runs until the process has stopped.
    while (process->state() == QProcess::Running) {
        process->write("-stay_open\n0\n");
        if (!process->waitForFinished(500))
            process->kill();
        process->waitForFinished(1000);
    }
    // Queued commands are failed before the new start, because the new process never saw them and
    // would never answer.
    fail_pending(exif_error::NotRunning);
    process->start(restart_open_mode);
    qDebug("%s: Waiting for exiftool to start.", __PRETTY_FUNCTION__);
    if (!process->waitForStarted(5000))
        qWarning("%s: Could not start exiftool: %s (%d).", __PRETTY_FUNCTION__, qUtf8Printable(process->errorString()), int(process->error()));
    // True only if the new process is running when this returns; the 5 s start wait may have run
    // out.
    return process->state() == QProcess::Running;
}

void exiftool_worker::add_task(exif_response_ptr response, QByteArray data)
{
    // Runs on the worker's thread, reached through start_task's blocking call; commands are
    // answered in the order they were queued.
    task_queue.append(qMakePair(std::move(response), std::move(data)));
    execute_task();
}

void exiftool_worker::execute_task()
{
    // busy keeps a single command in flight; it stays set until read_output finds that command's
    // marker.
    while (!busy && !task_queue.isEmpty()) {
        busy = true;
        const auto& entry = task_queue.first();
        const int32_t id = entry.first->request_id;
        // For id 7, the command ends in '-execute7' and ExifTool's answer ends in the line
        // '{ready7}', which read_output looks for.
        current_marker = QStringLiteral("{ready%1}\n").arg(id).toUtf8();
        const QByteArray bytes = entry.second + QStringLiteral("\n-execute%1\n").arg(id).toUtf8();
        // The text is cut at its first NUL before it is sent. On success the method returns, and
        // the rest of the queue waits for the answer.
        if (write(utf8_until_nul(bytes)))
            return;
        // Nothing will ever answer this command: fail it now instead of letting the caller
        // wait out its whole time-out, and go on with the next.
        exif_response_ptr failed = entry.first;
        // failed holds its own reference, because entry points into the queue and is gone after
        // removeFirst.
        task_queue.removeFirst();
        busy = false;
        current_marker.clear();
        failed->mark_error(exif_error::NotRunning);
    }
}

bool exiftool_worker::write(const QString& text)
{
    if (process->state() != QProcess::Running) {
        qWarning("%s: Not writing: Process is not running.", __PRETTY_FUNCTION__);
        return false;
    }
    const QByteArray bytes = text.toUtf8();
    if (verbose_enabled)
        qDebug("%s: Writing '%s' to process.", __PRETTY_FUNCTION__, bytes.constData());
    qint64 written = 0;
    int attempts = 0;
    // Up to 11 tries, each counted whether it wrote everything, wrote less or failed: 3000 bytes
    // written as 2048 and then 952 take 2 tries.
    while (written < bytes.size() && attempts < 11) {
        ++attempts;
        const qint64 n = process->write(bytes.constData() + written, bytes.size() - written);
        if (n < 0) {
            qWarning("%s: Failed to write to process: %s (%d).", __PRETTY_FUNCTION__, qUtf8Printable(process->errorString()), int(process->error()));
            continue;
        }
        written += n;
    }
    // Returns false when any byte is left unwritten; execute_task then fails the command.
    if (written < bytes.size()) {
        qCritical("%s: Couldn't write all data. Wrote %d/%d bytes after %d attempts.", __PRETTY_FUNCTION__, int(written), int(bytes.size()), attempts);
        return false;
    }
    return true;
}

void exiftool_worker::read_output()
{
    char chunk[2048];
    while (process->bytesAvailable() > 0) {
        const qint64 n = process->read(chunk, sizeof chunk);
        if (n < 0) {
            qWarning("%s: Reading process output failed: %s (%d).", __PRETTY_FUNCTION__, qUtf8Printable(process->errorString()), int(process->error()));
            break;
        }
        // Only the tail can hold a marker that was not there before this chunk.
        const int from = std::max(0, output_buffer.size() - current_marker.size());
        output_buffer.append(chunk, int(n));
        // Output that arrives with no command in flight is kept but not searched.
        if (!busy)
            continue;
        const int pos = find_marker(output_buffer, current_marker, from);
        if (pos < 0)
            continue;
        if (task_queue.isEmpty()) {
            qCritical("%s: Got expected output marker but the command queue is empty?", __PRETTY_FUNCTION__);
            break;
        }
        // The reference is held here so the response outlives removeFirst. Everything before the
        // marker is the answer; the marker and its line break are cut off, and then the next
        // command is sent.
        exif_response_ptr response = task_queue.first().first;
        response->set_data(output_buffer.left(pos));
        response->mark_ready();
        output_buffer.remove(0, pos + current_marker.size());
        busy = false;
        task_queue.removeFirst();
        current_marker.clear();
        execute_task();
    }
}

void exiftool_worker::fail_pending(exif_error error_code)
{
    // The queue is copied and all state is reset before any response is marked, so slots reacting
    // to the error find an empty queue and no stale output.
    const auto pending = task_queue;
    task_queue.clear();
    busy = false;
    current_marker.clear();
    output_buffer.clear();
    for (const auto& entry : pending)
        entry.first->mark_error(error_code);
}

void exiftool_worker::on_finished(int exit_code, QProcess::ExitStatus status)
{
    // The streams are logged only when verbose is on; pending commands are failed in every case.
    if (verbose_enabled) {
        qDebug("exiftool process finshed with code %d (%d).", exit_code, int(status));
        const QByteArray out = process->readAllStandardOutput();
        const QByteArray err = process->readAllStandardError();
        qDebug("In stdout: '%s'.", out.constData());
        qDebug("In stderr: '%s'.", err.constData());
    }
    // Whatever was waiting will not be answered any more.
    fail_pending(exif_error::NotRunning);
}

bool exiftool_worker::shutdown()
{
    const bool was_busy = busy;
    // A worker with a command in flight gets 5 rounds of the busy length; an idle one gets 25
    // rounds of the idle length.
    const int rounds = was_busy ? 5 : 25;
    const int round_ms = was_busy ? timing_stop_busy_ms.load() : timing_stop_idle_ms.load();
    int counted = 0;
    if (process->state() != QProcess::NotRunning) {
        // Each round asks ExifTool to leave stay_open mode and waits one round length. If the
        // process is still running, it gets a terminate signal, and in the last round a kill and a
        // further 1 s wait.
        for (int round = 0; round < rounds; ++round) {
            if (!write(QStringLiteral("-stay_open\n0\n")))
                qDebug("%s: Failed to write close command.", __PRETTY_FUNCTION__);
            if (process->waitForFinished(round_ms)) {
                qDebug("%s: Process finished on iteration %d", __PRETTY_FUNCTION__, round);
                break;
            }
            if (round < rounds - 1) {
                qDebug("%s: Sending termination signal to process.", __PRETTY_FUNCTION__);
                process->terminate();
            } else {
                qDebug("%s: Sending kill signal to process.", __PRETTY_FUNCTION__);
                process->kill();
                process->waitForFinished(1000);
            }
            // counted counts only the rounds in which the process did not end within the wait.
            ++counted;
            if (process->state() == QProcess::NotRunning)
                break;
        }
    }
    qDebug("%s: Did %d iterations, state: %d", __PRETTY_FUNCTION__, counted, int(process->state()));
    // This runs whether or not the process stopped, so no caller keeps waiting on a command that
    // will never be answered.
    fail_pending(exif_error::NotRunning);
    return process->state() == QProcess::NotRunning;
}

void exiftool_worker::verbose(bool value) { verbose_enabled = value; }
void exiftool_worker::verbose() { verbose_enabled = true; }
void exiftool_worker::do_ping(bool value) { ping_enabled = value; }
void exiftool_worker::do_ping() { ping_enabled = true; }

// ---------------------------------------------------------------------------------------
// start and stop

void exiftool_worker_init()
{
    // Several threads may make their first request at once: exactly one starts the worker.
    std::lock_guard<std::mutex> lock(worker_mutex);
    // Only one worker exists; later calls return at once.
    if (the_worker)
        return;
    auto* thread = new QThread;
    thread->setObjectName(QStringLiteral("Exiftol IO Worker"));
    thread->start(QThread::InheritPriority);
    // The worker is created without a parent, as moveToThread requires, and moved to the already
    // running thread so that start runs there.
    auto* created = new exiftool_worker;
    created->moveToThread(thread);
    bool ok = false;
    // The blocking call returns only after start has run on the worker's thread, so ok is already
    // set when it is read.
    if (!QMetaObject::invokeMethod(created, [&] { ok = created->start(); }, Qt::BlockingQueuedConnection))
        qWarning("Failed to call start method on exiftool worker");
    qInfo("%s: Worker started: %s", __PRETTY_FUNCTION__, ok ? "Ok" : "Failed");
    if (QCoreApplication* app = QCoreApplication::instance()) {
        // DirectConnection runs shutdown on the thread that emits aboutToQuit; because thread is
        // the context object, the connection goes away when that QThread is deleted.
        QObject::connect(app, &QCoreApplication::aboutToQuit, thread, [] { exiftool::shutdown(); }, Qt::DirectConnection);
        // Programs that never run the event loop (tools, tests) end without aboutToQuit: stop
        // ExifTool when the application object goes, while the worker's thread still runs.
        static std::once_flag post_routine;
        // Registered once per program; if shutdown already ran, the post routine finds no thread
        // and returns.
        std::call_once(post_routine, [] { qAddPostRoutine([] { exiftool::shutdown(); }); });
    }
    // The worker is published even when start failed. Its requests then fail in write with
    // NotRunning, and running reports true.
    the_worker_thread = thread;
    the_worker = created;
}

void exiftool::shutdown()
{
    // The lock is held throughout, so no request can be queued on a worker that is being stopped
    // or deleted.
    std::lock_guard<std::mutex> lock(worker_mutex);
    if (!the_worker_thread)
        return;
    exiftool_worker* stopping = the_worker;
    bool ok = false;
    if (!QMetaObject::invokeMethod(stopping, [&] { ok = stopping->shutdown(); }, Qt::BlockingQueuedConnection))
        qWarning("Failed to call shutdown method on exiftool worker");
    qInfo("%s: Worker shutdown: %s", __PRETTY_FUNCTION__, ok ? "Ok" : "Failed");
    // Destroyed on its own thread, where its process lives.
    QMetaObject::invokeMethod(stopping, [stopping] { delete stopping; }, Qt::BlockingQueuedConnection);
    the_worker = nullptr;
    // The thread is stopped only after the worker is gone; wait allows up to 10 s for it to end.
    the_worker_thread->quit();
    the_worker_thread->wait(10000);
    delete the_worker_thread;
    the_worker_thread = nullptr;
}

bool exiftool::running()
{
    std::lock_guard<std::mutex> lock(worker_mutex);
    // True from the first init until shutdown, whether or not ExifTool itself started.
    return the_worker != nullptr;
}

void exiftool::set_timing(const exiftool_timing& timing)
{
    timing_request_ms = timing.request_ms;
    timing_start_ms = timing.start_ms;
    timing_stop_idle_ms = timing.stop_idle_round_ms;
    timing_stop_busy_ms = timing.stop_busy_round_ms;
}

QThread* exiftool::worker_thread()
{
    std::lock_guard<std::mutex> lock(worker_mutex);
    return the_worker_thread;
}

exiftool_timing exiftool::timing()
{
    // Each value is read separately, so a set_timing running at the same moment can mix old and
    // new values.
    return {timing_request_ms, timing_start_ms, timing_stop_idle_ms, timing_stop_busy_ms};
}

void exiftool::verbose(bool value)
{
    std::lock_guard<std::mutex> lock(worker_mutex);
    // The flag is set from the calling thread, not through the worker's thread.
    if (the_worker)
        the_worker->verbose_enabled = value;
}

void exiftool::do_ping(bool value)
{
    std::lock_guard<std::mutex> lock(worker_mutex);
    if (the_worker)
        the_worker->ping_enabled = value;
}

// ---------------------------------------------------------------------------------------
// requests

exif_response_ptr exiftool::start_task(const QByteArray& command)
{
    // The id is taken before the lock. A response is always returned, so callers can await it
    // without a null check.
    auto response = std::make_shared<exif_response>(request_counter.fetch_add(1));
    std::lock_guard<std::mutex> lock(worker_mutex);
    if (!the_worker) {
        qWarning("%s: Failed to invoke add_task method in exiftool worker.", __PRETTY_FUNCTION__);
        // The response is marked as failed at once, so await returns false without waiting.
        response->mark_error(exif_error::NotRunning);
        return response;
    }
    if (QThread::currentThread() == the_worker_thread) {
        // A blocking call into the own thread would never return.
        qWarning("%s: Called on the exiftool worker's own thread.", __PRETTY_FUNCTION__);
        response->mark_error(exif_error::NotRunning);
        return response;
    }
    exiftool_worker* target = the_worker;
    // Blocks, with the lock held, until add_task has queued the command on the worker's thread and
    // possibly written it.
    if (!QMetaObject::invokeMethod(target, [&] { target->add_task(response, command); }, Qt::BlockingQueuedConnection))
        qWarning("%s: Failed to invoke add_task method in exiftool worker.", __PRETTY_FUNCTION__);
    return response;
}

bool exiftool::is_safe_argument(const QString& text)
{
    for (const QChar c : text) {
        // Each argument is one line on standard input: a line break, carriage return or NUL would
        // split it or cut it short.
        if (c == QChar('\n') || c == QChar('\r') || c == QChar(0))
            return false;
    }
    return true;
}

bool exiftool::is_valid_tag_name(const QString& name)
{
    if (name.isEmpty())
        return false;
    for (const QChar c : name) {
        const ushort u = c.unicode();
        // 'IFD0:Make' and 'Orientation#' pass; 'Make Model' fails on the space and 'Tag=x' fails
        // on '='.
        const bool ok = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_' || u == ':' || u == '#' || u == '-';
        if (!ok)
            return false;
    }
    return true;
}

exif_tag_map exiftool::read_tags(const QString& path, bool with_group_names, bool print_debug)
{
    QString absolute;
    if (!checked_path(path, absolute, __PRETTY_FUNCTION__))
        return {};
    exiftool_worker_init();
    QByteArray command;
    // -G1 adds group names to the keys, so 'Make' comes back as, for example, 'IFD0:Make'.
    if (with_group_names)
        command += "-G1\n";
    command += absolute.toUtf8() + "\n";
    exif_response_ptr response = start_task(command);
    exif_tag_map tags;
    // A time-out or error gives an empty map, the same result as a file without tags.
    if (response->await(timing_request_ms))
        tags = parse_tag_lines(response->get_data());
    if (print_debug)
        qDebug() << absolute << tags;
    return tags;
}

exif_tag_map exiftool::read_specific_tags(const QString& path, const std::vector<QString>& tags)
{
    QString absolute;
    if (!checked_path(path, absolute, __PRETTY_FUNCTION__))
        return {};
    QByteArray command;
    for (const QString& tag : tags) {
        // One invalid name refuses the whole request, before the worker is even started.
        if (!is_valid_tag_name(tag)) {
            qWarning("%s: Refusing tag name '%s': only letters, digits, '_', ':', '#' and '-' are allowed.", __PRETTY_FUNCTION__, qUtf8Printable(tag));
            return {};
        }
        // Each '-Tag' line limits the output to that tag.
        command += "-" + tag.toUtf8() + "\n";
    }
    exiftool_worker_init();
    command += absolute.toUtf8() + "\n";
    exif_response_ptr response = start_task(command);
    if (!response->await(timing_request_ms))
        return {};
    return parse_tag_lines(response->get_data());
}

bool exiftool::write_tags(const QString& path, const exif_tag_map& tags)
{
    QString absolute;
    if (!checked_path(path, absolute, __PRETTY_FUNCTION__))
        return false;
    // Every entry is checked before anything is sent: a rejected map writes nothing at all.
    for (const auto& [tag, value] : tags) {
        if (!is_valid_tag_name(tag)) {
            qWarning("%s: Not writing tags to '%s': tag name '%s' may only hold letters, digits, '_', ':', '#' and '-'.",
                     __PRETTY_FUNCTION__, qUtf8Printable(absolute), qUtf8Printable(tag));
            return false;
        }
        if (!is_safe_argument(value)) {
            qWarning("%s: Not writing tags to '%s': the value of '%s' holds a line break or NUL character.",
                     __PRETTY_FUNCTION__, qUtf8Printable(absolute), qUtf8Printable(tag));
            return false;
        }
    }
    exiftool_worker_init();
    // -overwrite_original_in_place writes into the file itself without keeping a backup copy, and
    // -m lets minor errors pass; each entry then becomes one '-Tag=value' line.
    QByteArray command = "\n" + absolute.toUtf8() + "\n-overwrite_original_in_place\n-m\n";
    for (const auto& [tag, value] : tags)
        command += "-" + tag.toUtf8() + "=" + value.toUtf8() + "\n";
    exif_response_ptr response = start_task(command);
    if (!response->await(timing_request_ms))
        return false;
    // Success is judged only by the absence of not_updated_text in the answer.
    const QString answer = utf8_until_nul(response->get_data());
    if (answer.contains(QLatin1String(not_updated_text))) {
        qWarning("%s: Failed to execute command on '%s': '%s'.", __PRETTY_FUNCTION__, qUtf8Printable(absolute), qUtf8Printable(answer));
        return false;
    }
    return true;
}

bool exiftool::write_application_info_to_exif(const QString& path)
{
    exif_tag_map tags;
    set_application_info(tags);
    return write_tags(path, tags);
}

} // namespace ks
