#pragma once
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

// Shared helpers of the benchmarks. Every benchmark reports its time as a ratio to a
// reference measured in the same process (these machines are shared and noisy), and big
// buffers are kept and reused because the first touch of fresh memory is slow.
namespace bench_support {

// Median wall-clock seconds of `runs` calls of fn.
template <class F>
double median_seconds(F&& fn, int runs = 5)
{
    std::vector<double> times;
    times.reserve(runs);
    for (int i = 0; i < runs; ++i) {
        auto start = std::chrono::steady_clock::now();
        fn();
        auto end = std::chrono::steady_clock::now();
        times.push_back(std::chrono::duration<double>(end - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// A zero-filled, already touched buffer of at least `bytes`, kept for the whole run per slot.
inline uint8_t* buffer(size_t bytes, int slot = 0)
{
    static std::map<int, std::vector<uint8_t>> buffers;
    auto& b = buffers[slot];
    if (b.size() < bytes)
        b.assign(bytes, 0);
    return b.data();
}

// Median seconds of a memcpy of `bytes` between two kept buffers.
inline double memcpy_seconds(size_t bytes)
{
    uint8_t* from = buffer(bytes, 1000);
    uint8_t* to = buffer(bytes, 1001);
    return median_seconds([&] {
        std::memcpy(to, from, bytes);
        benchmark::ClobberMemory();
    }, 7);
}

// Times the benchmark loop itself and reports milliseconds per iteration and the ratio
// to the reference seconds under `ratio_name`.
template <class F>
void run_with_ratio(benchmark::State& state, F&& fn, const char* ratio_name, double reference_seconds)
{
    double total = 0;
    int64_t n = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        fn();
        benchmark::ClobberMemory();
        auto end = std::chrono::steady_clock::now();
        total += std::chrono::duration<double>(end - start).count();
        ++n;
    }
    double per = n ? total / double(n) : 0;
    state.counters["ms"] = per * 1e3;
    state.counters[ratio_name] = reference_seconds > 0 ? per / reference_seconds : 0;
}

} // namespace bench_support
