/*
 * Times rotation and scaling of one 6000 x 4000 test image, built once by source(), and reports
 * each time as a ratio to a memcpy of the same bytes or to Qt's own transform on the same pixels.
 * The rotation benchmarks pick the kernel with force_kernel_for_tests and the thread count with
 * set_threads. At their end they put back automatic kernel choice and all threads, and the scaling
 * benchmarks that run after them rely on that. The memcpy reference is measured once and shared,
 * so every ratio in a run has the same denominator.
 */
#include "bench_support.h"
#include "process_cpu.h"

#include "ks/foundation/core_count.h"
#include "ks/foundation/global_storage.h"
#include "ks/foundation/simd_availability.h"
#include "ks/geometry/rotate_kernels.h"
#include "ks/image/image_threaded_process.h"
#include "ks/image/image_unified.h"

#include <QImage>
#include <QTransform>

#include <cmath>
#include <cstring>
#include <random>
#include <string>

// Geometry on a 6000 x 4000 RGBA8 image, each as a ratio to memcpy of the same bytes or to
// Qt's own function on the same pixels.
namespace {

constexpr int width = 6000;
constexpr int height = 4000;
// Four bytes per pixel: 6000 × 4000 × 4 = 96,000,000 bytes, the size of every memcpy reference
// here.
constexpr size_t image_bytes = size_t(width) * height * 4;

const ks::image_unified<ks::image_crossbreed>& source()
{
    // The image is built on the first call only and then shared by every benchmark, so its
    // generation cost falls outside all timings.
    static const ks::image_unified<ks::image_crossbreed> image = [] {
        QImage q(width, height, QImage::Format_ARGB32);
        // Fixed seed, so the pixels are the same from run to run.
        std::mt19937 random(5);
        for (int y = 0; y < height; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(q.scanLine(y));
            // Opaque alpha; the low 24 bits are a gradient of x * 7 + y, with the low four bits of
            // each channel flipped by random bits (mask 0x0f0f0f).
            for (int x = 0; x < width; ++x)
                row[x] = 0xff000000u | ((uint32_t(x * 7 + y) & 0xffffff) ^ (random() & 0x0f0f0f));
        }
        // The band runner's pool gets its size on its first call: make that call with all threads.
        ks::global_storage<std::string, int>::remove("custom_core_count");
        (void)ks::image_unified<ks::image_crossbreed>(QImage(16, 16, QImage::Format_ARGB32)).rotated(1.0f, true);
        return ks::image_unified<ks::image_crossbreed>(q);
    }();
    return image;
}

double memcpy_reference()
{
    // Measured on the first call and cached, so every benchmark divides by the same memcpy time.
    static const double seconds = bench_support::memcpy_seconds(image_bytes);
    return seconds;
}

// Removing the "custom_core_count" key is what this file uses for "all threads"; setting it to 1
// limits the band runner to one thread.
void set_threads(bool all)
{
    if (all)
        ks::global_storage<std::string, int>::remove("custom_core_count");
    else
        ks::global_storage<std::string, int>::set("custom_core_count", 1);
}

// state.range(0): 1 = AVX2 path, 0 = SSE4.1 path; state.range(1): 1 = all threads, 0 = one.
void rotation_bilinear(benchmark::State& state)
{
    const bool avx2 = state.range(0) == 1;
    // Only the AVX2 variants are skipped on such a processor; the SSE4.1 ones still run.
    if (avx2 && !simd_availability::instance().avx2) {
        state.SkipWithError("no AVX2 on this processor");
        return;
    }
    const QImage& q = source().impl;
    // Static, so Qt's smooth 3.7° rotation is timed once (median of 3) on the first of the four
    // argument sets and shared by all of them.
    static const double qt_seconds = bench_support::median_seconds([&] {
        QImage turned = q.transformed(QTransform().rotate(3.7), Qt::SmoothTransformation);
        benchmark::DoNotOptimize(turned.constBits());
    }, 3);
    // Forced before timing, so the automatic choice cannot override the variant under test; undone
    // after timing.
    ks::rotation::force_kernel_for_tests(avx2 ? ks::rotation::kernel_choice::avx2 : ks::rotation::kernel_choice::sse41);
    set_threads(state.range(1) == 1);
    const double copy_seconds = memcpy_reference();
    bench_support::run_with_ratio(state, [&] {
        auto turned = source().rotated(3.7f, true);
        benchmark::DoNotOptimize(turned.impl.constBits());
    }, "x_memcpy", copy_seconds);
    // The per-iteration "ms" counter in seconds divided by Qt's time; e.g. 50 ms against Qt's 0.2
    // s gives 0.25. A zero Qt time gives 0 instead of dividing by zero.
    state.counters["x_qt_smooth"] = qt_seconds > 0 ? state.counters["ms"] / 1e3 / qt_seconds : 0;
    ks::rotation::force_kernel_for_tests(ks::rotation::kernel_choice::automatic);
    set_threads(true);
}
// ArgsProduct gives four runs: (0,0), (0,1), (1,0), (1,1).
BENCHMARK(rotation_bilinear)->ArgsProduct({{0, 1}, {0, 1}})->ArgNames({"avx2", "all_threads"})->Iterations(3)->Unit(benchmark::kMillisecond);

// The kernel alone into a kept, already touched target (what a cached working image costs),
// as a ratio to memcpy of the same bytes on one thread and on the same threads in bands.
// state.range(0): 1 = all threads, 0 = one.
void rotation_bilinear_into_kept_target(benchmark::State& state)
{
    const ks::image_unified<ks::image_crossbreed>& from = source();
    // One target buffer reused by all iterations, so only the kernel's work is timed, not
    // allocation or first touch.
    uint8_t* target = bench_support::buffer(image_bytes, 7);
    ks::rotation::kernel_arguments arguments;
    arguments.source = from.impl.constBits();
    arguments.source_stride = from.impl.bytesPerLine();
    arguments.width = width;
    arguments.height = height;
    arguments.channels = 4;
    arguments.target = target;
    // The target is packed tightly at 24,000 bytes per row; the source stride comes from the
    // QImage.
    arguments.target_stride = int64_t(width) * 4;
    // 3.7 degrees, the angle rotation_bilinear uses, converted to radians: about 0.0646.
    const float radians = float(double(3.7f / 180.0f) * 3.141592653589793);
    arguments.sine = std::sin(radians);
    arguments.cosine = std::cos(radians);
    set_threads(state.range(0) == 1);
    const double copy_seconds = memcpy_reference();
    uint8_t* copy_from = bench_support::buffer(image_bytes, 1000);
    uint8_t* copy_to = bench_support::buffer(image_bytes, 1001);
    // A memcpy split into the bands the runner makes under the current thread setting, as a
    // same-threads reference (median of 7).
    const double banded_copy_seconds = bench_support::median_seconds([&] {
        ks::image_threaded_process<ks::image_crossbreed, 0>(QRect(0, 0, width, height), [&](const QRect& band) {
            // Band rows run from top to bottom inclusive, hence bottom() + 1; a band of rows
            // 0..999 copies bytes 0 to 24,000,000.
            const size_t begin = size_t(band.top()) * width * 4, end = size_t(band.bottom() + 1) * width * 4;
            std::memcpy(copy_to + begin, copy_from + begin, end - begin);
        }, false);
        benchmark::ClobberMemory();
    }, 7);
    // The timed loop runs inside report_process_cpu, which adds "cpu_ms_all_threads", the
    // processor time of every thread per iteration.
    bench_support::report_process_cpu(state, [&] {
        bench_support::run_with_ratio(state, [&] { ks::rotation::rotate_all_rows(arguments); }, "x_memcpy", copy_seconds);
    });
    // All threads' processor time against one memcpy: the work, whatever else the machine runs.
    state.counters["x_memcpy_cpu"] = state.counters["cpu_ms_all_threads"] / 1e3 / copy_seconds;
    // Wall time against the banded memcpy on the same number of threads.
    state.counters["x_memcpy_same_threads"] = state.counters["ms"] / 1e3 / banded_copy_seconds;
    state.counters["memcpy_ms"] = copy_seconds * 1e3;
    state.counters["memcpy_same_threads_ms"] = banded_copy_seconds * 1e3;
    // Reports the thread count actually in effect for this run.
    state.counters["threads"] = ks::custom_core_count();
    // Put back all threads for the benchmarks that follow.
    set_threads(true);
}
// UseRealTime, because the work is spread over threads and process CPU time would add up across
// them.
BENCHMARK(rotation_bilinear_into_kept_target)->Arg(0)->Arg(1)->ArgName("all_threads")->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();

void fast_thumbnail(benchmark::State& state)
{
    const QImage& q = source().impl;
    const double qt_seconds = bench_support::median_seconds([&] {
        // 224 x 149 keeps the source's 3:2 shape: 224 / 1.5 ≈ 149.3.
        QImage small = q.scaled(224, 149, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        benchmark::DoNotOptimize(small.constBits());
    }, 7);
    bench_support::run_with_ratio(state, [&] {
        auto small = source().scaled_fast(224, 149);
        benchmark::DoNotOptimize(small.impl.constBits());
    }, "x_qt_fast", qt_seconds);
}
BENCHMARK(fast_thumbnail)->Iterations(20)->Unit(benchmark::kMillisecond);

void bilinear_half(benchmark::State& state)
{
    const QImage& q = source().impl;
    const double qt_seconds = bench_support::median_seconds([&] {
        // Half size, 3000 x 2000.
        QImage half = q.scaled(width / 2, height / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        benchmark::DoNotOptimize(half.constBits());
    }, 3);
    bench_support::run_with_ratio(state, [&] {
        auto half = source().scaled_bilinear(width / 2, height / 2);
        benchmark::DoNotOptimize(half.impl.constBits());
    }, "x_qt_smooth", qt_seconds);
}
BENCHMARK(bilinear_half)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
