#pragma once
#include "ks/image/exif_tag_map.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QProcess>
#include <QString>

class QThread;

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace ks {

enum class exif_error {
    Timeout = 0,    // no answer in time; the command may still be answered later
    NotRunning = 1, // ExifTool is not running (never started, ended, or stopped)
};

// One pending ExifTool command. The caller and the worker's queue share ownership, so an
// answer that arrives after the caller gave up lands in a live object and nothing leaks.
class exif_response : public QObject {
    Q_OBJECT
public:
    explicit exif_response(int32_t id);

    void mark_ready();
    void mark_error(ks::exif_error error_code);
    bool is_ready() const;
    QByteArray get_data() const;
    void abort();
    // Waits up to `milliseconds` on a steady clock. Events of the calling thread (not user
    // input) keep being processed when that thread has an event dispatcher; a plain
    // std::thread just sleeps until the answer or the deadline.
    bool await(int milliseconds);

    // Worker side: stores the answer; mark_ready() publishes it.
    void set_data(const QByteArray& data);

    const int32_t request_id;
    const int64_t created_at_ms;

signals:
    void ready(ks::exif_response* request);
    void error(ks::exif_error error_code);
    void finished();

private:
    mutable std::mutex mutex;
    std::condition_variable changed;
    bool ready_flag = false;
    bool aborted_flag = false;
    bool error_reported = false;
    QByteArray response_data;
};

using exif_response_ptr = std::shared_ptr<exif_response>;

// Owns the ExifTool process (stay-open mode) and lives on the thread "Exiftol IO Worker".
// Commands are sent one at a time; each answer ends with its ready marker. The process is
// started on that thread only, and the kernel kills it when that thread ends, so it never
// outlives a program that was killed or crashed.
class exiftool_worker : public QObject {
    Q_OBJECT
public:
    explicit exiftool_worker(QObject* parent = nullptr);
    ~exiftool_worker() override;

    Q_INVOKABLE bool send_restart();
    Q_INVOKABLE void read_output();
    Q_INVOKABLE void execute_task();

    // Where the ExifTool script is looked for: $HALVARO_EXIFTOOL, then beside the
    // application, then on PATH. Empty when none is found.
    static QString find_script();

    std::atomic<bool> verbose_enabled{false};
    std::atomic<bool> ping_enabled{false};

public slots:
    bool start();
    bool shutdown();
    void add_task(ks::exif_response_ptr response, QByteArray data);
    void verbose(bool value);
    void verbose();
    void do_ping(bool value);
    void do_ping();

private:
    bool on_own_thread(const char* caller) const;
    bool write(const QString& text);
    void fail_pending(exif_error error_code);
    void on_finished(int exit_code, QProcess::ExitStatus status);

    QProcess* process = nullptr;
    QIODevice::OpenMode restart_open_mode = QIODevice::ReadWrite | QIODevice::Text | QIODevice::Unbuffered;
    QList<QPair<exif_response_ptr, QByteArray>> task_queue;
    bool busy = false;
    QByteArray current_marker;
    QByteArray output_buffer;
};

// Time limits of the worker; tests shorten them.
struct exiftool_timing {
    int request_ms = 60000;    // a caller's wait for its answer
    int start_ms = 2000;       // start of the process
    int stop_idle_round_ms = 200;
    int stop_busy_round_ms = 1000;
};

// The static façade the rest of the toolkit calls; from any thread but the worker's.
class exiftool : public QObject {
    Q_OBJECT
public:
    static exif_tag_map read_tags(const QString& path, bool with_group_names = false, bool print_debug = false);
    static exif_tag_map read_specific_tags(const QString& path, const std::vector<QString>& tags);
    static bool write_tags(const QString& path, const exif_tag_map& tags);
    static bool write_application_info_to_exif(const QString& path);
    static void set_application_info(exif_tag_map& tags);
    static exif_tag_map remove_nonwriteable_tags(const exif_tag_map& tags, bool keep_file_name_tags);
    // Never null: a request that could not be queued fails (or times out) in await().
    static exif_response_ptr start_task(const QByteArray& command);
    static void shutdown();
    static void verbose(bool value);
    static void do_ping(bool value);

    static void set_timing(const exiftool_timing& timing);
    static exiftool_timing timing();
    // True while a worker exists (started and not shut down).
    static bool running();
    // The worker's thread, null while no worker runs.
    static QThread* worker_thread();

    // Argument checks: text placed on ExifTool's argument lines must not hold a line break
    // or NUL (it would start a new argument), and tag names use only the characters of
    // ExifTool's names, group prefixes and the numeric suffix "#".
    static bool is_safe_argument(const QString& text);
    static bool is_valid_tag_name(const QString& name);

private:
    exiftool() = delete;
};

void exiftool_worker_init();

} // namespace ks
