/*
 * Tests ks::ipc_server and ks::ipc_client over a QLocalSocket endpoint named after the test's
 * process id. The socket file must allow its owner only, and calls must reach registered callbacks
 * in order even after one throws. A payload the codec refuses must close the connection without
 * running any callback.
 */
#include "remote/ipc_codec.h"
#include "remote/ipc_local.h"
#include "remote_test_support.h"

#include <sys/stat.h>
#include <QLocalSocket>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace remote_test;

namespace {

QString endpoint()
{
    // Including the process id keeps test processes running in parallel from sharing one socket
    // name.
    return QStringLiteral("halvaro-local-test-%1").arg(QCoreApplication::applicationPid());
}

} // namespace

TEST(ipc_local, owner_only_socket_carries_calls_in_order)
{
    ks::ipc_server server;
    QList<QVariantMap> got;
    server.register_callback("Do", [&](const QVariantMap& a) { got << a; });
    server.register_callback("Throw", [](const QVariantMap&) { throw std::runtime_error("broken"); });
    ASSERT_TRUE(server.listen(endpoint()));
    struct stat st {};
    ASSERT_EQ(::stat(server.full_server_name().toLocal8Bit().constData(), &st), 0);
    // Only the permission bits are compared; 0700 is read, write and execute for the owner and
    // nothing for group or others.
    EXPECT_EQ(st.st_mode & 0777, 0700u) << std::oct << (st.st_mode & 0777);

    ks::ipc_client client;
    client.use(endpoint());
    ASSERT_TRUE(client.is_connected());
    ASSERT_TRUE(wait_for([&] { return server.is_connected(); }));
    client.call("Do", {{"n", 1}});
    // The throwing callback does not stop the connection: the last "Do" still arrives, and got
    // holds exactly the two maps in send order.
    client.call("Throw", {});
    client.call("Do", {{"n", 2}});
    ASSERT_TRUE(wait_for([&] { return got.size() == 2; }));
    EXPECT_EQ(got[0].value("n"), 1);
    EXPECT_EQ(got[1].value("n"), 2);
}

TEST(ipc_local, an_invalid_variant_still_reaches_the_callback_with_an_empty_map)
{
    ks::ipc_server server;
    int calls = 0;
    server.register_callback("Do", [&](const QVariantMap& a) {
        EXPECT_TRUE(a.isEmpty());
        ++calls;
    });
    ASSERT_TRUE(server.listen(endpoint()));
    QLocalSocket raw;
    raw.connectToServer(endpoint());
    ASSERT_TRUE(raw.waitForConnected(1000));
    // Bypasses ipc_client to send an invalid variant as arguments, which the server must hand on
    // as an empty map.
    raw.write(ks::ipc_codec::encode_local_record("Do", ks::ipc_codec::encode_variant(QVariant())));
    raw.flush();
    EXPECT_TRUE(wait_for([&] { return calls == 1; }));
}

TEST(ipc_local, a_hostile_payload_closes_the_peer)
{
    ks::ipc_server server;
    int calls = 0;
    server.register_callback("Do", [&](const QVariantMap&) { ++calls; });
    ASSERT_TRUE(server.listen(endpoint()));
    QLocalSocket raw;
    raw.connectToServer(endpoint());
    ASSERT_TRUE(raw.waitForConnected(1000));
    ASSERT_TRUE(wait_for([&] { return server.is_connected(); }));
    // The same hostile list count the codec test refuses; the server must drop the peer instead of
    // calling "Do".
    raw.write(ks::ipc_codec::encode_local_record("Do", hex("00 00 00 09 00 7F FF FF FF")));
    raw.flush();
    EXPECT_TRUE(wait_for([&] { return raw.state() == QLocalSocket::UnconnectedState; }));
    EXPECT_TRUE(wait_for([&] { return !server.is_connected(); }));
    EXPECT_EQ(calls, 0);
}
