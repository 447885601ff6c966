#pragma once
#include <QObject>

#include <csignal>
#include <initializer_list>
#include <vector>

class QSocketNotifier;

namespace ks {

// Turns the signals that ask a program to end (by default SIGTERM from a logout or `kill`,
// SIGINT from Ctrl-C, SIGHUP from a closed terminal) into the Qt signal `received`, emitted on
// the thread that made this object once its event loop runs, so the program can end the way
// its window's close ends it. The handler only writes the signal number to a socket pair (the
// one async-signal-safe step); a QSocketNotifier reads it.
//
// A signal found ignored (`nohup`, a background job's SIGINT) is left ignored. One object at a
// time per process; destroying it restores the dispositions it replaced.
class quit_signals : public QObject {
    Q_OBJECT
public:
    explicit quit_signals(std::initializer_list<int> signal_numbers = {SIGTERM, SIGINT, SIGHUP}, QObject* parent = nullptr);
    ~quit_signals() override;

    // False when no handler was installed (another object is active, every signal is ignored,
    // or the socket pair or sigaction failed); the signals then keep their dispositions.
    bool is_active() const { return notifier != nullptr; }

signals:
    void received(int signal_number);

private:
    void read_pending();

    struct replaced {
        int signal_number;
        struct sigaction previous;
    };
    std::vector<replaced> replaced_actions;
    int read_fd = -1;
    QSocketNotifier* notifier = nullptr;
};

} // namespace ks
