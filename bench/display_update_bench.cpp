#include "bench_support.h"
#include "process_cpu.h"

#include "development/development_pipeline.h"
#include "development/working_image_pass.h"

#include <FreeImage.h>

#include <chrono>
#include <iostream>
#include <random>

// A whole display update (rotation cached: reduced copies, histograms, points, development,
// output histogram) in milliseconds beside the memcpy floor of the display image.
namespace {

struct quiet_output {
    quiet_output() { std::cout.setstate(std::ios::failbit); }
    ~quiet_output() { std::cout.clear(); }
};

// A 1600 x 1000 view showing the whole of a 6000 x 4000 image, after the rotation is cached.
void display_update_1600x1000_of_24mp(benchmark::State& state)
{
    static development_pipeline pipeline;
    static development_pipeline::loaded_image loaded;
    static development_pipeline::working_image display;
    if (loaded.width() != 6000) {
        std::mt19937 random(3);
        loaded = development_pipeline::loaded_image(6000, 4000, false);
        for (int y = 0; y < 4000; ++y) {
            uint32_t* row = reinterpret_cast<uint32_t*>(loaded.impl.data_row(y));
            for (int x = 0; x < 6000; ++x)
                row[x] = random() | 0xFF000000u;
        }
        pipeline.tint = {30.0f, 0.4f, 0.6f};
        quiet_output quiet;
        pipeline.update_image(loaded, {1600, 1000, QPointF(0, 0), QPointF(6000, 4000), 0.25}, display);
    }
    const development_pipeline::view_geometry view{1600, 1000, QPointF(0, 0), QPointF(6000, 4000), 0.25};
    const double floor = bench_support::memcpy_seconds(size_t(3200) * 2000 * 4);
    // A drag: every update follows a move of the gamma fader.
    int moves = 0;
    auto update = [&] {
        pipeline.slider_gamma.set_value(++moves % 2 ? 12.0f : 13.0f);
        pipeline.update_image(loaded, view, display);
    };
    {
        quiet_output quiet;
        // The first updates after the image arrived run slower here (the memory settling in);
        // they are reported apart, the timed ones as the drag goes on.
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < 10; ++i)
            update();
        state.counters["first_10_ms"] = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / 10;
        bench_support::report_process_cpu(state, [&] { bench_support::run_with_ratio(state, update, "x_memcpy", floor); });
    }
    state.counters["memcpy_floor_ms"] = floor * 1e3;
}

} // namespace

BENCHMARK(display_update_1600x1000_of_24mp)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

// The working image rebuilt from a 6000 x 4000 loaded image (an angle or crop change): the one
// banded pass against the chain it replaces (turn, convert, cut), each beside memcpy of the
// 96 MB result. state.range(0): 1 = 64-bit source, 0 = 32-bit; state.range(1): angle in
// tenths of a degree.
namespace {

const development_pipeline::loaded_image& loaded_24mp(bool wide)
{
    static development_pipeline::loaded_image images[2];
    development_pipeline::loaded_image& image = images[wide ? 1 : 0];
    if (image.width() != 6000) {
        std::mt19937 random(9);
        if (wide) {
            image.impl.bitmap = FreeImage_AllocateT(FIT_RGBA16, 6000, 4000);
            for (int y = 0; y < 4000; ++y) {
                auto* row = reinterpret_cast<uint16_t*>(image.impl.data_row(y));
                for (int x = 0; x < 6000 * 4; ++x)
                    row[x] = uint16_t(random());
            }
        } else {
            image = development_pipeline::loaded_image(6000, 4000, false);
            for (int y = 0; y < 4000; ++y) {
                auto* row = reinterpret_cast<uint32_t*>(image.impl.data_row(y));
                for (int x = 0; x < 6000; ++x)
                    row[x] = random() | 0xFF000000u;
            }
        }
    }
    return image;
}

void working_image_rebuild_24mp(benchmark::State& state)
{
    const bool wide = state.range(0) == 1;
    const float angle = float(state.range(1)) / 10.0f;
    const auto& loaded = loaded_24mp(wide);
    const QRect whole(0, 0, 6000, 4000);
    static development_pipeline::working_image target;
    rotate_crop_reduce(loaded, angle, whole, target);
    const double floor = bench_support::memcpy_seconds(size_t(6000) * 4000 * 4);
    const double old_seconds = bench_support::median_seconds([&] {
        development_pipeline::working_image turned = wide ? loaded.to_crossbreed().rotated(angle, true)
                                                          : loaded.rotated(angle, true).to_crossbreed();
        development_pipeline::working_image cut = crop_copy(turned, 0, 0, 6000, 4000, ks::pixel_argb(0xFF000000u));
        benchmark::DoNotOptimize(cut.impl.constBits());
    }, 3);
    {
        quiet_output quiet;
        bench_support::report_process_cpu(state, [&] {
            bench_support::run_with_ratio(state, [&] { rotate_crop_reduce(loaded, angle, whole, target); }, "x_memcpy", floor);
        });
    }
    state.counters["x_old_chain"] = state.counters["ms"] / 1e3 / old_seconds;
    state.counters["old_chain_ms"] = old_seconds * 1e3;
}

} // namespace

BENCHMARK(working_image_rebuild_24mp)->ArgsProduct({{0, 1}, {0, 37}})->ArgNames({"wide", "tenths"})->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
