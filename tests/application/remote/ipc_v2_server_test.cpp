/*
 * Tests ks::ipc_v2_server over TCP on the local host, with the port derived from a per-process
 * endpoint name. raw_client speaks the record format directly through ks::ipc_codec: it buffers
 * every received byte and re-parses the buffer each time records() is called. server_fixture
 * registers four commands: Note collects its Text into calls, Echo returns its Value, Throw
 * throws, and Empty has no callable. The tests cover reply order and ids, pausing and holding the
 * queue, timeouts through ks::ipc_v2_client, peer replacement, cutting off peers that send hostile
 * or fuzzed records, and refusing a connection from another user.
 */
#include "remote/ipc_codec.h"
#include "remote/ipc_v2_client.h"
#include "remote/ipc_v2_server.h"
#include "remote_test_support.h"

#include <QDateTime>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtEndian>
#include <gtest/gtest.h>
#include <stdexcept>
#include <unistd.h>

using namespace remote_test;
namespace codec = ks::ipc_codec;

namespace {

// A port of its own per test process, so parallel runs on one machine do not meet.
QString endpoint()
{
    return QStringLiteral("halvaro.test.%1").arg(QCoreApplication::applicationPid());
}

QByteArray command(const QString& name, const QVariantMap& args, qint32 id)
{
    // Builds one complete command frame of kind ">" with the given id, the framing the codec test
    // checks byte by byte.
    return codec::encode_record(">", id, codec::encode_command_payload(name, args));
}

// A controller written against the byte format, not against our layer.
struct raw_client {
    QTcpSocket socket;
    QByteArray received;

    bool open(quint16 port)
    {
        // Each readyRead appends everything available, so received holds the whole stream; a test
        // that disconnects this slot stops the client from reading.
        QObject::connect(&socket, &QIODevice::readyRead, [this] { received += socket.readAll(); });
        socket.connectToHost(QHostAddress::LocalHost, port);
        return socket.waitForConnected(2000);
    }
    void send(const QByteArray& bytes)
    {
        socket.write(bytes);
        socket.flush();
    }
    // The records received so far, in order.
    QList<codec::record> records() const
    {
        // Parses from the start of received on every call and stops at the first record that is
        // not Ok, so a trailing partial record is left out until its bytes arrive.
        QList<codec::record> out;
        qint64 used = 0;
        for (;;) {
            codec::record r;
            qint64 consumed = 0;
            if (codec::take_record(received.mid(int(used)), r, consumed) != codec::status::Ok)
                return out;
            out.append(r);
            used += consumed;
        }
    }
    bool closed() const { return socket.state() == QAbstractSocket::UnconnectedState; }
};

struct server_fixture : ::testing::Test {
    ks::ipc_v2_server server;
    QStringList calls;

    void SetUp() override
    {
        server.register_void_command("Note", [this](const QVariantMap& a) { calls << a.value("Text").toString(); });
        server.register_command("Echo", [](const QVariantMap& a) { return a.value("Value"); });
        server.register_void_command("Throw", [](const QVariantMap&) { throw std::runtime_error("handler broke"); });
        // An empty std::function is registered so the tests can check what the server does with a
        // registered command that has no callable.
        server.register_void_command("Empty", std::function<void(const QVariantMap&)>());
        // false starts the command queue running; the paused test passes true.
        ASSERT_TRUE(server.start(endpoint(), false)) << server.errorString().toStdString();
    }
};

} // namespace

TEST_F(server_fixture, commands_in_one_write_each_get_one_reply_in_order)
{
    raw_client c;
    ASSERT_TRUE(c.open(server.port()));
    // Four commands in one write, one of them with no registered name, check that the server
    // splits a single read into separate records.
    c.send(command("Note", {{"Text", "first"}}, 11) + command("Echo", {{"Value", 5}}, 12) + command("Missing", {}, 13)
           + command("Note", {{"Text", "last"}}, 14));
    ASSERT_TRUE(wait_for([&] { return c.records().size() == 4; }));
    // Waits a further 30 ms after four replies appear so that an extra reply would be caught by
    // the exact-size check below.
    spin(30);
    const auto replies = c.records();
    ASSERT_EQ(replies.size(), 4);
    QList<qint32> ids;
    for (const auto& r : replies) {
        EXPECT_EQ(r.kind, "<");
        ids << r.id;
    }
    EXPECT_EQ(ids, (QList<qint32>{11, 12, 13, 14}));
    QVariant echoed;
    ASSERT_EQ(codec::decode_variant_payload(replies[1].payload, echoed), codec::status::Ok);
    EXPECT_EQ(echoed, QVariant(5));
    // A void command and an unknown one are answered with the empty variant: 5 bytes.
    EXPECT_EQ(replies[0].payload.toHex(), "0000000001");
    EXPECT_EQ(replies[2].payload.toHex(), "0000000001");
    // Only the two Note commands add to calls; Echo and Missing leave it alone.
    EXPECT_EQ(calls, (QStringList{"first", "last"}));
}

TEST_F(server_fixture, a_throwing_handler_gets_the_empty_reply_and_the_queue_goes_on)
{
    message_capture log;
    raw_client c;
    ASSERT_TRUE(c.open(server.port()));
    // Throw fails by exception and Empty by having no callable; the third command shows the queue
    // goes on after both.
    c.send(command("Throw", {}, 1) + command("Empty", {}, 2) + command("Note", {{"Text", "after"}}, 3));
    ASSERT_TRUE(wait_for([&] { return c.records().size() == 3; }));
    EXPECT_EQ(c.records()[0].payload.toHex(), "0000000001");
    EXPECT_EQ(c.records()[1].payload.toHex(), "0000000001");
    EXPECT_EQ(calls, QStringList{"after"});
    // The logged line carries the exception's message; the Empty case is matched without any
    // reason text.
    EXPECT_TRUE(log.contains("<server>: Handler for command 'Throw' (1) failed: handler broke"));
    EXPECT_TRUE(log.contains("<server>: Handler for command 'Empty' (2) failed"));
}

TEST(ipc_v2_server, a_server_started_paused_answers_nothing_until_it_resumes)
{
    ks::ipc_v2_server server;
    int runs = 0;
    server.register_void_command("Note", [&](const QVariantMap&) { ++runs; });
    // true starts the queue paused: records are received but neither handled nor answered until
    // resume_command_queue.
    ASSERT_TRUE(server.start(endpoint(), true));
    raw_client c;
    ASSERT_TRUE(c.open(server.port()));
    c.send(command("Note", {}, 1) + command("Note", {}, 2));
    // 150 ms of event processing gives the server time to run the commands if pausing had failed.
    spin(150);
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(c.received.isEmpty());
    server.resume_command_queue();
    ASSERT_TRUE(wait_for([&] { return c.records().size() == 2; }));
    EXPECT_EQ(runs, 2);
}

TEST_F(server_fixture, a_held_queue_runs_nothing_until_the_last_hold_goes)
{
    raw_client c;
    ASSERT_TRUE(c.open(server.port()));
    {
        // Holds nest: releasing the inner one leaves the outer in force, so the command waits
        // until both are gone.
        ks::ipc_v2::queue_hold outer(server);
        {
            ks::ipc_v2::queue_hold inner(server);
            c.send(command("Note", {{"Text", "held"}}, 1));
            spin(100);
        }
        // Spinning with only the outer hold left shows that one remaining hold keeps the queue
        // stopped.
        spin(100);
        EXPECT_TRUE(calls.isEmpty());
    }
    ASSERT_TRUE(wait_for([&] { return calls == QStringList{"held"}; }));
}

TEST_F(server_fixture, replies_reach_our_own_client_and_time_out_cleanly)
{
    ks::ipc_v2_client client;
    ASSERT_TRUE(client.start(endpoint()));
    ASSERT_TRUE(wait_for([&] { return server.is_connected(); }));
    // call_sync waits up to 3000 ms and returns the value carried in the reply.
    EXPECT_EQ(client.call_sync("Echo", {{"Value", "hi"}}, 3000), QVariant("hi"));

    // The server side sends a command to the client, which has no handler: empty reply.
    ks::ipc_v2_response* r = server.call_async("Whatever", {});
    // Ids of server-initiated calls start at 1 and rise by one per call, as the id 2 of the next
    // call shows.
    EXPECT_EQ(r->id, 1);
    bool finished = false;
    QObject::connect(r, &ks::ipc_v2_response::finished, [&] { finished = true; });
    ASSERT_TRUE(wait_for([&] { return finished; }));
    EXPECT_TRUE(r->is_ready());
    EXPECT_EQ(server.call_async("Again", {})->id, 2);

    // A command nobody answers in time.
    server.register_void_command("Slow", [](const QVariantMap&) { spin(400); });
    message_capture log;
    EXPECT_FALSE(client.call_sync("Slow", {}, 50).isValid());
    EXPECT_TRUE(log.contains("timed out after 50ms"));
}

TEST_F(server_fixture, sending_with_no_peer_only_warns)
{
    message_capture log;
    server.call_async_void("ActionDone", {{"Name", "Export"}});
    // 80 bytes matches the ActionDone Export record in the codec test, so the whole record is
    // dropped.
    EXPECT_TRUE(log.contains("<server>: No peer connected; dropping 80 bytes."));
}

TEST_F(server_fixture, a_second_client_replaces_the_first_and_the_log_keeps_order)
{
    message_capture log;
    raw_client first;
    ASSERT_TRUE(first.open(server.port()));
    ASSERT_TRUE(wait_for([&] { return server.is_connected(); }));
    // The server logs a peer by address and client-side port, so the expected lines can be built
    // before they appear.
    const QString first_line = QStringLiteral("Peer 127.0.0.1:%1 disconnected").arg(first.socket.localPort());
    raw_client second;
    ASSERT_TRUE(second.open(server.port()));
    ASSERT_TRUE(wait_for([&] { return log.contains(first_line); }));
    const QString second_line = QStringLiteral("Peer connected from 127.0.0.1:%1").arg(second.socket.localPort());
    ASSERT_TRUE(wait_for([&] { return log.contains(second_line); }));
    // The old peer's disconnection must be logged before the new peer's connection.
    EXPECT_LT(log.index_of(first_line), log.index_of(second_line));
    second.send(command("Note", {{"Text", "second"}}, 1));
    ASSERT_TRUE(wait_for([&] { return second.records().size() == 1; }));
    // The first client ends up closed by the server, without the test closing it.
    EXPECT_TRUE(wait_for([&] { return first.closed(); }));
}

TEST_F(server_fixture, a_replaced_peer_that_closes_late_leaves_the_new_one_attached)
{
    message_capture log;
    raw_client first;
    ASSERT_TRUE(first.open(server.port()));
    ASSERT_TRUE(wait_for([&] { return server.is_connected(); }));
    // 64 MiB the first peer does not read: closing it has to wait for the bytes to drain.
    QObject::disconnect(&first.socket, &QIODevice::readyRead, nullptr, nullptr);
    // A one-byte read buffer stops Qt from reading more from the socket, so the 64 MiB back up and
    // the server's side cannot finish writing.
    first.socket.setReadBufferSize(1);
    server.call_async_void("Big", {{"Data", QByteArray(64 * 1024 * 1024, 'x')}});
    spin(50);

    raw_client second;
    ASSERT_TRUE(second.open(server.port()));
    // Waits for the server's log line, not just the client's connect, so the replacement has
    // happened before the Echo is sent.
    ASSERT_TRUE(wait_for([&] { return log.contains(QStringLiteral("Peer connected from 127.0.0.1:%1").arg(second.socket.localPort())); }));
    second.send(command("Echo", {{"Value", 1}}, 1));
    ASSERT_TRUE(wait_for([&] { return second.records().size() == 1; }));

    // Now the first one goes; its late disconnection must not detach the second.
    const quint16 first_port = first.socket.localPort();
    hard_close(first.socket);
    // Up to 10 s is allowed because the unread data can delay the first peer's disconnection.
    ASSERT_TRUE(wait_for([&] { return log.contains(QStringLiteral("Peer 127.0.0.1:%1 disconnected").arg(first_port)); }, 10000));
    EXPECT_TRUE(server.is_connected());
    second.send(command("Echo", {{"Value", 2}}, 2));
    ASSERT_TRUE(wait_for([&] { return second.records().size() == 2; }));
    EXPECT_EQ(second.records()[1].id, 2);
}

TEST(ipc_v2_server, a_busy_port_gives_a_warning)
{
    QTcpServer squatter;
    // Takes the port the server derives from the same endpoint name, so its start must fail.
    ASSERT_TRUE(squatter.listen(QHostAddress::LocalHost, ks::ipc_v2::name_to_port(endpoint())));
    message_capture log;
    ks::ipc_v2_server server;
    EXPECT_FALSE(server.start(endpoint(), false));
    EXPECT_TRUE(log.contains(QStringLiteral("<server>: Cannot listen on 127.0.0.1:%1: ").arg(ks::ipc_v2::name_to_port(endpoint()))));
}

TEST_F(server_fixture, named_hostile_records_disconnect_the_peer_and_queue_nothing)
{
    QByteArray deep = codec::encode_record(">", 1, QByteArray());
    QByteArray nested = hex("00 00 00 02 00 58");
    for (int i = 0; i < 100000; ++i)
        nested += hex("00 00 00 09 00 00 00 00 01");
    struct hostile {
        const char* name;
        QByteArray bytes;
    };
    const hostile cases[] = {
        {"count 0x7FFFFFFF", codec::encode_record(">", 1, hex("00 00 00 02 00 58 00 00 00 09 00 7F FF FF FF"))},
        {"nesting 100000", codec::encode_record(">", 1, nested)},
        {"type 70", codec::encode_record(">", 1, hex("00 00 00 02 00 58 00 00 00 46 00 00 00 00 00"))},
        {"type 1024 QImage",
         codec::encode_record(">", 1, hex("00 00 00 02 00 58 00 00 04 00 00 00 00 00 06") + "QImage" + QByteArray(32, 0))},
        {"odd kind length", hex("00 00 00 03 00 3E 00")},
        {"declared payload 0x7FFFFFFF", hex("00 00 00 02 00 3E 00 00 00 01 7F FF FF FF")},
    };
    for (const hostile& h : cases) {
        SCOPED_TRACE(h.name);
        raw_client c;
        ASSERT_TRUE(c.open(server.port()));
        // Nothing that follows a violation runs.
        c.send(h.bytes + command("Note", {{"Text", h.name}}, 7));
        // Each case gets a fresh connection, since the server closes the one that sent the bad
        // record.
        EXPECT_TRUE(wait_for([&] { return c.closed(); }));
        spin(20);
        // No reply at all, not even for the valid Note sent after the bad bytes.
        EXPECT_TRUE(c.records().isEmpty());
    }
    // Across all cases no Note ran, so every Note after a violation was dropped along with its
    // connection.
    EXPECT_TRUE(calls.isEmpty());
    // After the refusals the server still accepts and answers a new peer.
    raw_client fresh;
    ASSERT_TRUE(fresh.open(server.port()));
    fresh.send(command("Echo", {{"Value", 3}}, 1));
    EXPECT_TRUE(wait_for([&] { return fresh.records().size() == 1; }));
}

TEST_F(server_fixture, fuzzed_records_never_crash_and_violators_are_cut_off)
{
    // The seed comes from HALVARO_FUZZ_SEED when set, otherwise from the clock, and is printed so
    // a failing run can be repeated.
    const quint32 seed = qEnvironmentVariableIsSet("HALVARO_FUZZ_SEED") ? qEnvironmentVariableIntValue("HALVARO_FUZZ_SEED")
                                                                        : quint32(QDateTime::currentMSecsSinceEpoch());
    std::printf("remote fuzz seed %u (HALVARO_FUZZ_SEED repeats it)\n", seed);
    QRandomGenerator rng(seed);
    // Valid starting records, three commands and one reply, which are mutated at random below.
    const QList<QByteArray> seeds = {
        command("Note", {{"Text", "x"}}, 1),
        command("Echo", {{"Value", QVariantList{1, "a", QVariantMap{{"k", QStringList{"p"}}}}}}, 2),
        command("LoadFiles", {{"Files", QStringList{"/tmp/a.tif", "/tmp/b.tif"}}}, 3),
        codec::encode_record("<", 4, codec::encode_variant(QVariant(2.5))),
    };
    // Word values that make lengths and counts hostile.
    const quint32 words[] = {0, 1, 2, 3, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFE, 0xFFFFFFFF, 0x01000001, 70, 1024, 7, 9, 8};

    int violators = 0, answered = 0;
    raw_client* c = nullptr;
    // Each reconnect force-closes and frees the previous client before opening a new one, so a
    // connection the server cut, or one left holding a partial record, is never reused.
    auto reconnect = [&] {
        if (c)
            hard_close(c->socket);
        delete c;
        c = new raw_client;
        return c->open(server.port());
    };
    ASSERT_TRUE(reconnect());
    const int total = 10000;
    for (int n = 0; n < total; ++n) {
        QByteArray rec = seeds[rng.bounded(seeds.size())];
        // One of five mutations per record; values 4 and above fall to the default, which cuts the
        // record short.
        switch (rng.bounded(5)) {
        case 0: // random bytes
            rec = QByteArray(int(rng.bounded(1, 64)), Qt::Uninitialized);
            for (char& ch : rec)
                ch = char(rng.bounded(256));
            break;
        case 1: // flipped bytes
            for (int k = int(rng.bounded(1, 4)); k > 0; --k)
                rec.data()[rng.bounded(rec.size())] ^= char(1 << rng.bounded(8));
            break;
        case 2: { // a word set to a hostile value
            // rec.size() - 3 keeps the four-byte word inside the record; rec is always a fresh
            // seed here, which is long enough.
            int at = int(rng.bounded(rec.size() - 3));
            quint32 w = words[rng.bounded(int(sizeof words / sizeof *words))];
            qToBigEndian(w, rec.data() + at);
            break;
        }
        case 3: // a run overwritten
            // Replaces 1 to 7 bytes at a random place with a run of 1 to 7 bytes that are all 0xFF
            // or all zero, so the length can change.
            rec.replace(int(rng.bounded(rec.size())), int(rng.bounded(1, 8)), QByteArray(int(rng.bounded(1, 8)), rng.bounded(2) ? '\xff' : '\0'));
            break;
        default: // cut
            rec.truncate(int(rng.bounded(rec.size())));
        }

        codec::record parsed;
        qint64 consumed = 0;
        // The test parses the mutated bytes itself to predict what the server must do: Corrupt
        // must get the peer cut off, Incomplete leaves it waiting, and a valid command must be
        // answered.
        codec::status st = codec::take_record(rec, parsed, consumed);
        if (st == codec::status::Ok) {
            QString name;
            QVariant args;
            st = parsed.kind == ">" ? codec::decode_command_payload(parsed.payload, name, args)
                                    : codec::decode_variant_payload(parsed.payload, args);
            if (st == codec::status::Ok && consumed < rec.size())
                rec.truncate(int(consumed)); // keep one whole record per send
        }
        const int before = c->records().size();
        c->send(rec);
        if (st == codec::status::Corrupt) {
            ASSERT_TRUE(wait_for([&] { return c->closed(); })) << "record " << n << ": " << rec.toHex().toStdString();
            ++violators;
            ASSERT_TRUE(reconnect());
        } else if (st == codec::status::Incomplete) {
            // An incomplete record would swallow the start of the next one, so the connection is
            // replaced without waiting for a reply.
            ASSERT_TRUE(reconnect());
        } else if (parsed.kind == ">") {
            ASSERT_TRUE(wait_for([&] { return c->records().size() > before; })) << "record " << n;
            ++answered;
        }
    }
    std::printf("remote fuzz: %d records, %d violators cut off, %d commands answered\n", total, violators, answered);
    // At least a tenth of the records must be refused and a twentieth answered, so the run
    // exercises both paths.
    EXPECT_GT(violators, total / 10);
    EXPECT_GT(answered, total / 20);
    // The server still answers a new peer after the whole run.
    ASSERT_TRUE(reconnect());
    c->send(command("Echo", {{"Value", "still here"}}, 1));
    EXPECT_TRUE(wait_for([&] { return c->records().size() == 1; }));
    hard_close(c->socket);
    delete c;
}

TEST_F(server_fixture, a_process_of_another_user_is_refused_and_the_attached_peer_works_on)
{
    const QString setpriv = QStandardPaths::findExecutable("setpriv");
    // Runs only as root with setpriv available, since starting a process as another user needs
    // both.
    if (getuid() != 0 || setpriv.isEmpty())
        GTEST_SKIP() << "needs root and setpriv";
    message_capture log;
    raw_client mine;
    ASSERT_TRUE(mine.open(server.port()));
    ASSERT_TRUE(wait_for([&] { return server.is_connected(); }));

    QProcess other;
    // The other process runs as uid and gid 65534, opens a TCP connection to the server through
    // bash's /dev/tcp, then reads until the connection closes.
    other.start(setpriv, {"--reuid=65534", "--regid=65534", "--clear-groups", "bash", "-c",
                          QStringLiteral("exec 3<>/dev/tcp/127.0.0.1/%1; cat <&3 >/dev/null").arg(server.port())});
    ASSERT_TRUE(other.waitForStarted());
    ASSERT_TRUE(wait_for([&] { return log.contains("refused: not a process of this user"); }));
    // The refused process ends once the server closes its connection, because cat then sees end of
    // input.
    ASSERT_TRUE(wait_for([&] { return other.state() == QProcess::NotRunning; }));
    // The refusal must not replace or detach the peer already attached.
    EXPECT_TRUE(server.is_connected());
    mine.send(command("Echo", {{"Value", 1}}, 1));
    EXPECT_TRUE(wait_for([&] { return mine.records().size() == 1; }));
}
