/*
 * Drives MainWindow's remote mode from outside: a controller opens a real TCP connection to the
 * window's fixed port and exchanges records built byte by byte, big-endian. The tests cover how
 * the first argument turns the mode on, LoadFiles, SetPath and DoAction, the order in which
 * ActionDone and queued commands come out while a save dialog runs a nested event loop, Quit, and
 * a port already taken. Each test starts with QSettings cleared, the display name reset, std::cout
 * silenced and its own scratch folder. Helpers that build records are checked against the fixed
 * hex records by the export test.
 */
#include "main_window.h"

#include "application/remote/remote_test_support.h"
#include "support/test_support.h"

#include "ks/widgets/application.h"
#include "ks/widgets/button_dark.h"
#include "ks/widgets/widget_image_area.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSettings>
#include <QTcpServer>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <iostream>
#include <memory>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace remote_test;

// GoogleTest finds this overload when it prints a QString in a failure message, so values show as
// quoted text rather than raw bytes.
void PrintTo(const QString& s, std::ostream* out)
{
    *out << '"' << s.toStdString() << '"';
}

namespace {

// Every test here needs the window's own port, so they all live in this one executable and
// never run beside each other.
constexpr quint16 remote_port = 2404;

// Records as a controller sends and receives them, written out byte for byte.
// DoAction {"Name": "Export"}, id 1.
const char* const export_command_hex =
    "00000002 003E 00000001 0000003E"
    "00000010 0044 006F 0041 0063 0074 0069 006F 006E"
    "00000008 00 00000001"
    "00000008 004E 0061 006D 0065"
    "0000000A 00 0000000C 0045 0078 0070 006F 0072 0074";
// The same with the action in lower case.
const char* const lower_case_export_command_hex =
    "00000002 003E 00000001 0000003E"
    "00000010 0044 006F 0041 0063 0074 0069 006F 006E"
    "00000008 00 00000001"
    "00000008 004E 0061 006D 0065"
    "0000000A 00 0000000C 0065 0078 0070 006F 0072 0074";
// The empty reply to id 1.
const char* const reply_1_hex = "00000002 003C 00000001 00000005 00000000 01";
// What the window sends when its first export has ended.
const char* const action_done_hex =
    "00000002 003E 00000001 00000042"
    "00000014 0041 0063 0074 0069 006F 006E 0044 006F 006E 0065"
    "00000008 00 00000001"
    "00000008 004E 0061 006D 0065"
    "0000000A 00 0000000C 0045 0078 0070 006F 0072 0074";

// Pieces for records whose text varies (paths), written by hand in big-endian order.
QByteArray be32(quint32 v)
{
    // The shifts take the bytes highest first, so 0x3E becomes 00 00 00 3E.
    const char b[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    return QByteArray(b, 4);
}

QByteArray text(const QString& s)
{
    // The length prefix counts bytes, two per UTF-16 unit, so a four-character name gets a prefix
    // of 8; each unit then follows high byte first.
    QByteArray out = be32(quint32(2 * s.size()));
    for (QChar c : s) {
        out += char(c.unicode() >> 8);
        out += char(c.unicode() & 0xFF);
    }
    return out;
}

QByteArray string_value(const QString& s)
{
    // A fixed prefix, then the text with its own length.
    return hex("0000000A 00") + text(s);
}

QByteArray string_list_value(const QStringList& list)
{
    // Entries after the count are bare texts with no prefix of their own, unlike
    // variant_list_value, where each entry is a whole string_value.
    QByteArray out = hex("0000000B 00") + be32(quint32(list.size()));
    for (const QString& s : list)
        out += text(s);
    return out;
}

QByteArray variant_list_value(const QStringList& list)
{
    QByteArray out = hex("00000009 00") + be32(quint32(list.size()));
    for (const QString& s : list)
        out += string_value(s);
    return out;
}

QByteArray int_value(qint32 v)
{
    // A negative v reaches be32 through the cast as its two's-complement bit pattern.
    return hex("00000002 00") + be32(quint32(v));
}

QByteArray command_record(qint32 id, const QString& name, const QList<QPair<QString, QByteArray>>& args)
{
    // The payload is the command name, a fixed prefix, the argument count, then for each argument
    // its key text followed by its already-encoded value.
    QByteArray payload = text(name) + hex("00000008 00") + be32(quint32(args.size()));
    for (const auto& a : args)
        payload += text(a.first) + a.second;
    // The size field counts only the payload, not the 14 header bytes, which is what records()
    // expects when it adds 14.
    return hex("00000002 003E") + be32(quint32(id)) + be32(quint32(payload.size())) + payload;
}

QByteArray empty_reply(qint32 id)
{
    // The size field says 5, the number of bytes that follow it.
    return hex("00000002 003C") + be32(quint32(id)) + hex("00000005 00000000 01");
}

// The kind, the id and the whole record, header included, so tests can compare exact bytes.
struct raw_record {
    QString kind;
    qint32 id = 0;
    QByteArray bytes;
};

quint32 read32(const QByteArray& b, int at)
{
    // Each byte goes through quint8 first; a char with its high bit set would otherwise
    // sign-extend and set the upper bits.
    return quint32(quint8(b[at])) << 24 | quint32(quint8(b[at + 1])) << 16 | quint32(quint8(b[at + 2])) << 8
           | quint32(quint8(b[at + 3]));
}

// A controller that knows the byte format and nothing of our code.
struct controller {
    QTcpSocket socket;
    // Holds every byte received and is never trimmed; records() parses it from the start on each
    // call.
    QByteArray received;

    bool open()
    {
        // The handler is connected before connecting, so bytes sent right after the connection
        // opens are not missed.
        QObject::connect(&socket, &QIODevice::readyRead, [this] { received += socket.readAll(); });
        socket.connectToHost(QHostAddress::LocalHost, remote_port);
        // Returns false within two seconds when nothing listens on the port.
        return socket.waitForConnected(2000);
    }
    void send(const QByteArray& bytes)
    {
        socket.write(bytes);
        // Hands the bytes to the socket at once, since the tests send from inside callbacks that
        // then wait in their own event loop.
        socket.flush();
    }
    // The whole records received so far: kind (one character), id, payload.
    QList<raw_record> records() const
    {
        QList<raw_record> out;
        int at = 0;
        // A record needs at least its 14-byte header: a lead word, two bytes of kind, a four-byte
        // id and a four-byte payload size.
        while (received.size() - at >= 14) {
            const quint32 kind_bytes = read32(received, at);
            // Anything not starting with the lead word 2 ends parsing, and what follows is left
            // unread.
            if (kind_bytes != 2)
                return out;
            const int payload_size = int(read32(received, at + 10));
            const int size = 14 + payload_size;
            // A record not yet fully received ends the list, so only whole records come back. For
            // example, a payload size of 0x42 (66) makes an 80-byte record.
            if (received.size() - at < size)
                return out;
            raw_record r;
            // The two kind bytes form a single UTF-16 character, compared against "<" for replies.
            r.kind = QChar(quint16(quint8(received[at + 4])) << 8 | quint8(received[at + 5]));
            r.id = qint32(read32(received, at + 6));
            r.bytes = received.mid(at, size);
            out.append(r);
            at += size;
        }
        return out;
    }
    bool has_reply(qint32 id) const
    {
        // Any reply with this id counts, whatever its body.
        for (const raw_record& r : records())
            if (r.kind == "<" && r.id == id)
                return true;
        return false;
    }
    // Resets the connection, so the window sees it drop and no TIME_WAIT entry stays on the port.
    ~controller() { hard_close(socket); }
};

// Catches what the window writes to standard output while alive.
struct stdout_capture {
    std::ostringstream text;
    // Members initialise in declaration order, so the buffer exists before std::cout is pointed at
    // it.
    std::streambuf* previous = std::cout.rdbuf(text.rdbuf());
    std::ios::iostate state = std::cout.rdstate();
    // The constructor clears the stream, so the window's lines reach the buffer even though the
    // fixture put std::cout in a fail state.
    stdout_capture() { std::cout.clear(); }
    ~stdout_capture()
    {
        std::cout.rdbuf(previous);
        std::cout.clear(state);
    }
};

QString write_picture(const QString& path, QColor left, QColor right)
{
    // The left half gets one colour and the right half, from x = 32 and 32 pixels wide, the other.
    // The load test relies on the two halves to see the picture on screen.
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(left);
    QPainter(&image).fillRect(32, 0, 32, 48, right);
    // EXPECT rather than ASSERT, so a failed save still returns the path and the test goes on to
    // fail at its own checks.
    EXPECT_TRUE(image.save(path)) << path.toStdString();
    return path;
}

class remote_window : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Clears stored preferences, so nothing an earlier test saved changes the window.
        QSettings().clear();
        QGuiApplication::setApplicationDisplayName(QStringLiteral("Halvaro"));
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Each test gets a scratch folder named after the test.
        scratch = test_support::scratch_dir(QString::fromLatin1(info->name()));
        // The development's diagnostic lines would drown the test's output.
        std::cout.setstate(std::ios::failbit);
    }
    void TearDown() override { std::cout.clear(); }

    std::unique_ptr<MainWindow> make_window(const QStringList& arguments)
    {
        // The window reads its arguments after a program name, so one is put first.
        auto window = std::make_unique<MainWindow>(nullptr, QStringList{QStringLiteral("halvaro")} + arguments);
        // The cast holds because main builds a ks::application<MainWindow> before any test runs.
        static_cast<ks::application<MainWindow>*>(qApp)->set_window(window.get());
        return window;
    }

    std::unique_ptr<MainWindow> make_remote_window() { return make_window({QStringLiteral("--enable-remote")}); }

    // Reads the image area's current_file directly; an empty string means nothing is loaded.
    QString current_file(MainWindow& w) const { return w.widget_image_area->current_file; }

    QString scratch;
};

} // namespace

TEST_F(remote_window, only_the_exact_first_argument_turns_remote_mode_on)
{
    const QString picture = write_picture(scratch + "/a.png", QColor(30, 60, 200), QColor(220, 180, 40));
    struct row {
        const char* name;
        QStringList arguments;
        bool remote;
        bool loads_picture;
    };
    // Only an exact, case-sensitive match as the first argument turns remote mode on. In remote
    // mode a picture after it is not loaded, while a picture given first is.
    const row rows[] = {
        {"first argument", {"--enable-remote"}, true, false},
        {"a picture after it", {"--enable-remote", picture}, true, false},
        {"other capitals", {"--Enable-Remote"}, false, false},
        {"second argument", {picture, "--enable-remote"}, false, true},
        {"no arguments", {}, false, false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        // Remote mode changed the stored settings and the display name in an earlier row, so each
        // row starts from a clean state again.
        QSettings().clear();
        QGuiApplication::setApplicationDisplayName(QStringLiteral("Halvaro"));
        stdout_capture out;
        // Built without make_window, so the application object does not get these windows.
        auto w = std::make_unique<MainWindow>(nullptr, QStringList{QStringLiteral("halvaro")} + r.arguments);
        const std::string printed = out.text.str();
        EXPECT_EQ(printed.find("Enabling IPC remote mode\n") != std::string::npos, r.remote) << printed;
        EXPECT_EQ(w->ipc_server.is_listening(), r.remote);
        EXPECT_EQ(QGuiApplication::applicationDisplayName(),
                  r.remote ? QStringLiteral("Halvaro [Remote Mode]") : QStringLiteral("Halvaro"));
        EXPECT_EQ(current_file(*w), r.loads_picture ? picture : QString());
    }
    // A second remote window of the same run does not add the suffix again.
    auto first = make_remote_window();
    // The first window is destroyed before the second is made, so the second can take the port.
    // The display name still carries the suffix from the first, which is what the check below
    // relies on.
    first.reset();
    auto second = make_remote_window();
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), QStringLiteral("Halvaro [Remote Mode]"));
}

TEST_F(remote_window, load_files_shows_the_first_regular_file_and_refuses_the_rest)
{
    const QString picture_a = write_picture(scratch + "/a.png", QColor(30, 60, 200), QColor(220, 180, 40));
    const QString picture_b = write_picture(scratch + "/b.png", QColor(200, 40, 40), QColor(40, 200, 40));
    // The FIFO sits in a folder of its own, so the folder row can use the scratch folder itself.
    QDir().mkpath(scratch + "/pipe");
    const QString fifo = scratch + "/pipe/scan.tif";
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    auto w = make_remote_window();
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    // A grab before any picture is loaded, used later to show that the area has changed.
    const QImage before = w->widget_image_area->grab().toImage();

    controller c;
    ASSERT_TRUE(c.open());

    // If anything opened the FIFO for reading, the GUI thread would wait for a writer for
    // good; this guard then plays the writer, so the test fails instead of hanging.
    std::atomic<bool> finished{false}, fifo_was_opened{false};
    // Sleeps up to 150 times 100 ms, ending early once the rows are done.
    std::thread guard([&] {
        for (int i = 0; i < 150 && !finished; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        // Opening a FIFO write-only and non-blocking succeeds only while some reader has it open,
        // so fifo_was_opened shows whether the window opened it for reading.
        const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) {
            fifo_was_opened = true;
            ::close(fd);
        }
    });

    struct row {
        const char* name;
        QByteArray files; // the value of "Files"; empty: no such key
        QString shown;    // what the window shows afterwards
        const char* logged;
    };
    // The expected picture carries over from row to row. An empty list leaves picture_b shown, and
    // the number, FIFO, folder and missing-file rows leave picture_a from the list-of-values row.
    const row rows[] = {
        {"one path as text", string_value(picture_a), picture_a, "Loading exterior images"},
        {"two paths, the first counts", string_list_value({picture_b, picture_a}), picture_b, "Loading exterior images"},
        {"an empty list", string_list_value({}), picture_b, "Loading exterior images"},
        {"a list of values", variant_list_value({picture_a}), picture_a, "Loading exterior images"},
        {"a number", int_value(7), picture_a, "It's type name is 'int'"},
        {"a FIFO", string_value(fifo), picture_a, "is not a regular file"},
        {"a folder", string_value(scratch), picture_a, "is not a regular file"},
        {"a missing file", string_value(scratch + "/gone.png"), picture_a, "is not a regular file"},
        {"no Files key", QByteArray(), picture_a, nullptr},
    };
    // One id per row, so waiting on has_reply(id) waits for this row's reply and not an earlier
    // one.
    qint32 id = 1;
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        // A fresh capture per row, so the message checked belongs to this command alone.
        message_capture log;
        QList<QPair<QString, QByteArray>> args;
        // An empty value stands for leaving the Files key out entirely.
        if (!r.files.isEmpty())
            args.append({QStringLiteral("Files"), r.files});
        c.send(command_record(id, QStringLiteral("LoadFiles"), args));
        // The check on current_file relies on the reply arriving only after the command has been
        // handled.
        ASSERT_TRUE(wait_for([&] { return c.has_reply(id); }));
        EXPECT_EQ(current_file(*w), r.shown);
        if (r.logged) {
            EXPECT_TRUE(log.contains(QString::fromLatin1(r.logged))) << log.lines().join('\n').toStdString();
        }
        ++id;
    }
    // Ends the guard's wait early. Joining it runs its open attempt once more, after every row has
    // run.
    finished = true;
    guard.join();
    EXPECT_FALSE(fifo_was_opened);

    // The last picture loaded is on screen: blue on the left, yellow on the right, developed.
    EXPECT_EQ(w->widget_image_area->image_source.width(), 64);
    EXPECT_EQ(w->widget_image_area->image_source.height(), 48);
    // Gives the area time to repaint before it is grabbed.
    QTest::qWait(50);
    const QImage after = w->widget_image_area->grab().toImage();
    // Saved into the scratch folder so the two grabs can be looked at when the test fails.
    before.save(scratch + "/area_before.png");
    after.save(scratch + "/area_after.png");
    const QPoint centre(after.width() / 2, after.height() / 2);
    // The two points lie one eighth of the width either side of the centre, one on each half of
    // the picture.
    const QColor left = after.pixelColor(centre - QPoint(after.width() / 8, 0));
    const QColor right = after.pixelColor(centre + QPoint(after.width() / 8, 0));
    EXPECT_NE(before.pixelColor(centre - QPoint(after.width() / 8, 0)), left);
    // Two halves of different colour show as two different colours.
    EXPECT_GT(std::abs(left.blue() - right.blue()) + std::abs(left.red() - right.red()), 60)
        << left.name().toStdString() << " " << right.name().toStdString();
}

TEST_F(remote_window, set_path_stores_the_two_known_paths)
{
    auto w = make_remote_window();
    controller c;
    ASSERT_TRUE(c.open());
    struct row {
        const char* name;
        QList<QPair<QString, QByteArray>> args;
        const char* logged;
        QString export_location, output_folder;
    };
    // Values carry over between rows. The unknown lower-case name and the missing Value each leave
    // both paths as the first two rows set them, with only a logged line.
    const row rows[] = {
        {"export location", {{"Name", string_value("ExportLocation")}, {"Value", string_value("/data/exports")}},
         "IPC: Setting export location", "/data/exports", ""},
        {"output folder", {{"Name", string_value("OutputFolder")}, {"Value", string_value("/data/out")}},
         "IPC: Setting output folder", "/data/exports", "/data/out"},
        {"unknown name", {{"Name", string_value("exportlocation")}, {"Value", string_value("/elsewhere")}},
         "Unknown path name for SetPath IPC Call: \"exportlocation\"", "/data/exports", "/data/out"},
        {"no value", {{"Name", string_value("OutputFolder")}},
         "Invalid IPC message format. Does not contain \"Name\" and \"Value\" keys!", "/data/exports", "/data/out"},
    };
    qint32 id = 1;
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        message_capture log;
        c.send(command_record(id, QStringLiteral("SetPath"), r.args));
        ASSERT_TRUE(wait_for([&] { return c.has_reply(id); }));
        EXPECT_TRUE(log.contains(QString::fromLatin1(r.logged)));
        EXPECT_EQ(w->export_location, r.export_location);
        // The flag follows whether a path has been stored at all.
        EXPECT_EQ(w->export_location_set, !r.export_location.isEmpty());
        EXPECT_EQ(w->output_folder, r.output_folder);
        EXPECT_EQ(w->output_folder_set, !r.output_folder.isEmpty());
        ++id;
    }
}

TEST_F(remote_window, export_saves_then_reports_action_done_before_a_command_sent_meanwhile_runs)
{
    const QString picture_a = write_picture(scratch + "/a.png", QColor(30, 60, 200), QColor(220, 180, 40));
    const QString picture_b = write_picture(scratch + "/b.png", QColor(200, 40, 40), QColor(40, 200, 40));
    const QString target = scratch + "/export.png";
    auto w = make_remote_window();
    ASSERT_TRUE(w->load_image_file(picture_a));
    controller c;
    ASSERT_TRUE(c.open());

    // The save dialog stays open a while, as a user's would; meanwhile the controller sends
    // LoadFiles, which must wait until the export has ended.
    int dialogs = 0;
    QString shown_while_open;
    w->dialogs.save_file = [&](QWidget*, const QString&, const QString&, const QString&) {
        ++dialogs;
        c.send(command_record(2, QStringLiteral("LoadFiles"), {{QStringLiteral("Files"), string_value(picture_b)}}));
        QEventLoop open_dialog;
        QTimer::singleShot(400, &open_dialog, &QEventLoop::quit);
        open_dialog.exec();
        // Read when the dialog closes: still picture_a shows that LoadFiles had not run while the
        // dialog was open.
        shown_while_open = current_file(*w);
        return target;
    };

    c.send(hex(export_command_hex));
    // Three records are expected: the reply to 1, ActionDone, and only then the reply to 2.
    ASSERT_TRUE(wait_for([&] { return c.records().size() >= 3; }, 20000));
    const QList<raw_record> records = c.records();
    EXPECT_EQ(records[0].bytes.toHex(), hex(reply_1_hex).toHex());
    // 14 header bytes plus the 0x42 (66) payload bytes the record's size field gives.
    EXPECT_EQ(records[1].bytes.size(), 80);
    EXPECT_EQ(records[1].bytes.toHex(), hex(action_done_hex).toHex());
    EXPECT_EQ(records[2].kind, "<");
    EXPECT_EQ(records[2].id, 2);
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(shown_while_open, picture_a);
    EXPECT_EQ(current_file(*w), picture_b);

    const QImage written(target);
    EXPECT_EQ(written.size(), QSize(64, 48)) << target.toStdString();

    // The controller answers ActionDone; the window takes the answer.
    message_capture log;
    // ActionDone carries id 1 in its id field, so the controller answers with a reply to 1.
    c.send(empty_reply(1));
    EXPECT_TRUE(wait_for([&] { return log.contains("<server>: Received reply for command 'ActionDone' (1, took"); }));

    // The hand-written pieces above agree with the worked example.
    EXPECT_EQ(command_record(1, "DoAction", {{"Name", string_value("Export")}}).toHex(), hex(export_command_hex).toHex());
}

TEST_F(remote_window, commands_wait_while_an_interactive_save_has_its_dialog_open)
{
    const QString picture_a = write_picture(scratch + "/a.png", QColor(30, 60, 200), QColor(220, 180, 40));
    const QString picture_b = write_picture(scratch + "/b.png", QColor(200, 40, 40), QColor(40, 200, 40));
    auto w = make_remote_window();
    ASSERT_TRUE(w->load_image_file(picture_a));
    controller c;
    ASSERT_TRUE(c.open());

    struct row {
        const char* name;
        QPushButton* button;
        QString sent;
    };
    // The first row leaves picture_b showing, so the second row sends picture_a to make its later
    // load visible as a change.
    const row rows[] = {
        {"save image", w->button_save_image, picture_b},
        {"save as LUT", w->button_save_lut, picture_a},
    };
    qint32 id = 1;
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const QString shown_before = current_file(*w);
        QString shown_while_open;
        // Starts true, so a dialog that is never called also fails the check below.
        bool replied_while_open = true;
        // The user takes a while in the dialog and then cancels it.
        w->dialogs.save_file = [&](QWidget*, const QString&, const QString&, const QString&) {
            c.send(command_record(id, QStringLiteral("LoadFiles"), {{QStringLiteral("Files"), string_value(r.sent)}}));
            QEventLoop open_dialog;
            QTimer::singleShot(300, &open_dialog, &QEventLoop::quit);
            open_dialog.exec();
            shown_while_open = current_file(*w);
            replied_while_open = c.has_reply(id);
            // An empty path stands for the user cancelling.
            return QString();
        };
        r.button->click();
        ASSERT_TRUE(wait_for([&] { return c.has_reply(id); }));
        // The window still showed the old picture and had sent no reply while the dialog was open,
        // so the command waited for the save to end.
        EXPECT_EQ(shown_while_open, shown_before);
        EXPECT_FALSE(replied_while_open);
        EXPECT_EQ(current_file(*w), r.sent);
        ++id;
    }
}

TEST_F(remote_window, a_cancelled_export_still_reports_action_done_and_other_actions_only_reply)
{
    auto w = make_remote_window();
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    int dialogs = 0;
    w->dialogs.save_file = [&](QWidget*, const QString&, const QString&, const QString&) {
        ++dialogs;
        return QString();
    };
    controller c;
    ASSERT_TRUE(c.open());

    {
        message_capture log;
        c.send(hex(lower_case_export_command_hex));
        ASSERT_TRUE(wait_for([&] { return c.has_reply(1); }));
        // Waits a further 300 ms to give any late ActionDone time to arrive; only the reply must
        // be there.
        spin(300);
        EXPECT_EQ(c.records().size(), 1);
        EXPECT_EQ(dialogs, 0);
        EXPECT_TRUE(log.contains("Unknown action 'export' called"));
    }
    {
        message_capture log;
        c.send(command_record(2, "DoAction", {}));
        ASSERT_TRUE(wait_for([&] { return c.has_reply(2); }));
        EXPECT_TRUE(log.contains("Invalid IPC message format. Does not contain \"Name\" key!"));
    }

    c.send(command_record(3, "DoAction", {{"Name", string_value("Export")}}));
    // Four records: replies to 1, 2 and 3, then ActionDone. A cancelled export still reports it,
    // and after the reply to 3.
    ASSERT_TRUE(wait_for([&] { return c.records().size() == 4; }));
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(c.records()[3].bytes.toHex(), hex(action_done_hex).toHex());

    c.send(command_record(4, "DoAction", {{"Name", string_value("MinimizeWindow")}}));
    ASSERT_TRUE(wait_for([&] { return c.has_reply(4); }));
    EXPECT_TRUE(w->windowState() & Qt::WindowMinimized);
    c.send(command_record(5, "DoAction", {{"Name", string_value("RestoreWindow")}}));
    ASSERT_TRUE(wait_for([&] { return c.has_reply(5); }));
    EXPECT_FALSE(w->windowState() & Qt::WindowMinimized);
}

TEST_F(remote_window, quit_replies_and_then_ends_the_event_loop)
{
    auto w = make_remote_window();
    controller c;
    ASSERT_TRUE(c.open());
    bool watchdog_fired = false;
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
        // Fails the test with exit code 1 instead of letting it hang if Quit never ends the loop.
        watchdog_fired = true;
        QCoreApplication::exit(1);
    });
    watchdog.start(5000);
    c.send(command_record(9, "DoAction", {{"Name", string_value("Quit")}}));
    // Runs the application's own event loop, which the window's Quit has to end; the reply reaches
    // received through readyRead while it runs.
    const int result = QCoreApplication::exec();
    watchdog.stop();
    EXPECT_FALSE(watchdog_fired);
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(c.has_reply(9));
}

TEST_F(remote_window, a_busy_port_is_reported_and_the_window_works_on)
{
    QTcpServer squatter;
    // Another server takes the port first, so the window's listen must fail.
    ASSERT_TRUE(squatter.listen(QHostAddress::LocalHost, remote_port));
    const QString picture = write_picture(scratch + "/a.png", QColor(30, 60, 200), QColor(220, 180, 40));
    message_capture log;
    auto w = make_remote_window();
    EXPECT_TRUE(log.contains("<server>: Cannot listen on 127.0.0.1:2404: ")) << log.lines().join('\n').toStdString();
    EXPECT_FALSE(w->ipc_server.is_listening());
    // The window still counts as being in remote mode and keeps working, only without a server.
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), QStringLiteral("Halvaro [Remote Mode]"));
    EXPECT_TRUE(w->load_image_file(picture));
    EXPECT_EQ(current_file(*w), picture);
}
