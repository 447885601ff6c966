#include "bench_support.h"

#include "ks/foundation/log_capture.h"

#include <chrono>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// Captured output: four threads write 100 000 lines in all through the log's capture (terminal
// to /dev/null), as a ratio to the same lines written into one std::ostringstream under one
// mutex, the least any thread-safe copy of the text costs.
namespace {

const int writers = 4;
const int lines_per_writer = 25000;

const std::vector<std::string>& lines()
{
    static std::vector<std::string> all = [] {
        std::vector<std::string> made;
        for (int i = 0; i < lines_per_writer; ++i)
            made.push_back("12:00:00.000 Debug: ks::image_load: loading line " + std::to_string(i) + "\n");
        return made;
    }();
    return all;
}

template <class Write>
void write_from_threads(Write write)
{
    std::vector<std::thread> threads;
    for (int t = 0; t < writers; ++t)
        threads.emplace_back([&] {
            for (const std::string& line : lines())
                write(line);
        });
    for (auto& thread : threads)
        thread.join();
}

double seconds_of(const std::function<void()>& fn)
{
    const auto begin = std::chrono::steady_clock::now();
    fn();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
}

// The reference runs beside every captured run, so the ratio holds while the shared machine's
// load drifts.
void captured_lines_from_four_threads(benchmark::State& state)
{
    std::ofstream terminal("/dev/null");
    std::ostream stream(terminal.rdbuf());
    ks::log_capture_sink sink;
    ks::copy_streambuf capture(stream, sink);
    double captured = 0, reference = 0;
    int64_t runs = 0;
    for (auto _ : state) {
        captured += seconds_of([&] {
            write_from_threads([&](const std::string& line) { stream << line; });
        });
        // As the window's transfer leaves it: an empty string without capacity.
        std::string().swap(sink.pending);
        state.PauseTiming();
        reference += seconds_of([] {
            std::ostringstream out;
            std::mutex mutex;
            write_from_threads([&](const std::string& line) {
                std::lock_guard<std::mutex> guard(mutex);
                out << line;
            });
            benchmark::DoNotOptimize(out.tellp());
        });
        state.ResumeTiming();
        ++runs;
    }
    state.counters["ms"] = runs ? captured / double(runs) * 1e3 : 0;
    state.counters["x_ostringstream_under_mutex"] = reference > 0 ? captured / reference : 0;
    state.counters["lines"] = writers * lines_per_writer;
}
BENCHMARK(captured_lines_from_four_threads)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
