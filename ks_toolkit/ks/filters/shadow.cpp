/*
 * Adds an artificial shadow to four-byte ARGB pixels in place. The alpha bytes go into a one-byte
 * shadow image, and a copy shifted by whole rows becomes the mask. Two tasks on a two-thread pool
 * then run at once: one spreads, thresholds and blurs the mask, while the other blurs the shadow,
 * applies the strength and blurs again. After both have finished, banded passes hand shadow and
 * mask to the combine step, then the shadow and the pixels to the apply step. The SSE2 and AVX2
 * entry points differ only in their three step functions and their own pools.
 */
#include "ks/filters/shadow.h"

#include "ks/filters/box_blur.h"
#include "ks/filters/byte_plane.h"
#include "ks/filters/filter_frame.h"
#include "ks/filters/kernel_choice.h"
#include "ks/filters/shadow_passes.h"
#include "ks/foundation/exception.h"
#include "ks/foundation/scope_timer.h"
#include "ks/foundation/thread.h"
#include "ks/image/image_threaded_process.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <future>
#include <memory>
#include <string>

namespace ks {
namespace {

using mask_image = image_unified<image_simple<1, unsigned char>>;

// The family's three steps: strength gets a run of shadow bytes and the factor, combine gets
// matching shadow and mask runs, and apply gets pixel bytes with their shadow bytes, each with a
// pixel count.
struct shadow_steps {
    void (*strength)(uint8_t*, size_t, float);
    void (*combine)(uint8_t*, const uint8_t*, size_t);
    void (*apply)(uint8_t*, const uint8_t*, size_t);
};

// L × fraction in single precision, truncated; 0 (no blur) for anything below 1 or not a
// number. A radius whose box-blur sums would overflow is refused here, on the calling thread,
// before any pixel is touched.
int radius_of(float longer_side, float fraction)
{
    // E.g. longer side 1000, fraction 0.0125: 12.5 → radius 12. A negative fraction gives 0, and
    // an infinite product throws.
    float v = longer_side * fraction;
    if (!(v >= 1.0f))
        return 0;
    if (v > float(separable_filter_max_radius))
        throw ks::exception("ERROR: shadow_artificial radius " + std::to_string(v) + " is above the largest supported radius of " +
                            std::to_string(separable_filter_max_radius) + ".");
    return int(v);
}

// The mask's shift in rows; beyond the image's height every shift gives the same empty mask.
int shift_of(float longer_side, float fraction, int height)
{
    float v = longer_side * fraction;
    if (std::isnan(v))
        return 0;
    // The clamp keeps the float within int range before the cast, which would otherwise be
    // undefined; e.g. height 100 and product 160 give 101, and -0.7 truncates to 0.
    float limit = float(height) + 1.0f;
    return int(std::max(-limit, std::min(limit, v)));
}

uint8_t* mask_row(const mask_image& img, int y)
{
    // Rows lie back to back, width bytes each; the 64-bit product keeps large offsets from
    // overflowing int.
    return img.impl.data() + int64_t(y) * img.width();
}

void rows_in_bands(int width, int height, const std::function<void(int, int)>& work)
{
    if (width <= 0 || height <= 0)
        return;
    image_threaded_process<image_simple<1, unsigned char>, 0>(
        QRect(0, 0, width, height), [&work](const QRect& band) { work(band.top(), band.bottom()); }, false);
}

// Runs a task on the pool; its future carries its failure, if any, back to the caller.
std::future<void> start(thread_pool<void>& pool, std::function<void()> task)
{
    // Shared so that the copied task keeps the promise until it settles; an exception from task
    // becomes the future's failure rather than leaving the pool thread.
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> result = done->get_future();
    pool.enqueue([done, task](thread&) {
        try {
            task();
            done->set_value();
        } catch (...) {
            done->set_exception(std::current_exception());
        }
    });
    return result;
}

void shadow_artificial_kernel(thread_pool<void>& pool, const shadow_steps& steps, image_access<pixel_argb> view, float strength,
                              float shadow_blur, float mask_blur, float mask_shift, float mask_spread)
{
    const int w = view.width, h = view.height;
    const uint64_t pixels = uint64_t(std::max(w, 0)) * uint64_t(std::max(h, 0));
    scope_timer timer("shadow_artificial", true, pixels * 4);
    const float longer = float(std::max(w, h));
    // The shift and radii are derived before the empty check, so an oversized radius throws even
    // for an empty view.
    const int shift = shift_of(longer, mask_shift, h);
    const int spread = radius_of(longer, mask_spread);
    const int mask_radius = radius_of(longer, mask_blur);
    const int shadow_radius = radius_of(longer, shadow_blur);
    // Strengths above 256 saturate every non-zero byte just as 256 does.
    const float factor = std::min(strength, 256.0f);
    if (w <= 0 || h <= 0 || !view.data)
        return;

    mask_image shadow(w, h);
    timer.lap("alloc", 0);
    rows_in_bands(w, h, [&](int y1, int y2) {
        for (int y = y1; y <= y2; ++y) {
            // The alpha is the top byte of each 32-bit pixel value.
            const pixel_argb* src = view.row(y);
            uint8_t* dst = mask_row(shadow, y);
            for (int x = 0; x < w; ++x)
                dst[x] = uint8_t(src[x].value >> 24);
        }
    });
    timer.lap("copy alpha to create shadow image", pixels * 4);
    // Row y of the mask takes shadow row y + shift, so a positive shift moves the alpha up; rows
    // from outside the image are 0.
    mask_image mask = copy_shifted_region(shadow, 0, shift, w, h, 0);
    timer.lap("copy shifted mask", pixels * 4);

    // Both tasks capture this frame by reference and work on separate images, mask and shadow, so
    // they can run at once.
    std::future<void> mask_done = start(pool, [&] {
        scope_timer sub("artificial shadow sub timer mask", true, pixels * 4);
        if (spread > 0)
            blur_box_bpp1(mask, spread, true, false);
        sub.lap("blur mask rows only", pixels * 2);
        // Any byte the spreading blur left non-zero becomes 255. Mask rows lie back to back, so a
        // band is one run of (y2 - y1 + 1) × w bytes.
        rows_in_bands(w, h, [&](int y1, int y2) {
            uint8_t* p = mask_row(mask, y1);
            size_t n = size_t(y2 - y1 + 1) * size_t(w);
            for (size_t i = 0; i < n; ++i)
                p[i] = p[i] != 0 ? 255 : 0;
        });
        sub.lap("mask threshold", pixels);
        if (mask_radius > 0)
            for (int i = 0; i < 3; ++i)
                blur_box_bpp1(mask, mask_radius, true, true);
        sub.lap("blur mask", pixels * 12);
    });
    std::future<void> shadow_done = start(pool, [&] {
        scope_timer sub("artificial shadow sub timer shadow", true, pixels * 4);
        // Two blurs, then the strength step with factor, then a third blur of the same radius.
        if (shadow_radius > 0)
            for (int i = 0; i < 2; ++i)
                blur_box_bpp1(shadow, shadow_radius, true, true);
        sub.lap("blur shadow", pixels * 8);
        rows_in_bands(w, h, [&](int y1, int y2) {
            steps.strength(mask_row(shadow, y1), size_t(y2 - y1 + 1) * size_t(w), factor);
        });
        sub.lap("shadow strength", pixels);
        if (shadow_radius > 0)
            blur_box_bpp1(shadow, shadow_radius, true, true);
        sub.lap("blur shadow", pixels * 4);
    });
    // The tasks work on this call's images: wait for both before a failure may unwind them.
    mask_done.wait();
    shadow_done.wait();
    // If both tasks failed, only the mask task's failure reaches the caller, because its get
    // rethrows first.
    mask_done.get();
    shadow_done.get();
    timer.lap("blur shadow and mask", 0);

    rows_in_bands(w, h, [&](int y1, int y2) {
        size_t n = size_t(y2 - y1 + 1) * size_t(w);
        steps.combine(mask_row(shadow, y1), mask_row(mask, y1), n);
    });
    timer.lap("combine shadow image with the mask", pixels * 2);
    rows_in_bands(w, h, [&](int y1, int y2) {
        // With extra 0 the band's rows form one run of pixels and one call covers it; otherwise
        // there is one call per row, each starting at view.row(y).
        if (view.extra == 0) {
            steps.apply(reinterpret_cast<uint8_t*>(view.row(y1)), mask_row(shadow, y1), size_t(y2 - y1 + 1) * size_t(w));
            return;
        }
        for (int y = y1; y <= y2; ++y)
            steps.apply(reinterpret_cast<uint8_t*>(view.row(y)), mask_row(shadow, y), size_t(w));
    });
    timer.lap("apply shadow to image", pixels * 4);
}

} // namespace

// Output position (x, y) takes source (x + column_offset, y + row_offset), or fill where that lies
// outside; a width or height below 1 takes the source's size.
mask_image copy_shifted_region(const mask_image& source, int column_offset, int row_offset, int width, int height, unsigned char fill)
{
    if (width < 1)
        width = source.width();
    if (height <= 0)
        height = source.height();
    mask_image out(width, height);
    const int64_t sw = source.width(), sh = source.height();
    for (int y = 0; y < height; ++y) {
        uint8_t* dst = out.impl.data() + int64_t(y) * width;
        int64_t sy = int64_t(y) + row_offset;
        // The run of columns x with 0 <= x + column_offset < source width.
        int64_t first = std::clamp<int64_t>(-int64_t(column_offset), 0, width);
        int64_t end = std::clamp<int64_t>(sw - column_offset, first, width);
        if (sy < 0 || sy >= sh) {
            first = end = 0;
        }
        std::memset(dst, fill, size_t(first));
        if (end > first)
            std::memcpy(dst + first, source.impl.data() + sy * sw + first + column_offset, size_t(end - first));
        std::memset(dst + end, fill, size_t(width - end));
    }
    return out;
}

void shadow_artificial_sse2(image_access<pixel_argb> view, float strength, float shadow_blur, float mask_blur, float mask_shift,
                            float mask_spread)
{
    // Built on the first call and kept: two threads, one for each task of the kernel.
    static thread_pool<void> pool(2);
    shadow_artificial_kernel(pool, {shadow_strength_sse2, shadow_combine_sse2, shadow_apply_sse2}, view, strength, shadow_blur,
                             mask_blur, mask_shift, mask_spread);
}

void shadow_artificial_avx2(image_access<pixel_argb> view, float strength, float shadow_blur, float mask_blur, float mask_shift,
                            float mask_spread)
{
    static thread_pool<void> pool(2);
    shadow_artificial_kernel(pool, {shadow_strength_avx2, shadow_combine_avx2, shadow_apply_avx2}, view, strength, shadow_blur,
                             mask_blur, mask_shift, mask_spread);
}

template <class Impl>
void image_unified<Impl>::shadow_artificial(float strength, float shadow_blur, float mask_blur, float mask_shift, float mask_spread)
{
    KS_ASSERT(bytes_per_pixel()==4);
    // Also refuses a strength that is not a number.
    if (!(strength > 0))
        return;
    image_access<pixel_argb> view;
    // FreeImage bitmaps give their own view; other kinds are made unshared first and viewed with
    // extra 0, their rows taken as back to back.
    if constexpr (std::is_same<Impl, image_freeimage>::value) {
        view = impl.to_image_access_argb32();
    } else {
        filter_frame::own_pixels(*this);
        byte_plane p = filter_frame::plane_of(*this);
        view = {reinterpret_cast<pixel_argb*>(p.data), p.width, p.height, 0};
    }
    // The family is read on every call, so a forced family applies from the next call on.
    if (filters_use_avx2())
        shadow_artificial_avx2(view, strength, shadow_blur, mask_blur, mask_shift, mask_spread);
    else
        shadow_artificial_sse2(view, strength, shadow_blur, mask_blur, mask_shift, mask_spread);
}

template void image_unified<image_simple<1, unsigned char>>::shadow_artificial(float, float, float, float, float);
template void image_unified<image_simple<3, unsigned char>>::shadow_artificial(float, float, float, float, float);
template void image_unified<image_simple<4, unsigned char>>::shadow_artificial(float, float, float, float, float);
template void image_unified<image_crossbreed>::shadow_artificial(float, float, float, float, float);
template void image_unified<image_freeimage>::shadow_artificial(float, float, float, float, float);

} // namespace ks
