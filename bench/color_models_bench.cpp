#include "bench_support.h"

#include "ks/image/color_models.h"

// The development pipeline's per-pixel HCL round trip (RGB -> HCL, a chroma change, HCL ->
// RGB) over a full-HD 32-bit frame on one thread, as a ratio to memcpy of the same bytes:
// the scalar baseline that a vector kernel has to beat.
namespace {

constexpr size_t frame_pixels = 1920 * 1080;

void hcl_round_trip_full_hd(benchmark::State& state)
{
    const size_t bytes = frame_pixels * 4;
    double reference = bench_support::memcpy_seconds(bytes);
    uint8_t* source = bench_support::buffer(bytes, 1);
    uint8_t* target = bench_support::buffer(bytes, 2);
    for (size_t i = 0; i < bytes; ++i)
        source[i] = static_cast<uint8_t>(i * 2654435761u >> 13);
    bench_support::run_with_ratio(state, [&] {
        for (size_t i = 0; i < frame_pixels; ++i) {
            const uint8_t* s = source + i * 4;
            int h, c, l;
            ks::rgb_to_hcl(s[2], s[1], s[0], h, c, l);
            int r, g, b;
            ks::hcl_to_rgb_8<int>(h, c * 3 / 4, l, r, g, b);
            uint8_t* t = target + i * 4;
            t[0] = static_cast<uint8_t>(b);
            t[1] = static_cast<uint8_t>(g);
            t[2] = static_cast<uint8_t>(r);
            t[3] = s[3];
        }
    }, "x_memcpy", reference);
}
BENCHMARK(hcl_round_trip_full_hd)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
