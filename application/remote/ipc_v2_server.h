#pragma once
#include "remote/ipc_v2.h"

class QTcpServer;
class QTcpSocket;

namespace ks {

// Listens on 127.0.0.1 at the endpoint's port and serves one peer at a time; a new peer
// replaces the attached one. Only processes of our own user are accepted.
class ipc_v2_server : public ipc_v2 {
    Q_OBJECT
public:
    explicit ipc_v2_server(QObject* parent = nullptr);
    ~ipc_v2_server() override;

    bool start(const QString& endpoint, bool paused);
    bool is_listening() const;
    quint16 port() const;
    bool is_connected() const override;
    QAbstractSocket::SocketError error() const override;
    QString errorString() const override;
    void disconnect_peer();
    void send_data(const QByteArray& record) override;
    QString endpoint_name() const override;

protected:
    void refuse_peer(QAbstractSocket* socket) override;

private:
    void new_connection();
    void peer_disconnected();
    void detach_peer();

    QTcpServer* tcp_server = nullptr;
    QTcpSocket* peer = nullptr;
};

} // namespace ks
