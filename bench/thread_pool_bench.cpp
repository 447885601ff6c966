/*
 * Times a thread pool's round trip for empty tasks against creating and joining one std::thread:
 * one task on a one-thread pool, and one task per hardware thread on a pool of that size. Each
 * iteration resets an atomic counter, enqueues the tasks, and yields until they have all counted
 * up. The time therefore covers enqueueing, waking a worker and completion.
 */
#include "bench_support.h"

#include "ks/foundation/core_count.h"
#include "ks/foundation/thread.h"

#include <atomic>
#include <thread>

// Pool latency, as a ratio to creating and joining one std::thread with an empty body (what
// the pool saves its users on every band run).
namespace {

double thread_create_join_seconds()
{
    // 100 create-join pairs per sample, divided by 100; cached so both benchmarks share it.
    static double seconds = bench_support::median_seconds([] {
        for (int i = 0; i < 100; ++i)
            std::thread([] {}).join();
    }, 7) / 100;
    return seconds;
}

void wait_for(const std::atomic<int>& done, int target)
{
    // The acquire load pairs with the tasks' release increment.
    while (done.load(std::memory_order_acquire) != target)
        std::this_thread::yield();
}

void empty_task_round_trip(benchmark::State& state)
{
    double reference = thread_create_join_seconds();
    ks::thread_pool<void> pool(1);
    std::atomic<int> done{0};
    bench_support::run_with_ratio(state, [&] {
        // The reset is safe: the previous wait returned only after every earlier task had counted.
        done = 0;
        pool.enqueue([&](ks::thread&) { done.fetch_add(1, std::memory_order_release); });
        wait_for(done, 1);
    }, "x_thread_create_join", reference);
}
BENCHMARK(empty_task_round_trip)->UseRealTime();

void n_empty_tasks_on_pool_of_n(benchmark::State& state)
{
    double reference = thread_create_join_seconds();
    int n = ks::hardware_thread_count();
    ks::thread_pool<void> pool(n);
    std::atomic<int> done{0};
    bench_support::run_with_ratio(state, [&] {
        done = 0;
        for (int i = 0; i < n; ++i)
            pool.enqueue([&](ks::thread&) { done.fetch_add(1, std::memory_order_release); });
        wait_for(done, n);
    }, "x_thread_create_join", reference);
    state.counters["tasks"] = n;
}
BENCHMARK(n_empty_tasks_on_pool_of_n)->UseRealTime();

} // namespace
