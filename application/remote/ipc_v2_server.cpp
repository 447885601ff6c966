#include "remote/ipc_v2_server.h"
#include "remote/peer_check.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <sys/socket.h>

namespace ks {

namespace {

QByteArray address_text(const QAbstractSocket* s)
{
    return s->peerAddress().toString().toUtf8();
}

// A refused peer is cut off with a reset: nothing of it lingers in the kernel's tables.
void cut_off(QAbstractSocket* s)
{
    // An aborted socket may have no descriptor left. SO_LINGER on with a zero timeout makes the
    // close send a reset instead of the normal shutdown.
    if (s->socketDescriptor() >= 0) {
        linger l{1, 0};
        setsockopt(int(s->socketDescriptor()), SOL_SOCKET, SO_LINGER, &l, sizeof l);
    }
    s->abort();
}

} // namespace

ipc_v2_server::ipc_v2_server(QObject* parent) : ipc_v2(parent), tcp_server(new QTcpServer(this))
{
    connect(tcp_server, &QTcpServer::newConnection, this, &ipc_v2_server::new_connection);
}

ipc_v2_server::~ipc_v2_server() = default;

bool ipc_v2_server::start(const QString& endpoint, bool start_paused)
{
    // Kept for the inherited command queue: the main window passes true and later calls
    // resume_command_queue.
    paused = start_paused;
    const quint16 p = name_to_port(endpoint);
    // Binding only to the loopback interface keeps other hosts from reaching the port.
    if (tcp_server->listen(QHostAddress::LocalHost, p))
        return true;
    qWarning("%s: Cannot listen on 127.0.0.1:%d: %s", endpoint_name().toUtf8().constData(), int(p),
             tcp_server->errorString().toUtf8().constData());
    return false;
}

bool ipc_v2_server::is_listening() const
{
    return tcp_server->isListening();
}

quint16 ipc_v2_server::port() const
{
    return tcp_server->serverPort();
}

bool ipc_v2_server::is_connected() const
{
    return peer && peer->isValid() && peer->isOpen() && peer->state() == QAbstractSocket::ConnectedState;
}

QAbstractSocket::SocketError ipc_v2_server::error() const
{
    return tcp_server->serverError();
}

QString ipc_v2_server::errorString() const
{
    return tcp_server->errorString();
}

QString ipc_v2_server::endpoint_name() const
{
    return QStringLiteral("<server>");
}

void ipc_v2_server::new_connection()
{
    // Drains every pending connection, because one newConnection signal can stand for several.
    while (QTcpSocket* incoming = tcp_server->nextPendingConnection()) {
        if (!peer_check::tcp_peer_is_own_user(*incoming)) {
            qWarning("Peer %s:%d refused: not a process of this user", address_text(incoming).constData(),
                     int(incoming->peerPort()));
            cut_off(incoming);
            incoming->deleteLater();
            continue;
        }
        if (peer) {
            // The replaced peer is detached at once, so its late disconnection cannot detach the
            // new one; it finishes closing on its own (what was written to it still goes out).
            QTcpSocket* old = peer;
            // Cutting all of old's connections to this stops its readyRead and peer_disconnected
            // from reaching the server.
            old->disconnect(this);
            detach_peer();
            // Address and port are taken now, before close. The socket deletes itself once its own
            // disconnection arrives.
            connect(old, &QAbstractSocket::disconnected, old, [old, address = address_text(old), port = int(old->peerPort())] {
                qInfo("Peer %s:%d disconnected", address.constData(), port);
                old->deleteLater();
            });
            old->close();
        }
        peer = incoming;
        // Input left over from the previous peer must not be parsed as part of this one's records.
        reset_input();
        stream.setDevice(peer);
        // The lambda keeps its own copy of the pointer so that a readyRead from a socket that is
        // no longer the peer is ignored.
        QTcpSocket* attached = peer;
        connect(attached, &QIODevice::readyRead, this, [this, attached] {
            if (attached == peer)
                on_ready_read(attached);
        });
        connect(attached, &QAbstractSocket::disconnected, this, &ipc_v2_server::peer_disconnected);
        qInfo("Peer connected from %s:%d", address_text(attached).constData(), int(attached->peerPort()));
    }
}

void ipc_v2_server::detach_peer()
{
    if (!peer)
        return;
    stream.setDevice(nullptr);
    reset_input();
    peer = nullptr;
}

void ipc_v2_server::peer_disconnected()
{
    // sender() tells which socket went away. A signal from a socket that is no longer attached
    // changes nothing.
    auto* gone = qobject_cast<QTcpSocket*>(sender());
    if (!gone || gone != peer)
        return;
    qInfo("Peer %s:%d disconnected", address_text(gone).constData(), int(gone->peerPort()));
    gone->deleteLater();
    detach_peer();
}

void ipc_v2_server::disconnect_peer()
{
    QTcpSocket* p = peer;
    if (!p)
        return;
    // close() can emit disconnected at once, and peer_disconnected then already detaches and
    // deletes the socket. The recheck keeps that from being done twice.
    p->close();
    if (peer == p) {
        p->disconnect(this);
        p->deleteLater();
        detach_peer();
    }
}

void ipc_v2_server::refuse_peer(QAbstractSocket* socket)
{
    // A socket other than the attached peer is only reset. The attached peer stays as it is.
    if (socket != peer) {
        cut_off(socket);
        return;
    }
    QTcpSocket* p = peer;
    // Signals are cut before the reset, so the disconnection caused by abort does not reach
    // peer_disconnected.
    p->disconnect(this);
    detach_peer();
    qInfo("Peer %s:%d disconnected", address_text(p).constData(), int(p->peerPort()));
    cut_off(p);
    p->deleteLater();
}

void ipc_v2_server::send_data(const QByteArray& record)
{
    const QByteArray endpoint = endpoint_name().toUtf8();
    // With no peer attached, the record is discarded, not kept for later.
    if (!peer) {
        qWarning("%s: No peer connected; dropping %lld bytes.", endpoint.constData(), qint64(record.size()));
        return;
    }
    const qint64 n = peer->write(record);
    if (n == -1)
        qWarning("%s: write() failed: %s (%d).", endpoint.constData(), peer->errorString().toUtf8().constData(), int(peer->error()));
    else if (n != record.size())
        qWarning("%s: Failed to write all data to peer %s. (%lld/%lld)", Q_FUNC_INFO, endpoint.constData(), n,
                 qint64(record.size()));
    peer->flush();
}

} // namespace ks
