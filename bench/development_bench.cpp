#include "bench_support.h"

#include "development/development_kernel.h"
#include "development/development_pipeline.h"

#include "ks/foundation/core_count.h"
#include "ks/foundation/global_storage.h"

#include <iostream>
#include <random>

// The development on the two roads a fader drag and a save take, as ratios to a memcpy of
// the same bytes.
namespace {

using registry = ks::global_storage<std::string, int>;

struct quiet_output {
    quiet_output() { std::cout.setstate(std::ios::failbit); }
    ~quiet_output() { std::cout.clear(); }
};

struct thread_count {
    explicit thread_count(int n) { registry::set("custom_core_count", n); }
    ~thread_count() { registry::remove("custom_core_count"); }
};

void fill_random(uint32_t* pixels, size_t count)
{
    std::mt19937 random(7);
    for (size_t i = 0; i < count; ++i)
        pixels[i] = random() | 0xFF000000u;
}

// A pipeline in a typical state: measured tables, points off the ends, a tint and a gamma.
development_pipeline& pipeline_with_image(int width, int height)
{
    static development_pipeline pipeline;
    if (pipeline.image_rotated_cropped.width() != width || pipeline.image_rotated_cropped.height() != height) {
        pipeline.image_rotated_cropped = ks::image_unified<ks::image_crossbreed>(width, height, false);
        pipeline.image_rotated_cropped.impl.detach_pixels();
        fill_random(reinterpret_cast<uint32_t*>(pipeline.image_rotated_cropped.impl.bits()), size_t(width) * size_t(height));
        quiet_output quiet;
        pipeline.slider_gamma.set_value(13.0f);
        pipeline.tint = {30.0f, 0.4f, 0.6f};
        pipeline.calculate_input_histogram();
    }
    return pipeline;
}

// state.range(0): 0 = all threads, 1 = one thread, 2 = one thread with eight lanes at most.
void develop_road(benchmark::State& state, int out_width, int out_height, int source_width, int source_height, float z)
{
    thread_count threads(int(state.range(0)) == 0 ? ks::hardware_thread_count() : 1);
    struct lanes_guard {
        explicit lanes_guard(bool eight)
        {
            if (eight)
                development_kernel::set_widest_vector_path(development_kernel::vector_path::avx2);
        }
        ~lanes_guard() { development_kernel::set_widest_vector_path(development_kernel::vector_path::avx512); }
    } lanes(state.range(0) == 2);
    development_pipeline& pipeline = pipeline_with_image(source_width, source_height);
    static ks::image_unified<ks::image_crossbreed> target;
    if (target.width() != out_width || target.height() != out_height)
        target = ks::image_unified<ks::image_crossbreed>(out_width, out_height, false);
    pipeline.image_calc_offset = {};
    pipeline.image_calc_z = z;
    pipeline.image_calc_visible_image_rect = QRect(0, 0, source_width, source_height);
    const size_t bytes = size_t(out_width) * size_t(out_height) * 4u;
    const double reference = bench_support::memcpy_seconds(bytes);
    pipeline.develop_image(target, true, true); // first touch of the target's pages
    bench_support::run_with_ratio(state, [&] { pipeline.develop_image(target, true, true); }, "x_memcpy", reference);
    const char* paths[] = {"plain", "avx2", "avx512"};
    state.SetLabel(std::string(state.range(0) == 0 ? "all threads, " : "1 thread, ")
                   + paths[int(development_kernel::active_vector_path())]);
}

void calculate_image_save_6000x4000(benchmark::State& state)
{
    develop_road(state, 6000, 4000, 6000, 4000, 1.0f);
}

void calculate_image_display_3200x2000(benchmark::State& state)
{
    develop_road(state, 3200, 2000, 6000, 4000, 6000.0f / 3200.0f);
}

} // namespace

// All threads first: the band runner sizes its kept pool at its first use.
BENCHMARK(calculate_image_save_6000x4000)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(calculate_image_display_3200x2000)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
