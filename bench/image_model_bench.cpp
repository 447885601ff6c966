// Image model: band-runner overhead, fill and average_color against memset and memcpy of the
// same bytes, and to_crossbreed of a 64-bit image against Qt's own conversion.
#include "bench_support.h"

#include "ks/foundation/core_count.h"
#include "ks/foundation/global_storage.h"
#include "ks/image/image_threaded_process.h"

#include <cstring>
#include <string>

namespace {

constexpr int big_width = 6000;
constexpr int big_height = 4000;
// 6000 × 4000 × 4 = 96,000,000 bytes, the size of the memset and memcpy references.
constexpr size_t big_bytes = size_t(big_width) * big_height * 4;

using cb_image = ks::image_unified<ks::image_crossbreed>;

// Built on the first call and shared by fill and average_color, so neither benchmark times the
// allocation.
cb_image& big_crossbreed()
{
    static cb_image img(big_width, big_height, true);
    return img;
}

// Cost of one call of the band runner on a 64 x 64 image, against the same rows done in place,
// on one thread and on all (state.range(0): 1 = all threads).
void band_runner_call_64x64(benchmark::State& state)
{
    static cb_image img(64, 64, true);
    // The same toggle of the "custom_core_count" key as elsewhere: removing it means all threads,
    // and 1 means one thread.
    if (state.range(0) == 1)
        ks::global_storage<std::string, int>::remove("custom_core_count");
    else
        ks::global_storage<std::string, int>::set("custom_core_count", 1);
    // Writes 0x7f into every byte of each band row: 64 pixels × 4 = 256 bytes per row.
    auto work = [](cb_image& i, const QRect& band) {
        for (int y = band.top(); y <= band.bottom(); ++y)
            std::memset(i.impl.data_row(y), 0x7f, 64 * 4);
    };
    // One call is too short to time on its own, so 1000 in-place passes over the full 64 x 64
    // rectangle are timed and the median is divided by 1000.
    const double direct = bench_support::median_seconds([&] {
        for (int r = 0; r < 1000; ++r)
            work(img, QRect(0, 0, 64, 64));
    }) / 1000;
    bench_support::run_with_ratio(state, [&] {
        // The same work through the band runner, so x_direct is the runner's cost per call
        // relative to doing the rows directly.
        ks::image_threaded_process<ks::image_crossbreed, 0>(img, QRect(0, 0, 64, 64), work, false);
    }, "x_direct", direct);
    // The "ms" counter shown in microseconds, which suits a call this short.
    state.counters["us"] = state.counters["ms"] * 1e3;
    state.counters["threads"] = ks::custom_core_count();
    // Leaves all threads set for the benchmarks that follow.
    ks::global_storage<std::string, int>::remove("custom_core_count");
}
BENCHMARK(band_runner_call_64x64)->Arg(0)->Arg(1)->ArgName("all_threads")->Unit(benchmark::kMicrosecond)->UseRealTime();

void fill_6000x4000(benchmark::State& state)
{
    cb_image& img = big_crossbreed();
    uint8_t* buffer = bench_support::buffer(big_bytes);
    // ClobberMemory keeps the memset from being dropped as a dead store.
    const double reference = bench_support::median_seconds([&] {
        std::memset(buffer, 0x40, big_bytes);
        benchmark::ClobberMemory();
    });
    // Opaque grey with 0x40 in each colour channel, close to the reference's 0x40 bytes.
    bench_support::run_with_ratio(state, [&] { img.fill(0xff404040u); }, "x_memset", reference);
}
BENCHMARK(fill_6000x4000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

void average_color_6000x4000(benchmark::State& state)
{
    const cb_image& img = big_crossbreed();
    // Measured on every call, not cached.
    const double reference = bench_support::memcpy_seconds(big_bytes);
    // The result is kept outside the loop and passed to DoNotOptimize, so the reduction cannot be
    // skipped.
    ks::pixel_argb sink;
    bench_support::run_with_ratio(state, [&] {
        sink = img.average_color();
        benchmark::DoNotOptimize(sink);
    }, "x_memcpy", reference);
}
BENCHMARK(average_color_6000x4000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

void to_crossbreed_64bit_6000x4000(benchmark::State& state)
{
    // A 16-bit RGBA FreeImage bitmap built once; the values i * 7 + y wrap within uint16.
    static ks::image_freeimage wide = [] {
        ks::image_freeimage img;
        img.bitmap = FreeImage_AllocateT(FIT_RGBA16, big_width, big_height);
        for (int y = 0; y < big_height; ++y) {
            auto* p = reinterpret_cast<uint16_t*>(img.data_row(y));
            for (int i = 0; i < big_width * 4; ++i)
                p[i] = uint16_t(i * 7 + y);
        }
        return img;
    }();
    // The same pixels as Qt's 64-bit format, converted by Qt.
    static QImage qt_wide = [] {
        QImage q(big_width, big_height, QImage::Format_RGBA64);
        for (int y = 0; y < big_height; ++y)
            std::memcpy(q.scanLine(y), wide.data_row(y), size_t(big_width) * 8);
        return q;
    }();
    const double reference = bench_support::median_seconds([&] {
        QImage converted = qt_wide.convertToFormat(QImage::Format_ARGB32);
        benchmark::DoNotOptimize(converted.constBits());
    }, 3);
    bench_support::run_with_ratio(state, [&] {
        // The conversion under test, against Qt's convertToFormat to ARGB32.
        auto shown = wide.to_crossbreed();
        benchmark::DoNotOptimize(shown.impl.constBits());
    }, "x_qt_convert", reference);
}
BENCHMARK(to_crossbreed_64bit_6000x4000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
