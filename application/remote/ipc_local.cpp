/*
 * Carries one-way named calls over a local socket, with ipc holding the shared machinery and
 * ipc_client and ipc_server each supplying the socket. To send, call encodes the argument map as
 * one variant and hands it to the subclass's do_call, which frames it with write_record. On the
 * way in, receive appends the socket's bytes to inbox, cuts off every complete record, queues the
 * calls and schedules execute_next, which runs one registered callback per timer tick. The client
 * connects lazily to a named endpoint, the server keeps at most one peer attached, and both refuse
 * a process of another user.
 */
#include "remote/ipc_local.h"
#include "remote/ipc_codec.h"
#include "remote/peer_check.h"

#include "ks/foundation/exception.h"

#include <QDebug>
#include <QTimer>
#include <exception>
#include <string>

namespace ks {

ipc::ipc(QObject* parent) : QObject(parent)
{
    stream.setVersion(ipc_codec::stream_version);
    stream.setByteOrder(QDataStream::BigEndian);
}

ipc::~ipc() = default;

void ipc::register_callback(const QString& command, std::function<void(const QVariantMap&)> callback)
{
    // A second registration replaces the first. A null callback is still stored and is reported
    // again only when a call for it arrives.
    if (callbacks.contains(command))
        qWarning() << "Overwriting callback" << command;
    if (!callback)
        qWarning() << "Callback for command" << command << "is null!";
    callbacks.insert(command, std::move(callback));
}

void ipc::call(const QString& command, const QVariantMap& args)
{
    // The map travels as a single encoded variant, which the receiving side decodes with
    // decode_variant_payload before taking toMap.
    const QByteArray payload = ipc_codec::encode_variant(QVariant(args));
    qDebug() << "Trying to call" << command << "with args" << args;
    do_call(command, payload);
}

void ipc::receive(QLocalSocket& socket)
{
    inbox.append(socket.readAll());
    QList<queued_call> batch;
    qint64 used = 0;
    for (;;) {
        // This is a view into inbox that copies nothing; it stays valid because inbox is not
        // changed until the loop ends.
        QByteArray rest = QByteArray::fromRawData(inbox.constData() + used, int(inbox.size() - used));
        ipc_codec::local_record rec;
        qint64 consumed = 0;
        QString reason;
        ipc_codec::status st = ipc_codec::take_local_record(rest, rec, consumed, &reason);
        QVariant value;
        if (st == ipc_codec::status::Ok)
            st = ipc_codec::decode_variant_payload(rec.payload, value, &reason);
        // A bad record drops the whole read, including records already decoded into batch, and
        // clears the buffered bytes so none of this stream is parsed again.
        if (st == ipc_codec::status::Corrupt) {
            qWarning() << "Closing the connection: a record is malformed:" << reason;
            inbox.clear();
            socket.abort();
            return;
        }
        // Incomplete leaves the partial record in inbox; the next read appends the rest and
        // parsing restarts at its first byte.
        if (st == ipc_codec::status::Incomplete)
            break;
        used += consumed;
        if (!value.isValid())
            qCritical() << "Deserialized variant is not valid!" << value;
        // An invalid variant becomes an empty map, so the callback still runs, with no arguments.
        batch.append({rec.command, value.toMap()});
    }
    // Example: 30 buffered bytes holding one 20-byte record and the first 10 bytes of the next
    // leave used at 20, so the trailing 10 bytes wait for the next read.
    inbox.remove(0, int(used));
    for (const queued_call& c : batch) {
        call_queue.append(c);
        // One timer is posted per queued call; surplus timers find the executing flag set or the
        // queue empty and return.
        QTimer::singleShot(0, this, &ipc::execute_next);
    }
}

void ipc::execute_next()
{
    // The flag stops a callback that spins the event loop from starting the next call inside
    // itself.
    if (executing || call_queue.isEmpty())
        return;
    executing = true;
    const queued_call c = call_queue.takeFirst();
    run_callback(c.command, c.args);
    executing = false;
    if (!call_queue.isEmpty())
        QTimer::singleShot(5, this, &ipc::execute_next);
}

void ipc::run_callback(const QString& command, const QVariantMap& args)
{
    qDebug() << "Trying to run" << command << "with args" << args;
    auto it = callbacks.constFind(command);
    if (it == callbacks.constEnd()) {
        qWarning() << "No callback found for command" << command;
        return;
    }
    if (!*it) {
        qCritical() << "Callback for command" << command << "is null!";
        return;
    }
    // A throwing callback is logged and swallowed, so the queue keeps running and later calls
    // still execute.
    try {
        (*it)(args);
    } catch (...) {
        qWarning() << "Callback for command" << command << "failed:"
                   << QString::fromStdString(failure_text(std::current_exception())).trimmed();
    }
}

void ipc::write_record(QLocalSocket& socket, const QString& command, const QByteArray& payload)
{
    const QByteArray record = ipc_codec::encode_local_record(command, payload);
    const qint64 n = socket.write(record);
    // A short write is only logged; the rest of the record is not sent again.
    if (n == record.size())
        qDebug() << "Wrote" << n << "bytes to named pipe";
    else
        qCritical() << "Could not write all data. Wrote" << n << "but needed to write" << record.size() << "!";
}

ipc_client::ipc_client(QObject* parent) : ipc(parent)
{
    connect(&socket, &QLocalSocket::readyRead, this, &ipc_client::on_received_data);
    connect(&socket, &QLocalSocket::disconnected, this, &ipc_client::on_server_closed);
    stream.setDevice(&socket);
}

ipc_client::~ipc_client()
{
    // The socket's signals are cut first, so closing it here does not run on_server_closed on an
    // object being destroyed.
    socket.disconnect(this);
    if (socket.isOpen())
        socket.close();
}

bool ipc_client::connect_checked()
{
    socket.connectToServer(endpoint, QIODevice::ReadWrite);
    // This blocks the calling thread for up to 100 ms; a server that does not answer in time
    // counts as not connected.
    if (!socket.waitForConnected(100))
        return false;
    // A socket planted under our name by another user is not ours to talk to.
    if (!peer_check::local_peer_is_own_user(socket)) {
        qWarning() << "Refusing local server" << endpoint << ": not a process of this user";
        socket.abort();
        return false;
    }
    return true;
}

void ipc_client::use(const QString& name)
{
    if (name.isEmpty()) {
        qCritical("ipc_client::use called with empty endpoint. Returning now.");
        return;
    }
    // While a connection is open, a new name is ignored and endpoint keeps the old one.
    if (socket.isOpen())
        return;
    endpoint = name;
    // The result is not used here; do_call connects again when it finds the socket closed.
    connect_checked();
}

bool ipc_client::is_connected() const
{
    return socket.isOpen();
}

void ipc_client::do_call(const QString& command, const QByteArray& payload)
{
    // After on_server_closed has closed the socket, the next call reconnects to the same endpoint
    // before writing.
    if (!is_connected()) {
        if (endpoint.isEmpty()) {
            qCritical("IPC endpoint is not set! Aborting do_call");
            return;
        }
        if (!socket.isOpen())
            connect_checked();
        if (!is_connected()) {
            qCritical("IPC connection %s not open!", endpoint.toUtf8().constData());
            return;
        }
    }
    write_record(socket, command, payload);
}

void ipc_client::on_received_data()
{
    receive(socket);
}

void ipc_client::on_server_closed()
{
    qWarning("Server closed connection");
    if (socket.isOpen())
        socket.close();
}

ipc_server::ipc_server(QObject* parent) : ipc(parent)
{
    connect(&local_server, &QLocalServer::newConnection, this, &ipc_server::on_server_connection_pending);
    // Owner only: with world access any user of the machine could drive us.
    local_server.setSocketOptions(QLocalServer::UserAccessOption);
    // At most one accepted connection waits to be taken at a time; it is picked up after the
    // current peer leaves.
    local_server.setMaxPendingConnections(1);
}

ipc_server::~ipc_server()
{
    if (peer) {
        // The stored connections are cut before closing, so close does not call on_peer_closed.
        disconnect(ready_read_connection);
        disconnect(closed_connection);
        if (peer->isOpen())
            peer->close();
        delete peer;
        peer = nullptr;
    }
    local_server.close();
}

bool ipc_server::listen(const QString& endpoint)
{
    if (local_server.isListening())
        local_server.close();
    if (local_server.listen(endpoint))
        return true;
    qWarning() << "Failed to listen on endpoint" << endpoint
               << " trying to clean up a previously exising LocalServer that didn't shutdown properly";
    // A listen failure is taken to be a leftover socket name from a server that did not shut down;
    // the name is removed and listening is tried once more.
    QLocalServer::removeServer(endpoint);
    return local_server.listen(endpoint);
}

bool ipc_server::is_listening() const
{
    return local_server.isListening();
}

bool ipc_server::is_connected() const
{
    return peer != nullptr;
}

void ipc_server::on_server_connection_pending()
{
    while (local_server.hasPendingConnections()) {
        qDebug() << "New pending IPC connection";
        // While a peer is attached, the rest stay pending; on_peer_closed schedules this slot
        // again to take them.
        if (peer) {
            qDebug() << "Already have a peer. Skipping";
            return;
        }
        QLocalSocket* incoming = local_server.nextPendingConnection();
        if (!incoming)
            return;
        if (!peer_check::local_peer_is_own_user(*incoming)) {
            qWarning() << "Refusing local peer: not a process of this user";
            incoming->abort();
            incoming->deleteLater();
            // A refused socket is aborted and freed later, and the loop goes on to the next
            // pending connection.
            continue;
        }
        qDebug() << "Accepting new peer";
        peer = incoming;
        stream.setDevice(peer);
        ready_read_connection = connect(peer, &QLocalSocket::readyRead, this, &ipc_server::on_peer_received_data);
        closed_connection = connect(peer, &QLocalSocket::disconnected, this, &ipc_server::on_peer_closed);
        // Bytes that arrived before readyRead was connected would raise no signal, so a read is
        // posted for them.
        if (peer->bytesAvailable() > 0)
            QTimer::singleShot(0, this, &ipc_server::on_peer_received_data);
    }
}

void ipc_server::on_peer_received_data()
{
    // A posted read can fire after the peer has gone, hence the null check.
    if (peer)
        receive(*peer);
}

void ipc_server::do_call(const QString& command, const QByteArray& payload)
{
    if (!peer) {
        qCritical("Trying to call a function without peer connected");
        return;
    }
    write_record(*peer, command, payload);
}

void ipc_server::on_peer_closed()
{
    if (!peer) {
        qDebug() << "Peer closing connection but no peer assigned. What is going on?";
        return;
    }
    qDebug() << "Peer closing connection";
    disconnect(ready_read_connection);
    disconnect(closed_connection);
    stream.setDevice(nullptr);
    // This slot runs from the peer's own disconnected signal, so the socket is freed with
    // deleteLater instead of being destroyed in the middle of that emission.
    peer->deleteLater();
    peer = nullptr;
    // A connection that waited while the old peer was attached can be taken now.
    if (local_server.hasPendingConnections())
        QTimer::singleShot(0, this, &ipc_server::on_server_connection_pending);
}

} // namespace ks
