// Filters on a 6000 × 4000 image, as ratios to a memcpy of the same bytes: the box blur at
// growing radii (its time must not grow with the radius) on both kernel families, with one
// band and with all hardware threads; the transparent-neighbourhood blur and the shrinking.
#include "bench_support.h"

#include "ks/filters/kernel_choice.h"
#include "ks/foundation/core_count.h"
#include "ks/foundation/global_storage.h"
#include "ks/image/image_unified.h"

#include <cstring>
#include <string>

namespace {

constexpr int width = 6000;
constexpr int height = 4000;

using plain1 = ks::image_unified<ks::image_simple<1, unsigned char>>;
using plain4 = ks::image_unified<ks::image_simple<4, unsigned char>>;

// Images made once and reused by every benchmark; contents: a gradient with transparent holes.
plain1& image1()
{
    static plain1 img = [] {
        plain1 i(width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                i.impl.data()[int64_t(y) * width + x] = uint8_t(((x / 97 + y / 89) % 5 == 0) ? 0 : (x + y) & 0xFF);
        return i;
    }();
    return img;
}

plain4& image4()
{
    static plain4 img = [] {
        plain4 i(width, height, false);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                unsigned char* p = i.impl.data() + (int64_t(y) * width + x) * 4;
                p[0] = uint8_t(x);
                p[1] = uint8_t(y);
                p[2] = uint8_t(x + y);
                p[3] = uint8_t(((x / 97 + y / 89) % 5 == 0) ? 0 : 255);
            }
        return i;
    }();
    return img;
}

// Kernel family and band count for one benchmark; put back afterwards. The band runner keeps
// the pool size of its first call, so the first setting runs one call with every thread.
class setting {
public:
    setting(bool avx2, bool all_threads)
    {
        static bool pools_started = [] {
            ks::global_storage<std::string, int>::set("custom_core_count", ks::hardware_thread_count());
            plain1 one(64, 64);
            std::memset(one.impl.data(), 1, 64 * 64);
            one.blur_box(1, true, true);
            plain4 four(64, 64, true);
            four.blur_box(1, true, true);
            image1();
            image4();
            return true;
        }();
        (void)pools_started;
        ks::force_filter_kernels(avx2 ? ks::filter_kernels::avx2 : ks::filter_kernels::sse2);
        ks::global_storage<std::string, int>::set("custom_core_count", all_threads ? ks::hardware_thread_count() : 1);
    }
    ~setting()
    {
        ks::force_filter_kernels(ks::filter_kernels::automatic);
        ks::global_storage<std::string, int>::remove("custom_core_count");
    }
};

bool skip_without_avx2(benchmark::State& state, bool avx2)
{
    if (avx2 && !__builtin_cpu_supports("avx2")) {
        state.SkipWithError("no AVX2 on this processor");
        return true;
    }
    return false;
}

// Arguments: bytes per pixel, radius, AVX2 (0/1), all threads (0/1).
void box_blur(benchmark::State& state)
{
    int bpp = int(state.range(0));
    int radius = int(state.range(1));
    bool avx2 = state.range(2) != 0;
    if (skip_without_avx2(state, avx2))
        return;
    setting s(avx2, state.range(3) != 0);
    size_t bytes = size_t(width) * height * bpp;
    double reference = bench_support::memcpy_seconds(bytes);
    if (bpp == 4)
        bench_support::run_with_ratio(state, [&] { image4().blur_box(radius, true, true); }, "x_memcpy", reference);
    else
        bench_support::run_with_ratio(state, [&] { image1().blur_box(radius, true, true); }, "x_memcpy", reference);
}
BENCHMARK(box_blur)
    ->ArgNames({"bpp", "r", "avx2", "all_threads"})
    ->ArgsProduct({{4, 1}, {2, 8, 32, 128}, {0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(0.3);

// Arguments: bytes per pixel, radius, AVX2, all threads. Each call turns some pixels
// transparent for good, which changes nothing in the work per pixel.
void transparent_blur(benchmark::State& state)
{
    int bpp = int(state.range(0));
    int radius = int(state.range(1));
    bool avx2 = state.range(2) != 0;
    if (skip_without_avx2(state, avx2))
        return;
    setting s(avx2, state.range(3) != 0);
    double reference = bench_support::memcpy_seconds(size_t(width) * height * bpp);
    if (bpp == 4)
        bench_support::run_with_ratio(state, [&] { image4().blur_transparent_adjacent(radius); }, "x_memcpy", reference);
    else
        bench_support::run_with_ratio(state, [&] { image1().blur_transparent_adjacent(radius); }, "x_memcpy", reference);
}
BENCHMARK(transparent_blur)
    ->ArgNames({"bpp", "r", "avx2", "all_threads"})
    ->ArgsProduct({{4, 1}, {8}, {0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(0.3);

// Arguments: radius, AVX2, all threads. One-byte images, the form the member accepts.
void shrink(benchmark::State& state)
{
    int radius = int(state.range(0));
    bool avx2 = state.range(1) != 0;
    if (skip_without_avx2(state, avx2))
        return;
    setting s(avx2, state.range(2) != 0);
    double reference = bench_support::memcpy_seconds(size_t(width) * height);
    // A copy per call: shrinking again what is already shrunk would do the same work, but
    // the image would soon be all zeros; the copy's time is measured too, as a memcpy.
    plain1 work = image1();
    bench_support::run_with_ratio(state, [&] {
        std::memcpy(work.impl.data(), image1().impl.data(), size_t(width) * height);
        work.shrink_from_transparent(radius);
    }, "x_memcpy", reference);
}
BENCHMARK(shrink)
    ->ArgNames({"r", "avx2", "all_threads"})
    ->ArgsProduct({{2, 32}, {0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(0.3);

} // namespace
