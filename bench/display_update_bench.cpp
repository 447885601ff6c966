#include "bench_support.h"

#include "development/development_pipeline.h"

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
    {
        quiet_output quiet;
        bench_support::run_with_ratio(state, [&] { pipeline.update_image(loaded, view, display); }, "x_memcpy", floor);
    }
    state.counters["memcpy_floor_ms"] = floor * 1e3;
}

} // namespace

BENCHMARK(display_update_1600x1000_of_24mp)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
