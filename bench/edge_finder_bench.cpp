#include "bench_support.h"

#include "ks/edge_finder/find_edges.h"
#include "ks/edge_finder/stain_remover.h"
#include "ks/edge_finder/edge_transform.h"
#include "ks/foundation/scope_timer.h"
#include "ks/image/image_unified.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

// The edge finder on a 24 MP scan (6000 x 4000, 32-bit) as the automatic alignment runs it,
// cold and warm, the stain remover on its edge image and the angle estimate on the cleaned edge
// image; milliseconds, and the ratio to a memcpy of the image's bytes.
namespace {

constexpr int width = 6000;
constexpr int height = 4000;
constexpr size_t image_bytes = size_t(width) * height * 4;

using fi_image = ks::image_unified<ks::image_freeimage>;

// A bright picture leaning by 1.5 degrees inside a darker film border, with grain.
const fi_image& scan()
{
    static const fi_image image = [] {
        fi_image frame(width, height, false);
        const float s = std::sin(1.5f * 3.14159265f / 180.0f), c = std::cos(1.5f * 3.14159265f / 180.0f);
        std::minstd_rand random(3);
        for (int y = 0; y < height; ++y) {
            unsigned char* row = frame.impl.data_row(y);
            for (int x = 0; x < width; ++x) {
                const float dx = x - width / 2.0f, dy = y - height / 2.0f;
                const float u = c * dx - s * dy, v = s * dx + c * dy;
                const bool picture = std::abs(u) < 0.36f * width && std::abs(v) < 0.34f * height;
                const int base = picture ? 170 + int(60.0f * (u / width + 0.5f)) : 50;
                for (int k = 0; k < 3; ++k)
                    row[x * 4 + k] = (unsigned char)std::clamp(base + int(random() % 25) - 12, 0, 255);
                row[x * 4 + 3] = 255;
            }
        }
        return frame;
    }();
    return image;
}

// Auto-align's options, quiet.
ks::edge_finder_options align_options()
{
    ks::edge_finder_options o = ks::edge_finder::auto_align_options();
    o.print_timings = false;
    return o;
}

double memcpy_reference()
{
    static const double seconds = bench_support::memcpy_seconds(image_bytes);
    return seconds;
}

double lap_seconds(const ks::scope_timer& timer, size_t i)
{
    const auto from = i == 0 ? timer.start : timer.laps[i - 1].time;
    return std::chrono::duration<double>(timer.laps[i].time - from).count();
}

void report(benchmark::State& state, const ks::scope_timer& timer, double reference)
{
    double total = 0;
    for (size_t i = 0; i < timer.laps.size(); i += 2)
        total += lap_seconds(timer, i + 1);
    const double per = timer.laps.empty() ? 0 : total / double(timer.laps.size() / 2);
    state.counters["ms"] = per * 1e3;
    state.counters["x_memcpy"] = reference > 0 ? per / reference : 0;
}

// Cold: the first call after loading, with no working images kept from an earlier call;
// warm: the next call, on the kept ones. Medians of the iterations.
void find_edges_24mp(benchmark::State& state)
{
    const fi_image& image = scan();
    const double reference = memcpy_reference();
    // One cold and one warm call with the edge finder's own report, so the output shows every step's lap.
    ks::edge_finder_options verbose = align_options();
    verbose.print_timings = true;
    float angle = 0;
    ks::edge_finder::release_working_images();
    ks::edge_finder::find_edges(image, verbose, &angle);
    ks::edge_finder::find_edges(image, verbose, &angle);
    state.counters["angle"] = angle;

    std::vector<double> cold, warm;
    for (auto _ : state) {
        ks::edge_finder::release_working_images();
        auto start = std::chrono::steady_clock::now();
        ks::edge_finder::find_edges(image, align_options(), &angle);
        auto middle = std::chrono::steady_clock::now();
        ks::edge_finder::find_edges(image, align_options(), &angle);
        auto end = std::chrono::steady_clock::now();
        cold.push_back(std::chrono::duration<double>(middle - start).count());
        warm.push_back(std::chrono::duration<double>(end - middle).count());
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    state.counters["cold_ms"] = median(cold) * 1e3;
    state.counters["cold_x_memcpy"] = median(cold) / reference;
    state.counters["warm_ms"] = median(warm) * 1e3;
    state.counters["warm_x_memcpy"] = median(warm) / reference;
}
BENCHMARK(find_edges_24mp)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// The edge image the stain remover gets in the edge finder, before it ran.
const fi_image& edge_image()
{
    static const fi_image edges = [] {
        fi_image a(scan()), b(scan());
        const int r = ks::edge_finder::small_blur_radius(width, height);
        b.blur_box(2 * r, true, true);
        a.blur_box(r, true, true);
        return ks::transform_image(a, b, true);
    }();
    return edges;
}

// state.range(0): 1 = both searches in parallel, 0 = in sequence.
void stain_remover_24mp(benchmark::State& state)
{
    const bool parallel = state.range(0) == 1;
    const fi_image& pristine = edge_image();
    fi_image work(pristine);
    const double reference = memcpy_reference();
    const int radius = 50 * ks::edge_finder::small_blur_radius(width, height);
    ks::scope_timer timer("stain remover bench", false);
    for (auto _ : state) {
        for (int y = 0; y < height; ++y)
            std::memcpy(work.impl.data_row(y), pristine.impl.data_row(y), size_t(width) * 4);
        timer.lap("restore");
        ks::edge_finder::apply_stain_remover(work, radius, parallel, false, QString());
        timer.lap("apply_stain_remover", image_bytes);
    }
    report(state, timer, reference);
}
BENCHMARK(stain_remover_24mp)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The angle step alone: correct_rotation on the edge image as the edge finder measures it,
// after stain removal. It reads one row in 15 from both ends only.
void straightening_angle_24mp(benchmark::State& state)
{
    static const fi_image edges = [] {
        fi_image cleaned(edge_image());
        ks::edge_finder::apply_stain_remover(cleaned, 50 * ks::edge_finder::small_blur_radius(width, height), true, false, QString());
        return cleaned;
    }();
    const double reference = memcpy_reference();
    const QRect whole(QPoint(0, 0), QPoint(-1, -1));
    float angle = 0;
    ks::scope_timer timer("straightening angle bench", false);
    for (auto _ : state) {
        timer.lap("start");
        angle = edges.correct_rotation(whole);
        benchmark::DoNotOptimize(angle);
        timer.lap("correct_rotation", image_bytes);
    }
    state.counters["angle"] = angle;
    report(state, timer, reference);
}
BENCHMARK(straightening_angle_24mp)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

} // namespace
