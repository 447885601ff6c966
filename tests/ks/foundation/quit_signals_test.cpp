#include "ks/foundation/quit_signals.h"

#include <QCoreApplication>
#include <QThread>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <thread>
#include <vector>

namespace {

// What `received` delivered, and on which thread.
struct deliveries {
    explicit deliveries(ks::quit_signals& watcher)
    {
        QObject::connect(&watcher, &ks::quit_signals::received, [this](int signal_number) {
            numbers.push_back(signal_number);
            threads.push_back(QThread::currentThread());
        });
    }
    // Runs the event loop until `count` numbers arrived or 5 s passed.
    void wait_for(size_t count)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (numbers.size() < count && std::chrono::steady_clock::now() < deadline)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    std::vector<int> numbers;
    std::vector<QThread*> threads;
};

// The three signals start at their default action whatever the test runner passed on (a
// background job ignores SIGINT), and get back what they had afterwards.
class quit_signals_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        struct sigaction default_action {};
        default_action.sa_handler = SIG_DFL;
        for (size_t i = 0; i < 3; ++i)
            ASSERT_EQ(::sigaction(numbers[i], &default_action, &saved[i]), 0);
    }
    void TearDown() override
    {
        for (size_t i = 0; i < 3; ++i)
            ::sigaction(numbers[i], &saved[i], nullptr);
    }
    using handler = void (*)(int);
    static handler handler_of(int signal_number)
    {
        struct sigaction now {};
        ::sigaction(signal_number, nullptr, &now);
        return now.sa_handler;
    }
    const int numbers[3] = {SIGTERM, SIGINT, SIGHUP};
    struct sigaction saved[3] {};
};

struct signal_case {
    const char* name;
    int signal_number;
};

class quit_signals_each : public quit_signals_test, public ::testing::WithParamInterface<signal_case> {};

} // namespace

// Each signal arrives as its number on the watcher's thread, whichever thread the kernel
// chose to run the handler on, and the process lives on.
TEST_P(quit_signals_each, arrives_on_the_watchers_thread)
{
    const int number = GetParam().signal_number;
    ks::quit_signals watcher;
    ASSERT_TRUE(watcher.is_active());
    deliveries got(watcher);

    ASSERT_EQ(std::raise(number), 0);
    std::thread other([number] { std::raise(number); });
    other.join();
    EXPECT_TRUE(got.numbers.empty()) << "delivered before the event loop ran";

    got.wait_for(2);
    EXPECT_EQ(got.numbers, (std::vector<int>{number, number}));
    for (QThread* t : got.threads)
        EXPECT_EQ(t, QThread::currentThread());
}

INSTANTIATE_TEST_SUITE_P(by_signal, quit_signals_each,
                         ::testing::Values(signal_case{"SIGTERM", SIGTERM}, signal_case{"SIGINT", SIGINT}, signal_case{"SIGHUP", SIGHUP}),
                         [](const auto& info) { return std::string(info.param.name); });

// The handler never blocks: a burst of signals while nobody reads finishes, and what is read
// afterwards is that signal and nothing else.
TEST_F(quit_signals_test, a_burst_while_nobody_reads_does_not_block)
{
    ks::quit_signals watcher({SIGTERM});
    ASSERT_TRUE(watcher.is_active());
    deliveries got(watcher);
    for (int i = 0; i < 20000; ++i)
        std::raise(SIGTERM);
    got.wait_for(1);
    ASSERT_FALSE(got.numbers.empty());
    EXPECT_LE(got.numbers.size(), 20000u);
    for (int n : got.numbers)
        ASSERT_EQ(n, SIGTERM);
}

// A signal ignored from the start (nohup) stays ignored; only one watcher at a time; the one
// that goes gives the signals back as it found them.
TEST_F(quit_signals_test, leaves_ignored_signals_alone_and_restores_the_rest)
{
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    ASSERT_EQ(::sigaction(SIGHUP, &ignore, nullptr), 0);
    {
        ks::quit_signals first({SIGHUP, SIGTERM});
        ASSERT_TRUE(first.is_active());
        EXPECT_EQ(handler_of(SIGHUP), SIG_IGN);
        deliveries got(first);
        {
            ks::quit_signals second({SIGINT});
            EXPECT_FALSE(second.is_active());
            EXPECT_EQ(handler_of(SIGINT), SIG_DFL);
        }
        // The inactive one restored nothing: the first still gets its signal. Both numbers
        // would be read together, the ignored one first.
        std::raise(SIGHUP);
        std::raise(SIGTERM);
        got.wait_for(1);
        EXPECT_EQ(got.numbers, std::vector<int>{SIGTERM});
    }
    EXPECT_EQ(handler_of(SIGHUP), SIG_IGN);
    EXPECT_EQ(handler_of(SIGTERM), SIG_DFL);

    // A new one can be made once the first is gone; with every signal ignored there is none.
    EXPECT_TRUE(ks::quit_signals({SIGTERM}).is_active());
    EXPECT_FALSE(ks::quit_signals({SIGHUP}).is_active());
}
