/*
 * Checks the helpers that write an address and port the way the Linux /proc/net/tcp and
 * /proc/net/tcp6 tables do. It also checks established_owner, which finds the row whose local
 * address is the peer and whose remote address is the server, and returns that row's uid. Table
 * rows cover a match in each table, wrong ports, a state other than established, a cut-off line
 * and an empty table.
 */
#include "remote/peer_check.h"

#include <gtest/gtest.h>

using namespace ks::peer_check;

TEST(peer_check, address_forms_of_the_kernel_tables)
{
    EXPECT_EQ(proc_net_v4(QHostAddress("127.0.0.1"), 2404), "0100007F:0964");
    // In the tcp6 form an IPv4 address appears as its ::ffff: mapped address, and each 32-bit
    // group has its bytes reversed. So ::1 puts its final 1 into the last group as 01000000.
    EXPECT_EQ(proc_net_v6(QHostAddress("127.0.0.1"), 2404), "0000000000000000FFFF00000100007F:0964");
    EXPECT_EQ(proc_net_v6(QHostAddress("::1"), 80), "00000000000000000000000001000000:0050");
}

TEST(peer_check, owner_of_an_established_connection)
{
    // Row 0 listens (state 0A) on the server port itself, and rows 1 to 3 are client ends whose
    // remote address is the server. Row 4 stops after its local address and the last line has no
    // fields, so a lookup of either must end without a match.
    const QByteArray tcp =
        "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n"
        "   0: 0100007F:0964 00000000:0000 0A 00000000:00000000 00:00000000 00000000     0        0 11 1 0 100 0 0 10 0\n"
        "   1: 0100007F:C350 0100007F:0964 01 00000000:00000000 00:00000000 00000000  1000        0 12 1 0 20 4 30 10 -1\n"
        "   2: 0100007F:C351 0100007F:0964 01 00000000:00000000 00:00000000 00000000 65534        0 13 1 0 20 4 30 10 -1\n"
        "   3: 0100007F:C352 0100007F:0964 06 00000000:00000000 03:00000F9B 00000000  1000        0 0 3 0\n"
        "   4: 0100007F:C353\n"
        "garbage line\n";
    const QByteArray tcp6 =
        "  sl  local_address                         remote_address                        st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n"
        "   0: 0000000000000000FFFF00000100007F:C354 0000000000000000FFFF00000100007F:0964 01 00000000:00000000 00:00000000 00000000  1000        0 14 1 0 20 4 30 10 -1\n";
    const QByteArray server = proc_net_v4(QHostAddress("127.0.0.1"), 2404);
    struct row {
        const char* name;
        QByteArray table;
        quint16 peer_port;
        QByteArray server;
        std::optional<unsigned> owner;
    };
    const row rows[] = {
        {"same uid", tcp, 0xC350, server, 1000u},
        {"other uid", tcp, 0xC351, server, 65534u},
        {"v4-mapped in tcp6", tcp6, 0xC354, proc_net_v6(QHostAddress("127.0.0.1"), 2404), 1000u},
        {"wrong peer port", tcp, 0xC359, server, std::nullopt},
        {"wrong server port", tcp, 0xC350, proc_net_v4(QHostAddress("127.0.0.1"), 2405), std::nullopt},
        {"state 06 (time wait)", tcp, 0xC352, server, std::nullopt},
        {"malformed line", tcp, 0xC353, server, std::nullopt},
        {"empty table", QByteArray(), 0xC350, server, std::nullopt},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        // The tcp6 header is padded wider than the tcp one, so its prefix decides which address
        // form the peer takes. The empty table falls back to the IPv4 form.
        const bool v6 = r.table.startsWith("  sl  local_address                         ");
        const QByteArray peer = v6 ? proc_net_v6(QHostAddress("127.0.0.1"), r.peer_port) : proc_net_v4(QHostAddress("127.0.0.1"), r.peer_port);
        EXPECT_EQ(established_owner(r.table, peer, r.server), r.owner);
    }
}
