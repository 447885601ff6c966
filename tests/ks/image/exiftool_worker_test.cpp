/*
 * Runs the ExifTool worker against the real program and against a scripted fake that ignores stop
 * requests. It checks tag writes and reads, request ids and end markers, refusal of unsafe
 * arguments, a single start under concurrent first calls, timeouts, the stop sequence, and that
 * ExifTool ends when its program is killed with SIGKILL. Log lines are counted through a Qt
 * message handler that message_capture installs for one test; the handler forwards each message to
 * whatever handler was there before. Several tests call exiftool::shutdown first, so the next call
 * starts a fresh worker with the timing and HALVARO_EXIFTOOL value they set, and they put both
 * back afterwards because the worker and its settings outlive each test.
 */
#include "ks/image/exiftool_worker.h"
#include "ks/platform/parent_bound_process.h"
#include "support/child_processes.h"
#include "support/test_support.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QThread>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

using ks::exif_tag_map;
using ks::exiftool;

namespace {

// Stops the worker once all tests ran, so no ExifTool outlives the test program.
struct exiftool_environment : ::testing::Environment {
    void TearDown() override { exiftool::shutdown(); }
};
// Registering during static initialisation puts the environment in place before the tests run;
// Google Test takes ownership of the object.
[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment(new exiftool_environment);

// Guards captured: the worker logs from its own thread while the test thread counts.
std::mutex captured_mutex;
std::vector<QString> captured;
// The handler that was in place before capture started; it is chained to and put back when the
// capture ends.
QtMessageHandler previous_handler = nullptr;

// Stores the text under the lock, then hands the message on outside it, so the normal log output
// is kept.
void capture_message(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    {
        std::lock_guard<std::mutex> lock(captured_mutex);
        captured.push_back(text);
    }
    if (previous_handler)
        previous_handler(type, context, text);
}

// Collects Qt messages for one test.
struct message_capture {
    // Clears what earlier tests captured before installing the handler; the handler Qt returns is
    // kept to chain to and to restore.
    message_capture()
    {
        std::lock_guard<std::mutex> lock(captured_mutex);
        captured.clear();
        previous_handler = qInstallMessageHandler(capture_message);
    }
    ~message_capture() { qInstallMessageHandler(previous_handler); }
    // Counts messages that contain part anywhere, one per message however often it occurs: with
    // messages "a b" and "b b", count("b") is 2.
    int count(const QString& part) const
    {
        std::lock_guard<std::mutex> lock(captured_mutex);
        int n = 0;
        for (const QString& m : captured)
            n += m.contains(part) ? 1 : 0;
        return n;
    }
};

// Saves an 8 x 6 solid JPEG with Qt, giving ExifTool a real file to tag; a failed save is
// reported, but the path is still returned.
QString make_jpeg(const QString& dir, const QString& name)
{
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(qRgb(40, 90, 200));
    const QString path = dir + "/" + name;
    EXPECT_TRUE(image.save(path, "JPEG"));
    return path;
}

// An unreadable file gives empty bytes, so a comparison with earlier bytes fails instead of
// throwing.
QByteArray file_bytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(exiftool_worker, writes_and_reads_tags_with_real_exiftool)
{
    const QString dir = test_support::scratch_dir("exiftool_rw");
    // The space and the accented letter in the name check that paths reach ExifTool unharmed and
    // that FileName comes back as the same UTF-8 text.
    const QString path = make_jpeg(dir, "tags é.jpg");
    ASSERT_TRUE(exiftool::write_tags(path, {{"Artist", "Ann = Lee"}, {"Orientation#", "6"}, {"XMP-dc:Title", "50% grey"}}));

    // Without the grouped flag keys carry no group prefix, so "Title" here is the XMP-dc value
    // written above.
    const exif_tag_map bare = exiftool::read_tags(path);
    ASSERT_TRUE(bare.count("Artist")) << bare.size();
    EXPECT_EQ(bare.at("Artist"), "Ann = Lee");                 // value keeps its own "="
    EXPECT_EQ(bare.at("Orientation"), "Rotate 90 CW");         // "#" wrote the number 6
    EXPECT_EQ(bare.at("Title"), "50% grey");
    EXPECT_EQ(bare.at("FileName"), "tags é.jpg");

    // With grouped set every key carries its group, so no bare "Artist" key remains.
    const exif_tag_map grouped = exiftool::read_tags(path, true);
    EXPECT_EQ(grouped.at("IFD0:Artist"), "Ann = Lee");
    EXPECT_EQ(grouped.count("Artist"), 0u);

    // Only requested tags that exist come back: the Qt-written JPEG has no Make, so the map holds
    // Artist alone.
    const exif_tag_map some = exiftool::read_specific_tags(path, {"Artist", "Make"});
    EXPECT_EQ(some, (exif_tag_map{{"Artist", "Ann = Lee"}}));

    // A file ExifTool cannot update is a failed write.
    EXPECT_FALSE(exiftool::write_tags(dir + "/missing.jpg", {{"Artist", "x"}}));
}

TEST(exiftool_worker, consecutive_ids_and_marker_only_at_line_start)
{
    const QString dir = test_support::scratch_dir("exiftool_marker");
    const QString path = make_jpeg(dir, "marker.jpg");
    // Makes sure the worker exists before the two ids are taken.
    ks::exiftool_worker_init();
    ks::exif_response_ptr first = exiftool::start_task("-ver\n");
    ks::exif_response_ptr second = exiftool::start_task("-ver\n");
    // Ids are handed out at start_task, before either answer arrives, so two back-to-back requests
    // differ by exactly one.
    EXPECT_EQ(second->request_id, first->request_id + 1);
    ASSERT_TRUE(first->await(10000));
    ASSERT_TRUE(second->await(10000));
    // -ver answers with a bare number of the form digits, dot, digits; the end-marker line must
    // already be stripped from the data.
    EXPECT_TRUE(QRegularExpression("^\\d+\\.\\d+\\s*$").match(QString::fromUtf8(first->get_data())).hasMatch()) << first->get_data().constData();
    EXPECT_FALSE(first->get_data().contains("{ready"));

    // The write takes the next id, the read the one after: its own marker inside a value
    // must not end the answer early.
    const int read_id = second->request_id + 2;
    // For example, with second at 7 the write is 8 and the read 9, so the value holds "{ready9}",
    // the read's own marker.
    const QString value = QStringLiteral("note {ready%1}").arg(read_id);
    ASSERT_TRUE(exiftool::write_tags(path, {{"Comment", value}}));
    const exif_tag_map tags = exiftool::read_tags(path);
    EXPECT_EQ(tags.count("Comment") ? tags.at("Comment") : QString(), value);
    // Tags reported after Comment being present shows the reply ran past the embedded marker.
    EXPECT_TRUE(tags.count("FileName")) << "answer cut at the marker inside the value";
    EXPECT_TRUE(tags.count("MIMEType"));
}

TEST(exiftool_worker, refuses_unsafe_arguments_and_writes_nothing)
{
    const QString dir = test_support::scratch_dir("exiftool_refuse");
    const QString path = make_jpeg(dir, "safe.jpg");
    const QByteArray before = file_bytes(path);
    struct row {
        const char* name;
        exif_tag_map tags;
    };
    // Values with a newline, a carriage return or NUL, and names with a space, an equals sign or
    // nothing at all: write_tags must refuse each map as a whole.
    const row rows[] = {
        {"newline in value", {{"Artist", "a"}, {"Comment", "x\n{ready5}"}}},
        {"carriage return in value", {{"Comment", "x\r-Artist=evil"}}},
        {"NUL in value", {{"Comment", QString("x") + QChar(0) + "y"}}},
        {"space in tag name", {{"Artist Name", "x"}}},
        {"equals in tag name", {{"Artist=x\n-Make", "y"}}},
        {"empty tag name", {{"", "y"}}},
    };
    message_capture messages;
    // Bytes are compared after each attempt, so a partly applied write is caught as well as a
    // reported success.
    for (const row& r : rows) {
        EXPECT_FALSE(exiftool::write_tags(path, r.tags)) << r.name;
        EXPECT_EQ(file_bytes(path), before) << r.name;
    }
    // Six rows must give at least six refusal messages.
    EXPECT_GE(messages.count("Not writing tags to"), 6);
    // Paths holding a newline or a carriage return are refused for reads and writes alike, even
    // with no tags to write, giving exactly two path refusals.
    EXPECT_TRUE(exiftool::read_tags(dir + "/a\nb.jpg").empty());
    EXPECT_FALSE(exiftool::write_tags(dir + "/a\rb.jpg", {}));
    EXPECT_EQ(messages.count("Refusing path"), 2);
}

TEST(exiftool_worker, answers_plain_threads_and_starts_once_for_concurrent_first_calls)
{
    // Stopping before and again after the setup write makes the four threads below race to start a
    // fresh worker.
    exiftool::shutdown();
    const QString dir = test_support::scratch_dir("exiftool_threads");
    const QString path = make_jpeg(dir, "threads.jpg");
    ASSERT_TRUE(exiftool::write_tags(path, {{"Artist", "thread"}}));
    exiftool::shutdown();

    message_capture messages;
    std::vector<QString> artists(4);
    std::vector<std::thread> threads;
    // Plain std::thread callers run no Qt event loop; each must still get its answer.
    for (size_t i = 0; i < artists.size(); ++i)
        threads.emplace_back([&, i] {
            const exif_tag_map tags = exiftool::read_tags(path);
            artists[i] = tags.count("Artist") ? tags.at("Artist") : QString("<none>");
        });
    for (auto& t : threads)
        t.join();
    for (const QString& a : artists)
        EXPECT_EQ(a, "thread");
    // Exactly one start message shows the concurrent first calls shared one worker.
    EXPECT_EQ(messages.count("Worker started: Ok"), 1);

    // ExifTool dies with the thread that started it: not with the caller's thread that made the
    // worker, which has ended by now.
    const exif_tag_map after = exiftool::read_tags(path);
    EXPECT_EQ(after.count("Artist") ? after.at("Artist") : QString("<none>"), "thread");
    // Still one start message: the worker was not restarted for the new caller.
    EXPECT_EQ(messages.count("Worker started: Ok"), 1);
}

TEST(exiftool_worker, runs_on_its_named_thread)
{
    ks::exiftool_worker_init();
    // The worker runs on a running QThread of its own, never on the caller's thread.
    QThread* thread = exiftool::worker_thread();
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(thread->objectName(), "Exiftol IO Worker");
    EXPECT_NE(thread, QThread::currentThread());
    EXPECT_TRUE(thread->isRunning());
}

// A stand-in for ExifTool that ignores the stop command and SIGTERM; it answers each
// command or stays silent, as the test asks.
class exiftool_stand_in : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        // Stops any running worker first, so the next start picks up the script and the quick
        // timing; the saved timing is put back in TearDown.
        exiftool::shutdown();
        saved = exiftool::timing();
        const QString dir = test_support::scratch_dir(GetParam() ? "stand_in_answers" : "stand_in_silent");
        script = dir + "/fake_exiftool";
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The script ignores SIGTERM and flushes every print. When answering it echoes {readyN}
        // for each -executeN line, and once stdin closes it sleeps 30 s, so only a kill ends it
        // early.
        f.write(QByteArray("$SIG{TERM} = 'IGNORE'; $| = 1;\n"
                           "my $answer = ") + (GetParam() ? "1" : "0") + ";\n"
                "while (my $line = <STDIN>) { print \"{ready$1}\\n\" if $answer && $line =~ /^-execute(\\d+)$/; }\n"
                "sleep 30;\n");
        f.close();
        qputenv("HALVARO_EXIFTOOL", script.toUtf8());
        // 300 ms per request and 20 ms stop rounds keep the whole sequence well inside the 5 s
        // bound checked below.
        ks::exiftool_timing quick;
        quick.request_ms = 300;
        quick.stop_idle_round_ms = 20;
        quick.stop_busy_round_ms = 20;
        exiftool::set_timing(quick);
    }
    void TearDown() override
    {
        exiftool::shutdown();
        qunsetenv("HALVARO_EXIFTOOL");
        exiftool::set_timing(saved);
    }
    ks::exiftool_timing saved;
    QString script;
};

TEST_P(exiftool_stand_in, times_out_and_kills_a_process_that_ignores_stop)
{
    const bool answers = GetParam();
    message_capture messages;
    ks::exiftool_worker_init();
    ks::exif_response_ptr response = exiftool::start_task("-ver\n");
    bool timeout_signalled = false;
    QObject::connect(response.get(), &ks::exif_response::error, [&](ks::exif_error e) { timeout_signalled = e == ks::exif_error::Timeout; });
    const auto start = std::chrono::steady_clock::now();
    // Waiting exactly request_ms leaves the silent case to the worker's own timeout.
    const bool answered = response->await(exiftool::timing().request_ms);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(answered, answers);
    EXPECT_EQ(timeout_signalled, !answers);
    EXPECT_LT(seconds, 5.0);
    if (!answers) {
        // At least 0.25 s shows the timeout did not fire well before its 300 ms.
        EXPECT_GE(seconds, 0.25);
        EXPECT_TRUE(exiftool::read_tags(script).empty()); // queued behind the silent command
    }

    exiftool::shutdown();
    // Busy with an unanswered command: 5 rounds; idle: 25. The last one kills.
    EXPECT_EQ(messages.count("Sending termination signal"), answers ? 24 : 4);
    EXPECT_EQ(messages.count("Sending kill signal"), 1);
    // The fake never exits by itself, so no round sees it finish.
    EXPECT_EQ(messages.count("Process finished on iteration"), 0);
    EXPECT_EQ(messages.count("Worker shutdown: Ok"), 1);
    EXPECT_FALSE(exiftool::running());
}

INSTANTIATE_TEST_SUITE_P(modes, exiftool_stand_in, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "answering" : "silent"; });

TEST(exiftool_worker, missing_script_fails_fast)
{
    exiftool::shutdown();
    // A path that cannot exist: both calls must return their failure values quickly instead of
    // waiting out timeouts.
    qputenv("HALVARO_EXIFTOOL", "/nonexistent/exiftool");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(exiftool::read_tags("/tmp/x.jpg").empty());
    EXPECT_FALSE(exiftool::write_tags("/tmp/x.jpg", {}));
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 10.0);
    exiftool::shutdown();
    qunsetenv("HALVARO_EXIFTOOL");
}

namespace {

// Set only in the child copy of the test binary, which then plays the holder.
const char* const holder_variable = "HALVARO_TEST_EXIFTOOL_HOLDER";
const QByteArray holder_ready_line = "exiftool holder ready";

// The child side of the test below: start the worker, report, and wait to be killed.
void hold_a_started_worker()
{
    ks::exiftool_worker_init();
    // The ready line is printed only after ExifTool has answered, so the parent knows the process
    // exists when it looks for it.
    const bool answered = exiftool::start_task("-ver\n")->await(30000);
    std::printf("%s\n", answered ? holder_ready_line.constData() : "exiftool did not answer");
    std::fflush(stdout);
    // Not killed after a minute: the parent is gone without killing us; end as a program does.
    std::this_thread::sleep_for(std::chrono::seconds(60));
}

} // namespace

// A program holding a started worker is killed with SIGKILL: nothing of it can run any more,
// and its ExifTool must still go at once instead of polling a closed pipe for good.
TEST(exiftool_worker_lifetime, exiftool_ends_with_a_killed_program)
{
    // In the child run the test body is the holder and nothing else.
    if (qEnvironmentVariableIsSet(holder_variable)) {
        hold_a_started_worker();
        return;
    }
    const ::testing::TestInfo* self = ::testing::UnitTest::GetInstance()->current_test_info();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(holder_variable, "1");
    // Removing the override makes the child start the real ExifTool, whose -stay_open argument is
    // searched for below.
    environment.remove("HALVARO_EXIFTOOL");

    // Kills whatever it holds when the test ends, on any exit path.
    test_support::kill_on_exit cleanup;
    // Bound to this thread itself, so a failed run of this test leaves no holder behind either.
    ks::platform::parent_bound_process holder;
    holder.setProcessEnvironment(environment);
    holder.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    holder.start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_filter=%1.%2").arg(self->test_suite_name(), self->name())});
    ASSERT_TRUE(holder.waitForStarted(10000)) << qPrintable(holder.errorString());
    cleanup.hold(test_support::identity_of(holder.processId()));

    QByteArray output;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Stops on the ready line, an early exit of the child, or after 60 s.
    while (!output.contains(holder_ready_line) && holder.state() == QProcess::Running && std::chrono::steady_clock::now() < deadline) {
        holder.waitForReadyRead(100);
        output += holder.readAllStandardOutput();
    }
    ASSERT_TRUE(output.contains(holder_ready_line)) << output.constData();

    // Exactly one child carrying -stay_open is the holder's ExifTool.
    const auto found = test_support::children_of(holder.processId(), "-stay_open");
    ASSERT_EQ(found.size(), 1u) << "ExifTool processes of the holder";
    const test_support::process_identity exiftool_process = found.front();
    cleanup.hold(exiftool_process);
    ASSERT_TRUE(test_support::is_alive(exiftool_process));

    // SIGKILL runs no handlers or destructors in the holder, so only the way ExifTool was started
    // can make it end.
    ASSERT_EQ(::kill(pid_t(holder.processId()), SIGKILL), 0);
    ASSERT_TRUE(holder.waitForFinished(10000));
    EXPECT_EQ(holder.exitStatus(), QProcess::CrashExit);
    // The 2 s bound fails an ExifTool that keeps polling its closed pipe.
    EXPECT_TRUE(test_support::wait_until_gone(exiftool_process, 2000)) << "ExifTool " << exiftool_process.pid << " outlived the killed program";
}
