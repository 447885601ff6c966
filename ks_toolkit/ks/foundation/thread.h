#pragma once
#include "ks/foundation/exception.h"
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ks {

// A worker thread object with a process-wide id (1, 2, ... in creation order). The work runs
// on its own operating-system thread; a failure thrown by the work is caught and reported with
// qCritical, because nobody could catch it on that thread and it would end the process.
class thread {
public:
    using work_function = std::function<void(thread&)>;

    thread();
    explicit thread(work_function work);
    ~thread();
    thread(const thread&) = delete;
    thread& operator=(const thread&) = delete;

    // Waits for an earlier run of this object first, if any.
    void start(work_function work);
    // Waits for the operating-system thread when there is one to wait for.
    void join();

    std::shared_ptr<std::thread> handle;
    int id;
    std::atomic<bool> idle{true};
    std::atomic<bool> stop{false};
    std::vector<std::function<void()>> on_destroy;
    std::vector<std::function<void(thread&)>> on_destroy_with_thread;
    std::vector<std::function<void()>> on_finish;
    std::vector<std::function<void(thread&)>> on_finish_with_thread;
    work_function work;

private:
    void do_work();
};

// A ks::thread that waits for its operating-system thread when destroyed, so its destruction
// callbacks run after the work has ended.
class thread_wait : public thread {
public:
    explicit thread_wait(work_function work);
    virtual ~thread_wait();
};

// Reports a failure that escaped a work function or task, prefixed by the catching function.
void report_task_failure(const char* where, std::exception_ptr failure);

template <class Result = void, class... Args>
class thread_pool;

// Work cut into numbered parts that the calling thread and idle workers of a pool take one by
// one (thread_pool<void>::share). It lives on the caller's stack and allocates nothing.
class shared_work {
public:
    using part_function = void (*)(const void* context, int part);

    shared_work(part_function run_part, const void* context, int parts)
        : run_part(run_part), context(context), parts(parts)
    {
    }
    shared_work(const shared_work&) = delete;
    shared_work& operator=(const shared_work&) = delete;

    // Runs parts until none is left. run_part must not throw.
    void take_parts()
    {
        for (int part = next.fetch_add(1, std::memory_order_relaxed); part < parts;
             part = next.fetch_add(1, std::memory_order_relaxed))
            run_part(context, part);
    }

private:
    friend class thread_pool<void>;
    part_function run_part;
    const void* context;
    int parts;
    std::atomic<int> next{0};
    // Workers inside: raised under the pool's mutex, lowered without it as a helper's last touch
    // of this object (the caller may return as soon as it reads 0).
    std::atomic<int> inside{0};
    // Guarded by the pool's mutex: workers still to be let in, the next offer.
    int wanted = 0;
    shared_work* next_offer = nullptr;
};

// A fixed set of workers taking tasks from one first-in-first-out queue. Waiters watch
// has_work() (or busy and queue_length()) without taking the lock. A worker that has just
// worked stays awake for about 100 microseconds before it sleeps, so that work coming back to
// back needs no wake-up.
template <>
class thread_pool<void> {
public:
    using task = std::function<void(thread&)>;

    // A negative count throws std::length_error; a count of 0 makes a pool that never runs tasks.
    explicit thread_pool(int count);
    // Runs the tasks still queued, then ends the workers at once (idle ones are woken).
    ~thread_pool();
    thread_pool(const thread_pool&) = delete;
    thread_pool& operator=(const thread_pool&) = delete;

    void enqueue(task work);

    // Empties the queue without running what was in it and returns how many tasks went; a task
    // already running goes on. An owner calls it before waiting, so work queued for something it
    // is about to destroy never starts.
    size_t drop_queued();

    // Runs every part of work on the calling thread and on up to `helpers` workers that are
    // free now or become free before the caller has taken the last part; returns when every
    // part has returned. Offers come before queued tasks; nothing is allocated. `large` says
    // the parts take long enough to wake every helper at once.
    void share(shared_work& work, int helpers, bool large = true);

    // Snapshot of the queued tasks (no lock taken; may be stale).
    uint64_t queue_length() const { return queued.load(); }
    // False once every task enqueued before the call has returned. Reads the queue length
    // before busy: a worker counts a task as busy before it leaves the queue, so a task
    // cannot slip between the two reads.
    bool has_work() const { return queue_length() != 0 || busy.load() != 0; }
    int worker_count() const { return static_cast<int>(workers.size()); }

    std::vector<std::unique_ptr<thread_wait>> workers;
    std::deque<task> tasks;
    std::mutex mutex;
    std::atomic<bool> stop{false};
    std::condition_variable wake;
    std::atomic<uint64_t> busy{0};

private:
    void worker_loop(thread& worker);
    void withdraw(shared_work& work);
    // Spins a while after work for more; false when it waited in vain (or too many spin).
    bool stay_awake(bool& claimed);
    // Shared work waiting for helpers, oldest first (guarded by mutex).
    shared_work* first_offer = nullptr;
    // Workers asleep on wake (guarded by mutex).
    int sleeping = 0;
    // Callers asleep on helpers_left, or about to be.
    std::atomic<int> callers_waiting{0};
    std::condition_variable helpers_left;
    // Workers staying awake after their last work, watching the two counts below.
    std::atomic<int> spinning{0};
    // Read by spinning workers without the mutex (on a line of their own, so that taking the
    // mutex does not disturb them): helpers still wanted by all offers less the places that
    // spinning workers have taken (changed under mutex, except for those places), and
    // tasks.size() (which waiters read too).
    alignas(64) std::atomic<int> wanted{0};
    std::atomic<uint64_t> queued{0};
};

} // namespace ks
