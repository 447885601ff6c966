#pragma once
#include "remote/ipc_v2.h"

class QTcpSocket;

namespace ks {

// Connects to an ipc_v2_server on 127.0.0.1 at the endpoint's port. The application itself never
// creates one: it is the counterpart a controlling program needs.
class ipc_v2_client : public ipc_v2 {
    Q_OBJECT
public:
    explicit ipc_v2_client(QObject* parent = nullptr);
    ~ipc_v2_client() override;

    bool start(const QString& endpoint);
    bool is_connected() const override;
    QAbstractSocket::SocketError error() const override;
    QString errorString() const override;
    void send_data(const QByteArray& record) override;
    QString endpoint_name() const override;

private:
    QString endpoint;
    QTcpSocket* socket = nullptr;
};

} // namespace ks
