#pragma once
#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <QTcpSocket>
#include <QTimer>
#include <functional>
#include <sys/socket.h>

namespace remote_test {

// Runs the event loop until `done` holds or `ms` pass; returns `done()`.
inline bool wait_for(const std::function<bool()>& done, int ms = 5000)
{
    QElapsedTimer clock;
    clock.start();
    // Sleeps in the event loop between events; the ticker bounds each sleep.
    QTimer ticker;
    ticker.start(10);
    while (!done() && clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    return done();
}

inline void spin(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Collects every Qt message while alive (and still prints warnings for the test log).
class message_capture {
public:
    message_capture()
    {
        current() = this;
        previous = qInstallMessageHandler(&message_capture::handle);
    }
    ~message_capture()
    {
        qInstallMessageHandler(previous);
        current() = nullptr;
    }
    QStringList lines() const
    {
        QMutexLocker lock(&mutex);
        return collected;
    }
    bool contains(const QString& text) const
    {
        for (const QString& l : lines())
            if (l.contains(text))
                return true;
        return false;
    }
    int index_of(const QString& text) const
    {
        const QStringList l = lines();
        for (int i = 0; i < l.size(); ++i)
            if (l[i].contains(text))
                return i;
        return -1;
    }

private:
    static message_capture*& current()
    {
        static message_capture* c = nullptr;
        return c;
    }
    static void handle(QtMsgType, const QMessageLogContext&, const QString& text)
    {
        if (message_capture* c = current()) {
            QMutexLocker lock(&c->mutex);
            c->collected.append(text);
        }
    }
    mutable QMutex mutex;
    QStringList collected;
    QtMessageHandler previous = nullptr;
};

// Closes with a reset, so thousands of test connections leave no TIME_WAIT entries behind.
inline void hard_close(QTcpSocket& s)
{
    if (s.socketDescriptor() >= 0) {
        linger l{1, 0};
        setsockopt(int(s.socketDescriptor()), SOL_SOCKET, SO_LINGER, &l, sizeof l);
    }
    s.abort();
}

inline QByteArray hex(const char* text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

} // namespace remote_test
