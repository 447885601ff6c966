#include "ks/foundation/quit_signals.h"

#include <QDebug>
#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

namespace ks {

namespace {

// Read by the handler: an atomic that is lock-free is safe to use from a signal handler.
std::atomic<int> handler_write_fd{-1};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler needs a lock-free descriptor");

extern "C" void write_signal_number(int signal_number)
{
    const int saved_errno = errno;
    const int fd = handler_write_fd.load(std::memory_order_relaxed);
    if (fd >= 0) {
        const unsigned char byte = static_cast<unsigned char>(signal_number);
        // Non-blocking: with the buffer full, earlier numbers are still waiting to be read.
        // send, not write: a handler that still ran while the object went can only fail on a
        // descriptor number that was reused for anything but a socket.
        [[maybe_unused]] const ssize_t n = ::send(fd, &byte, 1, MSG_DONTWAIT | MSG_NOSIGNAL);
    }
    errno = saved_errno;
}

} // namespace

quit_signals::quit_signals(std::initializer_list<int> signal_numbers, QObject* parent)
    : QObject(parent)
{
    if (handler_write_fd.load() >= 0) {
        qWarning("%s: Another quit_signals object is already active.", __PRETTY_FUNCTION__);
        return;
    }
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, fds) != 0) {
        qWarning("%s: socketpair failed: %s", __PRETTY_FUNCTION__, std::strerror(errno));
        return;
    }
    read_fd = fds[0];
    handler_write_fd.store(fds[1]);

    struct sigaction action {};
    action.sa_handler = write_signal_number;
    sigemptyset(&action.sa_mask);
    // Reads and writes elsewhere that the signal interrupts are restarted, not failed with EINTR.
    action.sa_flags = SA_RESTART;
    for (const int signal_number : signal_numbers) {
        replaced entry{signal_number, {}};
        // A signal ignored from the start stays ignored: `nohup` and background jobs ask for that.
        if (::sigaction(signal_number, nullptr, &entry.previous) == 0 && !(entry.previous.sa_flags & SA_SIGINFO) && entry.previous.sa_handler == SIG_IGN)
            continue;
        if (::sigaction(signal_number, &action, &entry.previous) != 0) {
            qWarning("%s: sigaction(%d) failed: %s", __PRETTY_FUNCTION__, signal_number, std::strerror(errno));
            continue;
        }
        replaced_actions.push_back(entry);
    }
    if (replaced_actions.empty()) {
        handler_write_fd.store(-1);
        ::close(fds[1]);
        ::close(read_fd);
        read_fd = -1;
        return;
    }
    notifier = new QSocketNotifier(read_fd, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &quit_signals::read_pending);
}

quit_signals::~quit_signals()
{
    if (!notifier)
        return;
    // Handlers first: once they are gone nothing writes to the socket any more.
    for (auto it = replaced_actions.rbegin(); it != replaced_actions.rend(); ++it)
        ::sigaction(it->signal_number, &it->previous, nullptr);
    const int write_fd = handler_write_fd.exchange(-1);
    delete notifier;
    ::close(write_fd);
    ::close(read_fd);
}

void quit_signals::read_pending()
{
    unsigned char bytes[64];
    for (;;) {
        const ssize_t n = ::read(read_fd, bytes, sizeof bytes);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        for (ssize_t i = 0; i < n; ++i)
            emit received(int(bytes[i]));
    }
}

} // namespace ks
