// rotated(): turns an image by a free angle about its centre, keeping its size.
#include "ks/foundation/scope_timer.h"
#include "ks/foundation/simd_availability.h"
#include "ks/geometry/image_rows.h"
#include "ks/geometry/rotate_kernels.h"
#include "ks/image/image_threaded_process.h"

#include <atomic>
#include <cmath>

namespace ks {
namespace rotation {
namespace {

// Kept as an int in an atomic so a test thread can force a kernel while rotations on other threads
// read the choice.
std::atomic<int> forced_kernel{int(kernel_choice::automatic)};

} // namespace

void force_kernel_for_tests(kernel_choice choice)
{
    forced_kernel.store(int(choice));
}

// A forced SSE4.1 returns at once. Forced AVX2 and automatic both fall through, so AVX2 runs only
// when the processor reports it.
kernel_function selected_kernel()
{
    const bool avx2 = simd_availability::instance().avx2;
    switch (kernel_choice(forced_kernel.load())) {
    case kernel_choice::sse41:
        return rotate_rows_sse41;
    case kernel_choice::avx2:
    case kernel_choice::automatic:
        break;
    }
    return avx2 ? rotate_rows_avx2 : rotate_rows_sse41;
}

// The span is matched to the row kernel by comparing function pointers, so both always use the
// same instruction set.
span_function selected_span()
{
    return selected_kernel() == rotate_rows_avx2 ? rotate_span_avx2 : rotate_span_sse41;
}

void rotate_all_rows(const kernel_arguments& arguments)
{
    if (arguments.width <= 0 || arguments.height <= 0)
        return;
    // The kernel is chosen once, so every band runs the same kernel even if the forced choice
    // changes meanwhile.
    const kernel_function kernel = selected_kernel();
    image_threaded_process<image_crossbreed, 0>(QRect(0, 0, arguments.width, arguments.height),
        [&arguments, kernel](const QRect& band) { kernel(arguments, band.top(), band.bottom()); }, false);
}

} // namespace rotation

namespace {

// Every return hands back the one named result, so it is never copied on the way out (a
// QImage-backed image copies its pixels when moved).
template <class Impl>
image_unified<Impl> rotate_image(const image_unified<Impl>& source, float angle, bool bilinear)
{
    const int w = source.width(), h = source.height();
    image_unified<Impl> result(w, h, false);
    const geometry::raster from = geometry::rows_of(source);
    const geometry::raster to = geometry::writable_rows_of(result);
    if (to.empty() || from.empty())
        return result; // nothing to turn, or the result could not be allocated

    rotation::kernel_arguments arguments;
    arguments.source = from.data;
    arguments.source_stride = from.stride;
    arguments.width = w;
    arguments.height = h;
    arguments.channels = from.bytes_per_pixel;
    arguments.target = to.data;
    arguments.target_stride = to.stride;
    // Degrees to radians: the division happens in float and the multiplication by pi in double.
    // For 90 degrees this gives 0.5 * pi, so the sine is 1 and the cosine is near 0.
    const float radians = float(double(angle / 180.0f) * 3.141592653589793);
    arguments.sine = std::sin(radians);
    arguments.cosine = std::cos(radians);
    arguments.bilinear = bilinear;
    // One kernel for all bands of this call.
    const rotation::kernel_function kernel = rotation::selected_kernel();
    image_threaded_process<Impl, 0>(result, QRect(0, 0, w, h),
        [&arguments, kernel](image_unified<Impl>&, const QRect& band) { kernel(arguments, band.top(), band.bottom()); }, false);
    return result;
}

} // namespace

template <class Impl>
image_unified<Impl> image_unified<Impl>::rotated(float angle, bool bilinear) const
{
    // The byte count w * h * bytes per pixel is formed in 64 bits, with any negative size taken as
    // 0, so it cannot overflow.
    scope_timer timer(__PRETTY_FUNCTION__, true, uint64_t(std::max(width(), 0)) * uint64_t(std::max(height(), 0)) * uint64_t(std::max(bytes_per_pixel(), 0)));
    // A zero angle returns the image as it is, without touching the kernels.
    if (angle == 0.0f)
        return *this;
    image_unified<Impl> converted;
    // converted outlives the call, so a source that four_byte_source returns by reference may
    // refer into it.
    return rotate_image(geometry::four_byte_source(*this, converted, "rotated"), angle, bilinear);
}

// Only these five implementations are instantiated, because the template is defined in this file.
template image_unified<image_simple<1, unsigned char>> image_unified<image_simple<1, unsigned char>>::rotated(float, bool) const;
template image_unified<image_simple<3, unsigned char>> image_unified<image_simple<3, unsigned char>>::rotated(float, bool) const;
template image_unified<image_simple<4, unsigned char>> image_unified<image_simple<4, unsigned char>>::rotated(float, bool) const;
template image_unified<image_freeimage> image_unified<image_freeimage>::rotated(float, bool) const;
template image_unified<image_crossbreed> image_unified<image_crossbreed>::rotated(float, bool) const;

} // namespace ks
