#pragma once
#include <benchmark/benchmark.h>

#include <ctime>

// Processor time of the whole process (every thread), for benchmarks run on a shared machine:
// the wall-clock time there depends on what else runs, the work done much less.
namespace bench_support {

inline double process_cpu_seconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Runs body (which runs the benchmark loop) and reports the processor time of all threads per
// iteration as "cpu_ms_all_threads".
template <class F>
void report_process_cpu(benchmark::State& state, F&& body)
{
    const double before = process_cpu_seconds();
    body();
    const double per = state.iterations() ? (process_cpu_seconds() - before) / double(state.iterations()) : 0;
    state.counters["cpu_ms_all_threads"] = per * 1e3;
}

} // namespace bench_support
