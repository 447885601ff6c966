#include "ks/foundation/thread.h"

#include <QtGlobal>

#include <algorithm>
#include <chrono>
#include <stdexcept>

namespace ks {

namespace {

int next_thread_id()
{
    static std::mutex id_mutex;
    static int counter = 0;
    std::lock_guard<std::mutex> guard(id_mutex);
    return ++counter;
}

// A wake-up costs tens of microseconds on some machines (virtual ones above all), a small
// call of the band runner about one: a worker that has just worked stays awake this long for
// the next call, and a caller waits this long for its helpers before it sleeps.
constexpr auto spin_time = std::chrono::microseconds(100);

// Workers of all pools spinning at once: fewer than the cores, or they would take the cores
// from the threads doing the work.
std::atomic<int> spinning_workers{0};

bool start_spinning()
{
    static const int most = std::max(1, int(std::thread::hardware_concurrency()) - 1);
    if (spinning_workers.fetch_add(1, std::memory_order_relaxed) < most)
        return true;
    spinning_workers.fetch_sub(1, std::memory_order_relaxed);
    return false;
}

inline void cpu_pause()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

// Spins until ready() or the time is up; returns ready().
template <class Ready>
bool spin_until(const Ready& ready, std::chrono::microseconds time)
{
    const auto end = std::chrono::steady_clock::now() + time;
    for (;;) {
        for (int i = 0; i < 32; ++i) {
            if (ready())
                return true;
            cpu_pause();
        }
        if (std::chrono::steady_clock::now() >= end)
            return ready();
        // Gives way to threads waiting for this core (a helper that joined, another program).
        std::this_thread::yield();
    }
}

// The pool's mutex is held for a few instructions at a time, while a blocked locker sleeps and
// has to be woken: try a short while before blocking.
void lock_briefly(std::unique_lock<std::mutex>& lock)
{
    for (int i = 0; i < 1000; ++i) {
        if (lock.try_lock())
            return;
        cpu_pause();
    }
    lock.lock();
}

} // namespace

void report_task_failure(const char* where, std::exception_ptr failure)
{
    std::string text = failure_text(failure);
    // The assertion text ends with a line feed; the message handler adds its own.
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    qCritical("%s: a task failed: %s", where, text.c_str());
}

thread::thread()
    : id(next_thread_id())
{
}

thread::thread(work_function work_)
    : thread()
{
    start(std::move(work_));
}

thread::~thread()
{
    for (auto& callback : on_destroy)
        callback();
    for (auto& callback : on_destroy_with_thread)
        callback(*this);
    stop = true;
    join();
}

void thread::start(work_function work_)
{
    // A finished earlier run must be joined before its handle is replaced.
    join();
    idle = false;
    stop = false;
    work = std::move(work_);
    handle = std::make_shared<std::thread>([this] { do_work(); });
}

void thread::join()
{
    if (handle && handle->joinable())
        handle->join();
}

void thread::do_work()
{
    try {
        work(*this);
    } catch (...) {
        report_task_failure(__PRETTY_FUNCTION__, std::current_exception());
    }
    work = nullptr;
    idle = true;
    stop = true;
    for (auto& callback : on_finish)
        callback();
    for (auto& callback : on_finish_with_thread)
        callback(*this);
}

thread_wait::thread_wait(work_function work_)
    : thread(std::move(work_))
{
}

thread_wait::~thread_wait()
{
    join();
}

thread_pool<void>::thread_pool(int count)
{
    if (count < 0)
        throw std::length_error("ks::thread_pool: negative worker count");
    workers.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        workers.push_back(std::make_unique<thread_wait>([this](thread& worker) { worker_loop(worker); }));
}

thread_pool<void>::~thread_pool()
{
    {
        // Set under the mutex so that no worker can miss the wake-up between its check and its wait.
        std::lock_guard<std::mutex> guard(mutex);
        stop = true;
    }
    wake.notify_all();
    while (!workers.empty())
        workers.pop_back();
}

void thread_pool<void>::enqueue(task work)
{
    std::lock_guard<std::mutex> guard(mutex);
    tasks.push_back(std::move(work));
    queued = tasks.size();
    wake.notify_one();
}

size_t thread_pool<void>::drop_queued()
{
    std::deque<task> dropped;
    {
        std::lock_guard<std::mutex> guard(mutex);
        dropped.swap(tasks);
        queued = 0;
    }
    // Destroyed outside the lock: a task's captures may do anything in their destructors.
    return dropped.size();
}

void thread_pool<void>::share(shared_work& work, int helpers, bool large)
{
    helpers = std::min(helpers, worker_count());
    if (helpers <= 0) {
        work.take_parts();
        return;
    }
    std::unique_lock<std::mutex> lock(mutex, std::defer_lock);
    lock_briefly(lock);
    work.wanted = helpers;
    work.next_offer = nullptr;
    shared_work** last = &first_offer;
    while (*last)
        last = &(*last)->next_offer;
    *last = &work;
    wanted.fetch_add(helpers, std::memory_order_relaxed);
    // Awake workers take the offer without a wake-up. Of the sleeping ones, large work wakes
    // all at once; small work wakes one only when none is awake, and the first that joins wakes
    // the rest: work done before that worker is up pays for one wake-up.
    const int awake = spinning.load(std::memory_order_relaxed);
    const bool wake_all = large && sleeping > 0 && awake < helpers;
    const bool wake_one = !large && sleeping > 0 && awake == 0;
    lock.unlock();
    if (wake_all)
        wake.notify_all();
    else if (wake_one)
        wake.notify_one();
    work.take_parts();
    auto helpers_done = [&work] { return work.inside.load() == 0; };
    lock_briefly(lock);
    if (work.wanted > 0)
        withdraw(work);
    // No worker joins from here on: wait for those inside, awake a while, then asleep.
    if (helpers_done())
        return;
    lock.unlock();
    if (spin_until(helpers_done, spin_time))
        return;
    lock_briefly(lock);
    // Counted before inside is read under the mutex: a helper that leaves after the read sees
    // the count and takes the mutex before it notifies.
    callers_waiting.fetch_add(1);
    helpers_left.wait(lock, helpers_done);
    callers_waiting.fetch_sub(1);
}

void thread_pool<void>::withdraw(shared_work& work)
{
    for (shared_work** p = &first_offer; *p; p = &(*p)->next_offer) {
        if (*p == &work) {
            *p = work.next_offer;
            break;
        }
    }
    wanted.fetch_sub(work.wanted, std::memory_order_relaxed);
    work.wanted = 0;
    work.next_offer = nullptr;
}

bool thread_pool<void>::stay_awake(bool& claimed)
{
    if (!start_spinning())
        return false;
    spinning.fetch_add(1, std::memory_order_relaxed);
    // Bounded: an idle application does not keep its workers busy. A helper's place is taken
    // here, so that only as many workers as are wanted go for the mutex.
    const bool more = spin_until([this, &claimed] {
        if (queued.load(std::memory_order_relaxed) != 0)
            return true;
        int places = wanted.load(std::memory_order_relaxed);
        while (places > 0) {
            if (wanted.compare_exchange_weak(places, places - 1, std::memory_order_relaxed)) {
                claimed = true;
                return true;
            }
        }
        return false;
    }, spin_time);
    spinning.fetch_sub(1, std::memory_order_relaxed);
    spinning_workers.fetch_sub(1, std::memory_order_relaxed);
    return more;
}

void thread_pool<void>::worker_loop(thread& worker)
{
    std::unique_lock<std::mutex> lock(mutex, std::defer_lock);
    lock_briefly(lock);
    // Whether there was something to do (or a wake-up for it) since the worker last slept:
    // it then stays awake a while before sleeping again.
    bool awake = false;
    // A place taken from wanted while awake, not yet used to join an offer.
    bool claimed = false;
    while (!worker.stop) {
        if (!lock.owns_lock()) {
            awake = stay_awake(claimed);
            lock_briefly(lock);
        }
        if (first_offer) {
            shared_work& work = *first_offer;
            awake = true;
            if (work.next.load(std::memory_order_relaxed) >= work.parts) {
                // Every part is taken: joining would only make the caller wait for this worker.
                withdraw(work);
                continue;
            }
            work.inside.fetch_add(1, std::memory_order_relaxed);
            const int more = --work.wanted;
            if (claimed)
                claimed = false;
            else
                wanted.fetch_sub(1, std::memory_order_relaxed);
            if (more == 0)
                withdraw(work);
            const bool wake_others = more > 0 && sleeping > 0 && spinning.load(std::memory_order_relaxed) < more;
            ++busy;
            lock.unlock();
            if (wake_others)
                wake.notify_all();
            work.take_parts();
            --busy;
            // The last touch of work: its caller may return as soon as inside reaches 0.
            if (work.inside.fetch_sub(1) == 1 && callers_waiting.load() > 0) {
                // The caller may be about to sleep: the mutex orders the notification after it.
                lock_briefly(lock);
                lock.unlock();
                helpers_left.notify_all();
            }
            continue;
        }
        if (claimed) {
            wanted.fetch_add(1, std::memory_order_relaxed);
            claimed = false;
        }
        if (!tasks.empty()) {
            awake = true;
            ++busy;
            task current = std::move(tasks.front());
            tasks.pop_front();
            queued = tasks.size();
            lock.unlock();
            try {
                current(worker);
            } catch (...) {
                report_task_failure(__PRETTY_FUNCTION__, std::current_exception());
            }
            current = nullptr;
            --busy;
            continue;
        }
        if (stop)
            break;
        if (awake) {
            lock.unlock();
            continue;
        }
        // Checked above under the same hold of the mutex that the wait releases: no wake-up is lost.
        ++sleeping;
        awake = wake.wait_for(lock, std::chrono::seconds(1)) == std::cv_status::no_timeout;
        --sleeping;
    }
    if (claimed)
        wanted.fetch_add(1, std::memory_order_relaxed);
}

} // namespace ks
