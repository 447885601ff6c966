#pragma once
#include <QAbstractSocket>
#include <QByteArray>
#include <QDataStream>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>

namespace ks {

// What a sent command will answer: filled when the peer's reply arrives.
class ipc_v2_response : public QObject {
    Q_OBJECT
public:
    enum ipc_v2_error { Aborted = 0, Timeout = 1 };
    Q_ENUM(ipc_v2_error)

    explicit ipc_v2_response(QObject* parent);

    void mark_ready();
    void mark_error(ipc_v2_error e);
    bool is_ready() const;
    QVariant get_data() const;
    // Runs the event loop (user input excluded) until the reply comes, the response is aborted
    // or the time-out passes.
    bool await(int timeout_ms);
    void abort();

    int id = 0;
    bool data_ready = false;
    bool aborted = false;
    QVariant data;
    qint64 sent_ms = 0;
    QString command;

signals:
    void ready(ks::ipc_v2_response* request);
    void error(ks::ipc_v2_response::ipc_v2_error error);
    void finished();
};

// The remote-control message layer: commands with named arguments, each answered by exactly
// one reply, over one byte stream that a transport subclass provides. Commands run one at a
// time on the GUI thread, from single-shot timers.
class ipc_v2 : public QObject {
    Q_OBJECT
public:
    explicit ipc_v2(QObject* parent = nullptr);
    ~ipc_v2() override;

    virtual bool is_connected() const = 0;
    virtual QAbstractSocket::SocketError error() const = 0;
    virtual QString errorString() const = 0;
    virtual ipc_v2_response* call_async(const QString& command, const QVariantMap& args);
    virtual void call_async_void(const QString& command, const QVariantMap& args);
    virtual QVariant call_sync(const QString& command, const QVariantMap& args, int timeout_ms);
    virtual void send_data(const QByteArray& record) = 0;
    virtual void on_ready_read(QAbstractSocket* socket);
    virtual QString endpoint_name() const = 0;

    void register_command(const QString& command, std::function<QVariant(const QVariantMap&)> handler);
    void register_void_command(const QString& command, std::function<void(const QVariantMap&)> handler);

    void pause_command_queue();
    void resume_command_queue();

    // Work that runs the event loop part-way (dialogs, waits) holds the queue so that no remote
    // command starts in the middle of it; holds are counted and the queue resumes when the
    // last one is released.
    void hold_command_queue();
    void release_command_queue();
    class queue_hold {
    public:
        explicit queue_hold(ipc_v2& layer) : layer(&layer) { layer.hold_command_queue(); }
        ~queue_hold() { layer->release_command_queue(); }
        queue_hold(const queue_hold&) = delete;
        queue_hold& operator=(const queue_hold&) = delete;

    private:
        ipc_v2* layer;
    };
    bool is_queue_held() const { return holds > 0; }

    static quint16 name_to_port(const QString& endpoint);

    bool verbose = false;

signals:
    void ready();

protected:
    // Drops what was buffered of an earlier peer's record stream.
    void reset_input() { inbox.clear(); }
    // A transport refuses a peer that broke the record format.
    virtual void refuse_peer(QAbstractSocket* socket);

    QDataStream stream;
    bool paused = false;

private:
    struct queued_command {
        QString command;
        qint32 id = 0;
        QVariantMap args;
    };
    struct queued_reply {
        qint32 id = 0;
        QVariant data;
    };

    void execute_next_call();
    void execute_next_reply();
    void send_reply(int id, const QVariant& result, const QString& command);
    void process_reply(int id, const QVariant& data);

    bool executing_call = false;
    QList<queued_command> command_queue;
    bool executing_reply = false;
    QList<queued_reply> reply_queue;
    int next_id = 1;
    int holds = 0;
    QMap<QString, std::function<QVariant(const QVariantMap&)>> handlers;
    QMap<int, ipc_v2_response*> pending_responses;
    QByteArray inbox;
};

} // namespace ks
