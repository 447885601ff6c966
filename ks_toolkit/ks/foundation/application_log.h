#pragma once
#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <ostream>

class QTextEdit;
class QTimer;

namespace ks {

class copy_streambuf;
class log_capture_reader;
class log_window;
struct log_capture_sink;

// The process-wide diagnostic log. From init on, everything written to standard output and
// standard error is copied into memory and, while the log window is open, moved into it every
// 100 ms. The window filters, clears and saves the text, shows a network report, and its filter
// line doubles as a small command console.
class application_log : public QObject {
    Q_OBJECT
public:
    using command_function = std::function<void(const QString&)>;

    // Creates the log once, as a child of parent, and starts capturing.
    static void init(QObject* parent);
    // The log, or null before init (and after it was destroyed).
    static application_log* instance();

    ~application_log() override;

    // Captures std::cout and std::cerr and registers "help", unless a log already did.
    void install();
    // Registers a command under the lower-cased name; an existing command of that name stays.
    void add_console_command(const QString& name, command_function function, bool hidden);
    // Runs the command whose name is the longest prefix of line; false when none matches.
    bool run_console_command(const QString& line);

    // Every network interface with its flags and addresses.
    static QString network_report();
    // The whole file as saving writes it: header, network report and every named log.
    QString file_content() const;
    // Writes the log to path; on failure warns, removes what it wrote and returns "".
    QString save_log_to(const QString& path);

    // Moves the captured text into the window now (the timer does this while it is visible).
    void transfer_pending();
    // Everything added under a name since the last clear.
    QString text_of(const QString& name) const;
    QTextEdit* view_of(const QString& name);
    log_window* window() const { return window_; }

    // Empties every named log and view (what "Clear log" does after Yes).
    void clear_all();
    // The network report in its own window; returns it.
    QWidget* show_network_report();

public slots:
    void open_log_window();
    QString save_log();
    void add_data(const QString& name, const QString& data);

private:
    struct named_log {
        QString name;
        QTextEdit* view = nullptr;
        QString text;
        int tab_index = -1;
    };
    struct console_command {
        command_function function;
        bool hidden = false;
    };

    explicit application_log(QObject* parent);
    named_log& log_named(const QString& name);
    QString filtered(const QString& text) const;
    void refresh_tab(int index);
    void ask_and_clear();
    void save_and_tell();

    log_window* window_;
    std::unique_ptr<log_capture_sink> sink_;
    std::unique_ptr<log_capture_reader> reader_;
    QTimer* timer_;
    bool installed_ = false;
    std::unique_ptr<copy_streambuf> stdout_capture_;
    std::unique_ptr<copy_streambuf> stderr_capture_;
    std::map<QString, named_log> logs_;
    std::map<QString, console_command> commands_;
};

// Writes the string as UTF-8.
std::ostream& operator<<(std::ostream& stream, const QString& text);

} // namespace ks
