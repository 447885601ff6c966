/*
 * Produces the 8-bit working image from the loaded bitmap in one threaded pass over row bands.
 * Output rows outside the source, and columns outside the crop's overlap with the image, are
 * filled opaque black. The rest is copied, reduced from 16-bit words, or sampled by the selected
 * rotation span function. The source is read in place when it is 64-bit RGBA or 32-bit. Any other
 * format is first converted into a local image, which stays alive for the whole pass.
 */
#include "development/working_image_pass.h"

#include "ks/geometry/rotate_kernels.h"
#include "ks/image/image_threaded_process.h"

#include <FreeImage.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr uint32_t opaque_black = 0xFF000000u;

// The high bytes of 16-bit red, green, blue, alpha words as blue, green, red, alpha bytes, as
// to_crossbreed() reduces a 64-bit image.
void reduce_row(const uint8_t* from, int count, uint32_t* out)
{
    for (int x = 0; x < count; ++x, from += 8) {
        uint64_t w;
        std::memcpy(&w, from, 8);
        // On a little-endian host, the word read this way holds the high bytes of red, green, blue
        // and alpha at bits 8, 24, 40 and 56. They move to bits 16, 8, 0 and 24.
        out[x] = uint32_t((w >> 40) & 0xff) | uint32_t((w >> 24) & 0xff) << 8 | uint32_t((w >> 8) & 0xff) << 16
                 | uint32_t(w >> 56) << 24;
    }
}

bool has_size(const ks::image_unified<ks::image_crossbreed>& image, int width, int height)
{
    return image.width() == width && image.height() == height;
}

} // namespace

void rotate_crop_reduce(const ks::image_unified<ks::image_freeimage>& loaded, float angle, const QRect& crop,
                        ks::image_unified<ks::image_crossbreed>& target)
{
    using working_image = ks::image_unified<ks::image_crossbreed>;
    const int W = loaded.width(), H = loaded.height();
    if (W <= 0 || H <= 0 || !loaded.impl.bitmap) {
        target = working_image();
        return;
    }
    const int left = crop.left(), top = crop.top();
    // A non-positive crop size stands for the full image dimension, but left and top still shift
    // the window.
    const int width = crop.width() > 0 ? crop.width() : W;
    const int height = crop.height() > 0 ? crop.height() : H;

    // The two working formats are read where they lie; anything else through the display
    // conversion first.
    const FREE_IMAGE_TYPE type = FreeImage_GetImageType(loaded.impl.bitmap);
    const bool wide = type == FIT_RGBA16;
    working_image converted;
    const uint8_t* source = nullptr;
    int64_t stride = 0;
    if (wide || (type == FIT_BITMAP && loaded.bytes_per_pixel() == 4)) {
        source = loaded.impl.data_row(0);
        stride = loaded.impl.bytes_per_line();
    } else {
        converted = loaded.to_crossbreed();
        // If the conversion fails or yields another size, target is emptied instead of reading
        // rows the converted image lacks.
        if (!has_size(converted, W, H)) {
            target = working_image();
            return;
        }
        source = converted.impl.constBits();
        stride = converted.impl.bytesPerLine();
    }

    if (!has_size(target, width, height) || !target.impl.isDetached()) {
        // Let the old pixels go first: a large scan should not hold two working images at once.
        target = working_image();
        target = working_image(width, height, false);
        if (!has_size(target, width, height)) {
            target = working_image();
            return;
        }
    }

    ks::rotation::kernel_arguments turn;
    turn.source = source;
    turn.source_stride = stride;
    turn.width = W;
    turn.height = H;
    turn.channels = 4;
    turn.wide_source = wide;
    // Converts degrees to radians for the span function. An angle of exactly 0 skips it and takes
    // the copy or reduce path below.
    const float radians = float(double(angle / 180.0f) * 3.141592653589793);
    turn.sine = std::sin(radians);
    turn.cosine = std::cos(radians);
    const bool turning = !(angle == 0.0f);
    const ks::rotation::span_function span = ks::rotation::selected_span();

    uint8_t* const rows = target.impl.bits();
    const int64_t target_stride = target.impl.bytesPerLine();
    // Columns of the crop that fall inside the turned image.
    const int inside_begin = int(std::clamp<int64_t>(-int64_t(left), 0, width));
    // Example: left = -50 and width 300 on an image with W = 200 give inside_begin 50 and
    // inside_end clamp(250, 50, 300) = 250. Output columns 0..49 and 250..299 are then black.
    const int inside_end = int(std::clamp<int64_t>(int64_t(W) - left, inside_begin, width));
    ks::image_threaded_process<ks::image_crossbreed, 0>(
        QRect(0, 0, width, height),
        [&](const QRect& band) {
            for (int y = band.top(); y <= band.bottom(); ++y) {
                uint32_t* out = reinterpret_cast<uint32_t*>(rows + int64_t(y) * target_stride);
                const int64_t from_row = int64_t(top) + y;
                // A row above or below the source, or a crop lying wholly beside the image,
                // becomes solid black.
                if (from_row < 0 || from_row >= H || inside_begin >= inside_end) {
                    std::fill(out, out + width, opaque_black);
                    continue;
                }
                std::fill(out, out + inside_begin, opaque_black);
                std::fill(out + inside_end, out + width, opaque_black);
                // first is the source column of the first inside output column, so the crop's left
                // offset is applied once, here.
                const int first = left + inside_begin, count = inside_end - inside_begin;
                if (turning)
                    span(turn, int(from_row), first, first + count, reinterpret_cast<uint8_t*>(out + inside_begin));
                else if (wide)
                    reduce_row(source + from_row * stride + int64_t(first) * 8, count, out + inside_begin);
                else
                    std::memcpy(out + inside_begin, source + from_row * stride + int64_t(first) * 4, size_t(count) * 4);
            }
        },
        false);
}
