#pragma once
#include <QByteArray>
#include <QHostAddress>
#include <optional>

class QTcpSocket;
class QLocalSocket;

// Remote control accepts only processes of the user that runs the application.
namespace ks::peer_check {

// How /proc/net/tcp (IPv4) and /proc/net/tcp6 (IPv6, IPv4 as mapped addresses) write an
// address and port: "0100007F:0964" for 127.0.0.1:2404 on this (little-endian) machine.
QByteArray proc_net_v4(const QHostAddress& address, quint16 port);
QByteArray proc_net_v6(const QHostAddress& address, quint16 port);

// The uid of the established connection (state 01) whose local end is `local` and remote end
// `remote`, both in the form above, found in the text of one of those tables.
std::optional<unsigned> established_owner(const QByteArray& table, const QByteArray& local, const QByteArray& remote);

// Whether the process at the other end of an accepted connection runs as our user: its end of
// the connection must be listed with our uid.
bool tcp_peer_is_own_user(const QTcpSocket& accepted);

// The uid at the other end of a local socket (SO_PEERCRED); nothing when it cannot be read.
std::optional<unsigned> local_peer_uid(const QLocalSocket& socket);
bool local_peer_is_own_user(const QLocalSocket& socket);

} // namespace ks::peer_check
