/*
 * Tests ks::application_log, which takes over std::cout and std::cerr, receives qDebug output once
 * ks::install_qt_message_handler is set, and copies text to a per-application log, its text view
 * and the earlier terminal buffers. The fixture puts string buffers in as that terminal before
 * init, and transfer_pending or the window's timer moves pending text into the log.
 */
#include "ks/foundation/application_log.h"
#include "ks/foundation/message_handler.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTextEdit>
#include <QtGlobal>
#include <gtest/gtest.h>

#include <atomic>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// Installs string buffers as the terminal before the log exists, and removes the log after.
class log_capture : public testing::Test {
protected:
    void SetUp() override
    {
        QCoreApplication::setApplicationName("Halvaro");
        old_out = std::cout.rdbuf(&terminal_out);
        old_err = std::cerr.rdbuf(&terminal_err);
    }
    void TearDown() override
    {
        // The log is deleted before the old buffers return, because its destructor restores the
        // fixture's string buffers. The handler and message pattern are reset so that later tests
        // start plain.
        delete ks::application_log::instance();
        std::cout.rdbuf(old_out);
        std::cerr.rdbuf(old_err);
        ks::install_qt_message_handler(false, false);
        qSetMessagePattern(QString());
    }
    ks::application_log* start()
    {
        ks::application_log::init(qApp);
        ks::application_log* log = ks::application_log::instance();
        log->open_log_window();
        return log;
    }
    QString logged() { return ks::application_log::instance()->text_of("Halvaro"); }

    std::stringbuf terminal_out, terminal_err;
    std::streambuf* old_out = nullptr;
    std::streambuf* old_err = nullptr;
};

std::map<std::string, int> count_lines(const std::string& text)
{
    std::map<std::string, int> counts;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        ++counts[line];
    return counts;
}

} // namespace

TEST_F(log_capture, lines_from_four_threads_arrive_once_and_whole)
{
    std::cout << "written before init" << std::endl;
    ks::application_log* log = start();
    // With the pattern set to the bare message, qDebug lines reach the log as "Debug: " plus the
    // text. The expected list reproduces this for every third line.
    qSetMessagePattern("%{message}");
    ks::install_qt_message_handler(true, false);

    const int threads = 4, lines = 2000;
    const std::string long_line(5000, 'L');
    std::atomic<int> running{threads};
    std::vector<std::thread> writers;
    std::vector<std::string> expected;
    for (int t = 0; t < threads; ++t) {
        for (int i = 0; i < lines; ++i) {
            // Each payload carries its thread and line number, so every expected line is unique
            // and a count above one means duplication. The "ä" makes every line multi-byte UTF-8.
            const std::string payload = "thread " + std::to_string(t) + " line " + std::to_string(i) + " ä";
            expected.push_back((t + i) % 3 == 2 ? "Debug: " + payload : payload);
        }
        writers.emplace_back([t, &running, &long_line] {
            for (int i = 0; i < lines; ++i) {
                const std::string payload = "thread " + std::to_string(t) + " line " + std::to_string(i) + " ä";
                switch ((t + i) % 3) {
                case 0: std::cout << payload + "\n"; break;
                case 1: std::cerr << payload + "\n"; break;
                default: qDebug("%s", payload.c_str()); break;
                }
            }
            if (t == 0)
                std::cout << long_line + "\n" << std::flush;
            --running;
        });
    }
    expected.push_back(long_line);
    // The window takes text while the writers are busy, as its timer would.
    while (running > 0)
        log->transfer_pending();
    for (auto& writer : writers)
        writer.join();
    log->transfer_pending();

    const std::string in_log = logged().toStdString();
    const std::string in_view = log->view_of("Halvaro")->toPlainText().toStdString();
    const std::string on_terminal = terminal_out.str() + terminal_err.str();
    for (const auto& [name, text] : {std::pair<const char*, std::string>{"log", in_log}, {"view", in_view}, {"terminal", on_terminal}}) {
        std::map<std::string, int> counts = count_lines(text);
        int missing = 0, doubled = 0;
        for (const std::string& line : expected) {
            const int n = counts[line];
            missing += n == 0;
            doubled += n > 1;
        }
        EXPECT_EQ(missing, 0) << name;
        EXPECT_EQ(doubled, 0) << name;
        const size_t other = name == std::string("terminal") ? 1 : 0; // the line written before init
        // Every distinct line found must be expected, so a line torn into pieces would add extra
        // keys. The terminal also holds the line written before init.
        EXPECT_EQ(counts.size(), expected.size() + other) << name << ": torn or foreign lines";
    }
    EXPECT_EQ(in_log.find("written before init"), std::string::npos);
    EXPECT_NE(terminal_out.str().find("written before init"), std::string::npos);
}

TEST_F(log_capture, bytes_pass_by_count_and_characters_stay_whole_between_takes)
{
    ks::application_log* log = start();
    // The string has 4 bytes including a NUL, which must pass by count rather than end the text.
    std::cout << std::string("a\0b\n", 4) << std::flush;
    // An "ä" split across two takes.
    std::cout << "x\xc3" << std::flush;
    log->transfer_pending();
    std::cout << "\xa4y\n" << std::flush;
    log->transfer_pending();
    using ks::operator<<;
    std::cout << QString::fromUtf8("ö\n") << std::flush;
    log->transfer_pending();
    // The terminal gets the raw 12 bytes unchanged, while the log holds decoded text with the NUL
    // character kept.
    EXPECT_EQ(terminal_out.str(), std::string("a\0b\nx\xc3\xa4y\n\xc3\xb6\n", 12));
    EXPECT_EQ(logged(), QString("a") + QChar(0) + QString::fromUtf8("b\nxäy\nö\n"));
}

TEST_F(log_capture, init_once_and_the_destructor_hands_the_streams_back)
{
    ks::application_log::init(qApp);
    ks::application_log* first = ks::application_log::instance();
    std::streambuf* captured_out = std::cout.rdbuf();
    std::streambuf* captured_err = std::cerr.rdbuf();
    EXPECT_NE(captured_out, &terminal_out);
    ks::application_log::init(qApp);
    // A second init and a second install must neither create a new instance nor wrap the captured
    // streams again.
    first->install();
    EXPECT_EQ(ks::application_log::instance(), first);
    EXPECT_EQ(std::cout.rdbuf(), captured_out);
    EXPECT_EQ(std::cerr.rdbuf(), captured_err);

    delete first;
    EXPECT_EQ(ks::application_log::instance(), nullptr);
    EXPECT_EQ(std::cout.rdbuf(), &terminal_out);
    EXPECT_EQ(std::cerr.rdbuf(), &terminal_err);

    // A new log captures again.
    ks::application_log* second = start();
    std::cerr << "after re-init\n";
    second->transfer_pending();
    // The new log holds only text written after it was created.
    EXPECT_EQ(logged(), "after re-init\n");
}

TEST_F(log_capture, text_waits_while_the_window_is_closed)
{
    ks::application_log::init(qApp);
    ks::application_log* log = ks::application_log::instance();
    std::cout << "pending\n" << std::flush;
    QCoreApplication::processEvents();
    for (int i = 0; i < 3; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        QCoreApplication::processEvents();
    }
    // About 180 ms of event processing with the window closed must move nothing into the log.
    EXPECT_EQ(logged(), "");
    log->open_log_window();
    // Polls up to 50 times, 20 ms apart, for the opened window's timer to transfer the waiting
    // text.
    for (int i = 0; i < 50 && logged().isEmpty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(logged(), "pending\n");
}
