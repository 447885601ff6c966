#include "remote/ipc_v2_client.h"

#include <QHostAddress>
#include <QTcpSocket>

namespace ks {

ipc_v2_client::ipc_v2_client(QObject* parent) : ipc_v2(parent), socket(new QTcpSocket(this))
{
    connect(socket, &QAbstractSocket::connected, this, [this] {
        qDebug("Connected to %s.", endpoint.toUtf8().constData());
        // Input left over from an earlier connection must not be read as part of the new one's
        // records.
        reset_input();
        stream.setDevice(socket);
        emit ready();
    });
    connect(socket, &QAbstractSocket::disconnected, this, [this] {
        qDebug("Disconnected from %s.", endpoint.toUtf8().constData());
        stream.setDevice(nullptr);
    });
    connect(socket, &QIODevice::readyRead, this, [this] { on_ready_read(socket); });
}

ipc_v2_client::~ipc_v2_client() = default;

bool ipc_v2_client::start(const QString& name)
{
    endpoint = name;
    socket->connectToHost(QHostAddress::LocalHost, name_to_port(name), QIODevice::ReadWrite);
    // Blocks the calling thread for at most 100 ms while it waits for the connection.
    return socket->waitForConnected(100);
}

bool ipc_v2_client::is_connected() const
{
    return socket->state() == QAbstractSocket::ConnectedState && socket->isValid() && socket->isOpen();
}

QAbstractSocket::SocketError ipc_v2_client::error() const
{
    return socket->error();
}

QString ipc_v2_client::errorString() const
{
    return socket->errorString();
}

QString ipc_v2_client::endpoint_name() const
{
    return endpoint;
}

void ipc_v2_client::send_data(const QByteArray& record)
{
    const QByteArray name = endpoint.toUtf8();
    const qint64 n = socket->write(record);
    if (n == -1)
        qWarning("%s: write() failed: %s (%d).", name.constData(), socket->errorString().toUtf8().constData(), int(socket->error()));
    else if (n != record.size())
        qWarning("%s: Failed to write all data to socket. (%lld/%lld)", name.constData(), n, qint64(record.size()));
    socket->flush();
}

} // namespace ks
