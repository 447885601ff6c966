/*
 * Declares the one-way local-socket call layer. ipc keeps the callbacks, the receive buffer and
 * the call queue. The subclasses ipc_client and ipc_server provide the socket through do_call and
 * is_connected and feed incoming bytes to receive.
 */
#pragma once
#include <QByteArray>
#include <QDataStream>
#include <QList>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMap>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>

namespace ks {

// One-way calls (a command name and named arguments, no id, no reply) over a local socket.
// Both ends talk only to processes of their own user.
class ipc : public QObject {
    Q_OBJECT
public:
    explicit ipc(QObject* parent = nullptr);
    ~ipc() override;

    virtual bool is_connected() const = 0;
    virtual void do_call(const QString& command, const QByteArray& payload) = 0;

    void register_callback(const QString& command, std::function<void(const QVariantMap&)> callback);
    void call(const QString& command, const QVariantMap& args);

protected slots:
    void execute_next();

protected:
    // Reads what the socket holds; a record that breaks the format closes the socket.
    void receive(QLocalSocket& socket);
    void run_callback(const QString& command, const QVariantMap& args);
    void write_record(QLocalSocket& socket, const QString& command, const QByteArray& payload);

    // Set to the codec's stream version and byte order in the constructor and pointed at the
    // current socket; records themselves are written through ipc_codec.
    QDataStream stream;

private:
    struct queued_call {
        QString command;
        QVariantMap args;
    };
    QMap<QString, std::function<void(const QVariantMap&)>> callbacks;
    // True while run_callback is on the stack; execute_next returns early while it is set.
    bool executing = false;
    QList<queued_call> call_queue;
    // Bytes read from the socket that do not yet form a complete record.
    QByteArray inbox;
};

class ipc_client : public ipc {
    Q_OBJECT
public:
    explicit ipc_client(QObject* parent = nullptr);
    ~ipc_client() override;

    void use(const QString& endpoint);
    bool is_connected() const override;
    void do_call(const QString& command, const QByteArray& payload) override;

private slots:
    void on_received_data();
    void on_server_closed();

private:
    bool connect_checked();

    QLocalSocket socket;
    QString endpoint;
};

class ipc_server : public ipc {
    Q_OBJECT
public:
    explicit ipc_server(QObject* parent = nullptr);
    ~ipc_server() override;

    bool listen(const QString& endpoint);
    bool is_listening() const;
    bool is_connected() const override;
    void do_call(const QString& command, const QByteArray& payload) override;
    QString full_server_name() const { return local_server.fullServerName(); }

private slots:
    void on_server_connection_pending();
    void on_peer_received_data();
    void on_peer_closed();

private:
    QLocalServer local_server;
    // Owned by this object while non-null; null means no peer, which is what is_connected reports.
    QLocalSocket* peer = nullptr;
    // Kept so that only this peer's slots are cut, in on_peer_closed and the destructor, without
    // touching other connections.
    QMetaObject::Connection ready_read_connection;
    QMetaObject::Connection closed_connection;
};

} // namespace ks
