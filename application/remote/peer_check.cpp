/*
 * Decides whether the process at the other end of a connection runs under the current uid. For
 * TCP, it writes the peer's and our endpoints the way the kernel prints them in /proc/net/tcp or
 * tcp6. It then reads the whole table and takes the uid of the established row whose local end is
 * the peer's. An IPv4 peer is looked up in tcp first, then in tcp6 as a mapped address. For local
 * sockets, it reads the peer's credentials with SO_PEERCRED. Any failure to read or to match
 * yields no uid, and so a refusal.
 */
#include "remote/peer_check.h"

#include <QFile>
#include <QList>
#include <QLocalSocket>
#include <QTcpSocket>
#include <sys/socket.h>
#include <unistd.h>

namespace ks::peer_check {

namespace {

QByteArray hex32(const quint8* bytes)
{
    // The kernel prints each 32-bit word of the address as a host-order number.
    quint32 word = quint32(bytes[0]) | quint32(bytes[1]) << 8 | quint32(bytes[2]) << 16 | quint32(bytes[3]) << 24;
    // Example: the bytes 7F 00 00 01 form the word 0x0100007F, which is printed as 0100007F.
    return QByteArray::number(word, 16).rightJustified(8, '0').toUpper();
}

QByteArray port_hex(quint16 port)
{
    // Padded to four upper-case digits: port 2404 gives 0964.
    return QByteArray::number(port, 16).rightJustified(4, '0').toUpper();
}

QByteArray read_table(const char* path)
{
    QFile f(QString::fromLatin1(path));
    // A table that cannot be opened yields empty text, which matches no row.
    if (!f.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return {};
    // /proc files report size 0, and every read walks the kernel's whole connection table:
    // a read that does not fill the buffer was the last one.
    constexpr qint64 chunk = 1 << 18;
    QByteArray all;
    for (;;) {
        const qint64 before = all.size();
        all.resize(int(before + chunk));
        const qint64 n = f.read(all.data() + before, chunk);
        // A failed read (-1) counts as zero bytes and, being short, ends the loop.
        all.resize(int(before + qMax<qint64>(n, 0)));
        if (n < chunk)
            return all;
    }
}

} // namespace

QByteArray proc_net_v4(const QHostAddress& address, quint16 port)
{
    bool ok = false;
    quint32 v4 = address.toIPv4Address(&ok);
    if (!ok)
        return {};
    // toIPv4Address puts the first octet in the top byte, so the bytes are laid out first octet
    // first for hex32.
    const quint8 bytes[4] = {quint8(v4 >> 24), quint8(v4 >> 16), quint8(v4 >> 8), quint8(v4)};
    return hex32(bytes) + ':' + port_hex(port);
}

QByteArray proc_net_v6(const QHostAddress& address, quint16 port)
{
    bool ok = false;
    quint32 v4 = address.toIPv4Address(&ok);
    // An IPv4 address becomes ::ffff:a.b.c.d, the mapped form that tcp6 lists.
    Q_IPV6ADDR a = ok ? QHostAddress(QStringLiteral("::ffff:") + QHostAddress(v4).toString()).toIPv6Address()
                      : address.toIPv6Address();
    QByteArray out;
    for (int i = 0; i < 16; i += 4)
        out += hex32(&a[i]);
    return out + ':' + port_hex(port);
}

std::optional<unsigned> established_owner(const QByteArray& table, const QByteArray& local, const QByteArray& remote)
{
    if (local.isEmpty() || remote.isEmpty())
        return std::nullopt;
    for (const QByteArray& line : table.split('\n')) {
        // simplified collapses the column padding so the fields split on single spaces. The header
        // line fails the ':' test on its first field.
        const QList<QByteArray> f = line.simplified().split(' ');
        // sl local remote st tx:rx tr:when retrnsmt uid timeout inode ...
        if (f.size() < 10 || !f[0].endsWith(':'))
            continue;
        // The needles are upper-case, so the fields are upper-cased before comparing. Rows for the
        // same ends in any state other than 01 are skipped.
        if (f[1].toUpper() != local || f[2].toUpper() != remote || f[3] != "01")
            continue;
        bool ok = false;
        // The eighth field is the uid column. A row whose uid does not parse is passed over.
        unsigned uid = f[7].toUInt(&ok);
        if (ok)
            return uid;
    }
    return std::nullopt;
}

bool tcp_peer_is_own_user(const QTcpSocket& accepted)
{
    const QHostAddress peer = accepted.peerAddress();
    const QHostAddress us = accepted.localAddress();
    const unsigned me = unsigned(getuid());
    std::optional<unsigned> owner;
    bool is_v4 = false;
    peer.toIPv4Address(&is_v4);
    if (is_v4)
        owner = established_owner(read_table("/proc/net/tcp"), proc_net_v4(peer, accepted.peerPort()),
                                  proc_net_v4(us, accepted.localPort()));
    // A peer that is not IPv4, or was not found in tcp, is looked up in tcp6.
    if (!owner)
        owner = established_owner(read_table("/proc/net/tcp6"), proc_net_v6(peer, accepted.peerPort()),
                                  proc_net_v6(us, accepted.localPort()));
    return owner && *owner == me;
}

std::optional<unsigned> local_peer_uid(const QLocalSocket& socket)
{
    ucred cred{};
    socklen_t size = sizeof cred;
    // The size is checked so that a short credential block is never read as a uid.
    if (socket.socketDescriptor() < 0
        || getsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &cred, &size) != 0 || size != sizeof cred)
        return std::nullopt;
    return unsigned(cred.uid);
}

bool local_peer_is_own_user(const QLocalSocket& socket)
{
    std::optional<unsigned> uid = local_peer_uid(socket);
    return uid && *uid == unsigned(getuid());
}

} // namespace ks::peer_check
