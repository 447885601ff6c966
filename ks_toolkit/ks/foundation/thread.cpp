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
    {
        std::lock_guard<std::mutex> guard(mutex);
        work.wanted = helpers;
        work.inside = 0;
        work.next_offer = nullptr;
        shared_work** last = &first_offer;
        while (*last)
            last = &(*last)->next_offer;
        *last = &work;
    }
    // Large work wakes every worker at once. Otherwise one worker is woken here and the first
    // that joins wakes the others: work done before that worker is up pays for one wake-up.
    if (large)
        wake.notify_all();
    else
        wake.notify_one();
    work.take_parts();
    std::unique_lock<std::mutex> lock(mutex);
    if (work.wanted > 0)
        withdraw(work);
    // Notified under the mutex: the caller cannot leave (destroying work) before the helper let go.
    work.left.wait(lock, [&work] { return work.inside == 0; });
}

void thread_pool<void>::withdraw(shared_work& work)
{
    for (shared_work** p = &first_offer; *p; p = &(*p)->next_offer) {
        if (*p == &work) {
            *p = work.next_offer;
            break;
        }
    }
    work.wanted = 0;
    work.next_offer = nullptr;
}

void thread_pool<void>::worker_loop(thread& worker)
{
    while (!worker.stop) {
        std::unique_lock<std::mutex> lock(mutex);
        if (first_offer) {
            shared_work& work = *first_offer;
            if (work.next.load(std::memory_order_relaxed) >= work.parts) {
                // Every part is taken: joining would only make the caller wait for this worker.
                withdraw(work);
                continue;
            }
            ++work.inside;
            const bool more = --work.wanted > 0;
            if (!more)
                withdraw(work);
            ++busy;
            lock.unlock();
            if (more)
                wake.notify_all();
            work.take_parts();
            --busy;
            lock.lock();
            if (--work.inside == 0)
                work.left.notify_all();
            continue;
        }
        if (!tasks.empty()) {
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
            lock.lock();
        } else if (stop) {
            break;
        }
        wake.wait_for(lock, std::chrono::seconds(1), [this] { return first_offer || !tasks.empty() || stop; });
    }
}

} // namespace ks
