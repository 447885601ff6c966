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

struct signal_case {
    const char* name;
    int signal_number;
};

class quit_signals_each : public ::testing::TestWithParam<signal_case> {};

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
TEST(quit_signals, a_burst_while_nobody_reads_does_not_block)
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

// Only one watcher at a time; the one that goes gives the signals back as it found them.
TEST(quit_signals, second_watcher_stays_inactive_and_dispositions_are_restored)
{
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction before {};
    ASSERT_EQ(::sigaction(SIGHUP, &ignore, &before), 0);
    struct sigaction term_before {};
    ASSERT_EQ(::sigaction(SIGTERM, nullptr, &term_before), 0);
    {
        ks::quit_signals first({SIGHUP, SIGTERM});
        ASSERT_TRUE(first.is_active());
        deliveries got(first);
        {
            ks::quit_signals second({SIGHUP});
            EXPECT_FALSE(second.is_active());
        }
        // The inactive one restored nothing: the first still gets the signal.
        std::raise(SIGHUP);
        got.wait_for(1);
        EXPECT_EQ(got.numbers, std::vector<int>{SIGHUP});
    }
    struct sigaction now {};
    ASSERT_EQ(::sigaction(SIGHUP, nullptr, &now), 0);
    EXPECT_EQ(now.sa_handler, SIG_IGN);
    ASSERT_EQ(::sigaction(SIGTERM, nullptr, &now), 0);
    EXPECT_EQ(now.sa_handler, term_before.sa_handler);
    ::sigaction(SIGHUP, &before, nullptr);

    // A new one can be made once the first is gone.
    ks::quit_signals again({SIGHUP});
    EXPECT_TRUE(again.is_active());
}
