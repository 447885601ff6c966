/*
 * Tests ks::thread, which runs a work function on its own thread and passes it itself,
 * ks::thread_wait, whose destruction waits for that work, and ks::thread_pool<void>, whose workers
 * take enqueued tasks from a queue. Exceptions from work are reported as Qt critical messages,
 * which message_capture collects by installing its own handler for its lifetime. wait_until_idle
 * polls has_work, so pool tests can look at state once every task is done.
 */
#include "ks/foundation/exception.h"
#include "ks/foundation/thread.h"

#include <QString>
#include <QtGlobal>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// Collects Qt messages from any thread while alive.
struct message_capture {
    // Function-local statics let the static handler, called from worker threads, reach the shared
    // list; handler and taken lock this mutex around it.
    static std::mutex& mutex()
    {
        static std::mutex m;
        return m;
    }
    static std::vector<std::string>& messages()
    {
        static std::vector<std::string> m;
        return m;
    }
    static void handler(QtMsgType type, const QMessageLogContext&, const QString& text)
    {
        std::lock_guard<std::mutex> guard(mutex());
        messages().push_back((type == QtCriticalMsg ? "critical: " : "other: ") + text.toStdString());
    }
    message_capture()
    {
        messages().clear();
        // The previous handler is kept so the destructor can put it back; messages from earlier
        // tests are cleared first.
        previous = qInstallMessageHandler(&handler);
    }
    ~message_capture() { qInstallMessageHandler(previous); }
    std::vector<std::string> taken()
    {
        std::lock_guard<std::mutex> guard(mutex());
        // Returns a copy taken under the lock, so the caller can read it while workers may still
        // log.
        return messages();
    }
    QtMessageHandler previous;
};

void wait_until_idle(const ks::thread_pool<void>& pool)
{
    // Polls every 100 microseconds; a pool whose queue never empties keeps this looping.
    while (pool.has_work())
        std::this_thread::sleep_for(std::chrono::microseconds(100));
}

} // namespace

TEST(thread, ids_count_up_and_default_object_starts_no_thread)
{
    ks::thread first;
    ks::thread second;
    // Two objects made in a row get consecutive ids, from 1 up; a default object starts no thread,
    // hence no handle.
    EXPECT_EQ(second.id, first.id + 1);
    EXPECT_GE(first.id, 1);
    EXPECT_FALSE(first.handle);
    EXPECT_TRUE(first.idle);
    EXPECT_FALSE(first.stop);
}

TEST(thread, runs_work_with_itself_then_is_idle_and_stopped)
{
    int seen_id = 0;
    ks::thread worker([&](ks::thread& self) { seen_id = self.id; });
    // join returns after the work; by then the thread is idle, stopped and its work function
    // cleared.
    worker.join();
    EXPECT_EQ(seen_id, worker.id);
    EXPECT_TRUE(worker.idle);
    EXPECT_TRUE(worker.stop);
    EXPECT_FALSE(worker.work);
}

TEST(thread, thread_wait_destruction_blocks_until_work_returns)
{
    std::atomic<bool> finished{false};
    {
        // Leaving the scope destroys worker, which must block until the 50 ms sleep and the store
        // are done.
        ks::thread_wait worker([&](ks::thread&) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            finished = true;
        });
    }
    EXPECT_TRUE(finished);
}

TEST(thread, throwing_work_is_reported_and_finishes)
{
    message_capture capture;
    // The exception's text reaches exactly one critical message and the thread still ends idle.
    ks::thread worker([](ks::thread&) { throw ks::exception("ERROR: band failed"); });
    worker.join();
    EXPECT_TRUE(worker.idle);
    auto messages = capture.taken();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("critical: "), std::string::npos);
    EXPECT_NE(messages[0].find("ERROR: band failed"), std::string::npos) << messages[0];
}

TEST(thread_pool, single_worker_runs_tasks_in_order_and_destruction_drains_the_queue)
{
    std::vector<int> order;
    {
        // With one worker the queue runs in order, and destroying the pool runs all 200 tasks
        // before it returns.
        ks::thread_pool<void> pool(1);
        for (int i = 0; i < 200; ++i)
            pool.enqueue([&order, i](ks::thread&) { order.push_back(i); });
    }
    ASSERT_EQ(order.size(), 200u);
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(order[i], i);
}

TEST(thread_pool, throwing_tasks_are_reported_and_the_worker_lives_on)
{
    message_capture capture;
    ks::thread_pool<void> pool(1);
    int worker_id = 0;
    // Three kinds of failure, a std exception, a failed KS_ASSERT and a thrown int reported as
    // unknown, each give one critical message, and the worker goes on to run the fourth task.
    pool.enqueue([](ks::thread&) { throw std::runtime_error("broken band"); });
    pool.enqueue([](ks::thread&) { KS_ASSERT(1 + 1 == 3); });
    pool.enqueue([](ks::thread&) { throw 42; });
    pool.enqueue([&](ks::thread& self) { worker_id = self.id; });
    wait_until_idle(pool);
    // busy is back to 0 once the queue is done.
    EXPECT_EQ(worker_id, pool.workers[0]->id);
    EXPECT_EQ(pool.busy, 0u);

    auto messages = capture.taken();
    ASSERT_EQ(messages.size(), 3u);
    const char* expected[] = {": a task failed: broken band", ": a task failed: assert \"1 + 1 == 3\" failed at ",
                              ": a task failed: unknown"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(messages[i].rfind("critical: ", 0), 0u) << messages[i];
        EXPECT_NE(messages[i].find(expected[i]), std::string::npos) << messages[i];
    }
}

TEST(thread_pool, idle_pool_is_destroyed_without_waiting_for_the_timeout)
{
    auto pool = std::make_unique<ks::thread_pool<void>>(4);
    std::atomic<int> ran{0};
    for (int i = 0; i < 4; ++i)
        pool->enqueue([&](ks::thread&) { ++ran; });
    wait_until_idle(*pool);
    // Every worker is now in its timed wait; a destructor that does not wake them needs about a second.
    auto start = std::chrono::steady_clock::now();
    pool.reset();
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(ran, 4);
    EXPECT_LT(seconds, 0.5);
}

TEST(thread_pool, worker_counts)
{
    // A negative worker count throws std::length_error; with no workers a task stays queued and
    // has_work stays true.
    EXPECT_THROW(ks::thread_pool<void>(-1), std::length_error);
    ks::thread_pool<void> none(0);
    none.enqueue([](ks::thread&) {});
    EXPECT_EQ(none.worker_count(), 0);
    EXPECT_EQ(none.queue_length(), 1u);
    EXPECT_TRUE(none.has_work());
}

TEST(thread_pool, dropped_tasks_never_run_and_the_running_one_ends)
{
    std::atomic<bool> started{false};
    std::atomic<bool> release{false};
    std::atomic<bool> running_finished{false};
    std::atomic<int> later_ran{0};
    // Every queued task holds a copy of this shared pointer, so use_count shows when the dropped
    // tasks are destroyed.
    auto capture = std::make_shared<int>(0);
    {
        ks::thread_pool<void> pool(1);
        pool.enqueue([&](ks::thread&) {
            started = true;
            while (!release)
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            running_finished = true;
        });
        for (int i = 0; i < 300; ++i)
            pool.enqueue([&later_ran, capture](ks::thread&) { ++later_ran; });
        while (!started)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        EXPECT_EQ(pool.queue_length(), 300u);

        // drop_queued returns how many waiting tasks it removed; the running task is not among
        // them and keeps has_work true.
        EXPECT_EQ(pool.drop_queued(), 300u);
        EXPECT_EQ(pool.queue_length(), 0u);
        // The dropped tasks' captures are released at once, not when the pool goes.
        EXPECT_EQ(capture.use_count(), 1);
        EXPECT_TRUE(pool.has_work());
        EXPECT_FALSE(running_finished);

        release = true;
        wait_until_idle(pool);
        EXPECT_TRUE(running_finished);
        EXPECT_EQ(pool.drop_queued(), 0u);
        // Tasks enqueued after a drop run as usual, and the destructor drains them.
        pool.enqueue([&later_ran](ks::thread&) { later_ran += 1000; });
    }
    // Only the task enqueued after the drop ran.
    EXPECT_EQ(later_ran, 1000);
}
