// Automatic black and white stretch: the brightness histogram (red + green + blue) gives a
// black and a white point that clip the given share of pixels at each end; every colour
// channel is then stretched linearly between them.
#include "ks/foundation/scope_timer.h"
#include "ks/image/image_threaded_process.h"

#include <cmath>
#include <iostream>
#include <mutex>
#include <type_traits>
#include <vector>

namespace ks {

namespace {

// Reports a pixel size the stretch does not handle; the caller returns right after, so the image
// is left unchanged.
void print_unsupported(int bytes_per_pixel)
{
    std::cout << "adjust_black_white" << " does not support images with " << bytes_per_pixel
              << " bytes per pixel. Only 4 or 8 bytes per pixel are supported." << std::endl;
}

// Result of find_levels in channel units. Each channel has black subtracted and is then multiplied
// by scale, so black maps to 0 and the white point maps to full.
struct levels {
    float black;
    float scale;
};

// Black one bin below and white one bin above the bins where the clipped share runs out.
levels find_levels(const std::vector<uint32_t>& histogram, int64_t pixels, float percent, float full)
{
    const int last = int(histogram.size()) - 1;
    // Number of pixels that may be clipped at each end; for example 1 % of 10000 pixels gives 100.
    // The running count must pass this number before a bin is chosen.
    const int64_t clip = int64_t(percent / 100.0f * float(int32_t(pixels)));
    int black = last;
    int64_t total = 0;
    for (int k = 0; k <= last; ++k) {
        total += histogram[size_t(k)];
        if (total > clip) {
            // Example: with a clip of 100, if the running count first exceeds 100 at bin 30, black
            // is bin 29. If no bin passes the clip, black stays at the last bin.
            black = k == 0 ? 0 : k - 1;
            break;
        }
    }
    int white = 0;
    total = 0;
    for (int k = last; k >= 0; --k) {
        total += histogram[size_t(k)];
        if (total > clip) {
            white = k == last ? last : k + 1;
            break;
        }
    }
    // Each bin holds the sum of three channels, so dividing by 3 gives one channel's level. Bins
    // 29 and 701 give 9.67 and 233.67, and for 4-byte pixels a scale of 255 / 224, about 1.14.
    const float black_level = float(black) / 3.0f;
    const float white_level = float(white) / 3.0f;
    return {black_level, full / (white_level - black_level)};
}

template <class T>
T stretch(T v, const levels& l, float full)
{
    const float f = (float(v) - l.black) * l.scale;
    // The negated test sends NaN to 0 as well as values at or below zero.
    if (!(f > 0.0f))
        return 0;
    // Example with black 9.67 and scale 1.14: a value of 240 gives about 262 and is stored as 255.
    if (f >= full)
        return T(full);
    return T(f); // truncation
}

template <class Impl>
std::vector<uint32_t> count_4(const image_unified<Impl>& image)
{
    // The 765 bins cover the sums 0 to 3 × 255 of the first three bytes; the fourth byte of each
    // pixel is not counted. Counting runs on one thread, row by row.
    std::vector<uint32_t> histogram(765, 0);
    for (int y = 0; y < image.height(); ++y) {
        const unsigned char* p = image.impl.data_row(y);
        for (int x = 0; x < image.width(); ++x, p += 4)
            ++histogram[std::min<unsigned>(unsigned(p[0]) + p[1] + p[2], 764u)];
    }
    return histogram;
}

template <class Impl>
std::vector<uint32_t> count_8(image_unified<Impl>& image)
{
    // 3 × 65535 = 196605, so the largest possible sum is clamped into the last bin together with
    // the sum one below it.
    constexpr size_t bins = 196605;
    std::vector<uint32_t> histogram(bins, 0);
    std::mutex merge;
    image_threaded_process<Impl, 0>(image, [&histogram, &merge](image_unified<Impl>&, unified_pixel_iterator<Impl> begin, unified_pixel_iterator<Impl> end, uint64_t) {
        // Each thread fills its own histogram without locking. It adds that histogram into the
        // shared one under the mutex once its range is done, so threads contend only once each.
        std::vector<uint32_t> own(bins, 0);
        for (auto it = begin; it != end; ++it) {
            const auto* w = reinterpret_cast<const uint16_t*>(it.pixel);
            ++own[std::min<size_t>(size_t(w[0]) + w[1] + w[2], bins - 1)];
        }
        std::lock_guard<std::mutex> lock(merge);
        for (size_t i = 0; i < bins; ++i)
            histogram[i] += own[i];
    });
    return histogram;
}

template <class Impl>
void stretch_4(image_unified<Impl>& image, const levels& l)
{
    // Only the first three bytes of each pixel change; the fourth stays as it is. levels is
    // captured by value for every thread.
    image_threaded_process<Impl, 0>(image, [l](image_unified<Impl>&, unified_pixel_iterator<Impl> begin, unified_pixel_iterator<Impl> end, uint64_t) {
        for (auto it = begin; it != end; ++it) {
            unsigned char* p = it.pixel;
            p[0] = stretch<unsigned char>(p[0], l, 255.0f);
            p[1] = stretch<unsigned char>(p[1], l, 255.0f);
            p[2] = stretch<unsigned char>(p[2], l, 255.0f);
        }
    });
}

template <class Impl>
void stretch_8(image_unified<Impl>& image, const levels& l)
{
    image_threaded_process<Impl, 0>(image, [l](image_unified<Impl>&, unified_pixel_iterator<Impl> begin, unified_pixel_iterator<Impl> end, uint64_t) {
        for (auto it = begin; it != end; ++it) {
            auto* w = reinterpret_cast<uint16_t*>(it.pixel);
            w[0] = stretch<uint16_t>(w[0], l, 65535.0f);
            w[1] = stretch<uint16_t>(w[1], l, 65535.0f);
            w[2] = stretch<uint16_t>(w[2], l, 65535.0f);
        }
    });
}

} // namespace

template <class Impl>
void image_unified<Impl>::adjust_black_white(float percent)
{
    scope_timer timer("adjust_black_white");
    // At half the pixels or more the white point can fall on or below the black point, and
    // the scale would be infinite or negative.
    if (!(percent < 50.0f)) {
        std::cout << "adjust_black_white" << ": " << percent << " % is not supported (below 50 % only); the image is unchanged." << std::endl;
        return;
    }
    // The 1- and 3-byte plain types have a fixed pixel size and always end at the message below.
    // The other types report their size at run time.
    int bpp = 0;
    if constexpr (std::is_same<Impl, image_simple<1, unsigned char>>::value)
        bpp = 1;
    else if constexpr (std::is_same<Impl, image_simple<3, unsigned char>>::value)
        bpp = 3;
    else
        bpp = bytes_per_pixel();
    if (bpp != 4 && bpp != 8) {
        print_unsupported(bpp);
        return;
    }
    // Repeating the test at compile time keeps count_4, count_8 and the stretches from being built
    // for the 1- and 3-byte plain types, whose pixels they do not fit.
    if constexpr (!std::is_same<Impl, image_simple<1, unsigned char>>::value && !std::is_same<Impl, image_simple<3, unsigned char>>::value) {
        if constexpr (std::is_same<Impl, image_crossbreed>::value)
            impl.detach_pixels();
        const int64_t pixels = int64_t(width() > 0 ? width() : 0) * (height() > 0 ? height() : 0);
        const float full = bpp == 4 ? 255.0f : 65535.0f;
        const std::vector<uint32_t> histogram = bpp == 4 ? count_4(*this) : count_8(*this);
        timer.lap("count pixel brightness", 0);
        // The levels come from the histogram of the unchanged image, so all counting must finish
        // before any pixel is stretched.
        const levels l = find_levels(histogram, pixels, percent, full);
        timer.lap("calculate black and white point", 0);
        if (bpp == 4)
            stretch_4(*this, l);
        else
            stretch_8(*this, l);
        timer.lap("adjust image", 0);
    }
}

// Instantiated for every image type, but the 1- and 3-byte plain types only print the message.
template void image_unified<image_simple<1, unsigned char>>::adjust_black_white(float);
template void image_unified<image_simple<3, unsigned char>>::adjust_black_white(float);
template void image_unified<image_simple<4, unsigned char>>::adjust_black_white(float);
template void image_unified<image_freeimage>::adjust_black_white(float);
template void image_unified<image_crossbreed>::adjust_black_white(float);

} // namespace ks
