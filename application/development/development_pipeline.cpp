#include "development/development_pipeline.h"

#include "development/automatic_points.h"
#include "development/colour_areas.h"
#include "development/grey_balance.h"

#include "ks/foundation/exception.h"
#include "ks/foundation/scope_timer.h"
#include "ks/image/image_threaded_process.h"

#include <QImage>

#include <algorithm>
#include <cstring>
#include <mutex>

using crossbreed = ks::image_crossbreed;
using development_images::byte_size;
using development_images::pixels_of;

uint64_t development_images::byte_size(const ks::image_unified<crossbreed>& image)
{
    return uint64_t(std::max(image.width(), 0)) * uint64_t(std::max(image.height(), 0)) * 4u;
}

const uint32_t* development_images::pixels_of(const ks::image_unified<crossbreed>& image)
{
    return reinterpret_cast<const uint32_t*>(image.impl.constBits());
}

namespace {

// Keeps the image between calls and replaces it only when another size is needed.
void ensure_size(ks::image_unified<crossbreed>& image, QSize size)
{
    if (image.width() != size.width() || image.height() != size.height())
        image = ks::image_unified<crossbreed>(size.width(), size.height(), false);
}

} // namespace

development_pipeline::development_pipeline() = default;
development_pipeline::~development_pipeline() = default;

development_source development_pipeline::source_view(const ks::image_access_argb32& source) const
{
    if (int64_t(source.width) * int64_t(source.height) != 0)
        return {reinterpret_cast<const uint32_t*>(source.data), source.width, source.height};
    return {pixels_of(image_rotated_cropped), image_rotated_cropped.width(), image_rotated_cropped.height()};
}

void development_pipeline::calculate_image(pixel_iterator begin, pixel_iterator end, uint64_t, bool final_output,
                                           bool develop, ks::image_access_argb32 source)
{
    if (begin == end)
        return;
    development_kernel band_kernel;
    band_kernel.prepare(*this, final_output, develop, begin.width);
    band_kernel.run(source_view(source), reinterpret_cast<uint32_t*>(begin.first), size_t(begin.index()),
                    size_t(end.index()));
}

void development_pipeline::calculate_edge_image(const QRect& rect, ks::image_access_argb32 source,
                                                ks::image_access_argb32 destination) const
{
    if (rect.width() < 5 || rect.bottom() < rect.top())
        return;
    if (int64_t(source.width) * int64_t(source.height) == 0) {
        // Only read: the view's pointer is not const.
        source.data = reinterpret_cast<ks::pixel_argb*>(const_cast<uint32_t*>(pixels_of(image_rotated_cropped)));
        source.width = image_rotated_cropped.width();
        source.height = image_rotated_cropped.height();
        source.extra = 0;
    }
    const auto inside = [&rect](const ks::image_access_argb32& view) {
        return rect.left() >= 0 && rect.top() >= 0 && rect.right() < view.width && rect.bottom() < view.height;
    };
    KS_ASSERT(inside(source) && inside(destination));

    const auto grey = [](ks::pixel_argb p) { return (int(p.b()) + int(p.g()) + int(p.r())) / 3; };
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        const ks::pixel_argb* in = source.row(y);
        ks::pixel_argb* out = destination.row(y);
        // Each grey is taken before the pixel's own result is written, so the views may be one.
        int left = grey(in[rect.left()]);
        int centre = grey(in[rect.left() + 1]);
        for (int x = rect.left() + 1; x < rect.right(); ++x) {
            const int right = grey(in[x + 1]);
            const int t = std::min(16 * centre - 8 * (left + right), 255);
            out[x] = t >= 65 ? 0xFFFFFFFFu : 0xFF000000u;
            left = centre;
            centre = right;
        }
    }
}

bool development_pipeline::own_pixels(working_image& target)
{
    if (target.empty())
        return false;
    if (!target.impl.isDetached()) {
        // Every pixel is written by the kernel: a target shared with another holder (the view)
        // gets pixels of its own without a copy of the old ones.
        const qreal ratio = target.impl.devicePixelRatio();
        target = working_image(target.width(), target.height(), false);
        if (target.empty())
            return false;
        target.impl.setDevicePixelRatio(ratio);
    }
    return true;
}

void development_pipeline::run_kernel(working_image& target, ks::image_access_argb32 source)
{
    const development_source view = source_view(source);
    uint32_t* pixels = reinterpret_cast<uint32_t*>(target.impl.data_row(0));
    const size_t width = size_t(target.width());
    // Bands of whole rows on the band runner's kept pool: a fader drag runs this several
    // times a frame, so no threads are started per call.
    ks::image_threaded_process<crossbreed, 0>(
        QRect(0, 0, target.width(), target.height()),
        [this, &view, pixels, width](const QRect& band) {
            kernel.run(view, pixels, size_t(band.top()) * width, size_t(band.bottom() + 1) * width);
        },
        false);
}

void development_pipeline::develop_image(working_image& target, bool final_output, bool develop,
                                         ks::image_access_argb32 source)
{
    if (!own_pixels(target))
        return;
    kernel.prepare(*this, final_output, develop, target.width());
    run_kernel(target, source);
}

void development_pipeline::develop_lattice(QImage& lattice)
{
    if (lattice.isNull())
        return;
    if (lattice.format() != QImage::Format_ARGB32)
        lattice = lattice.convertToFormat(QImage::Format_ARGB32);
    image_calc_offset = {};
    image_calc_z = 1.0f;
    image_calc_visible_image_rect = QRect(0, 0, lattice.width(), lattice.height());
    kernel.prepare(*this, true, true, lattice.width());
    uint32_t* pixels = reinterpret_cast<uint32_t*>(lattice.bits());
    const development_source view{pixels, lattice.width(), lattice.height()};
    kernel.run(view, pixels, 0, size_t(lattice.width()) * size_t(lattice.height()));
}

void development_pipeline::calculate_gray_adjust()
{
    ::calculate_gray_adjust(*this);
}

// Counts the channel histograms and the per-sum sums. Integer counts add up the same in any
// order, so the bands count into their own record and merge it once.
void development_pipeline::count(const working_image& image)
{
    statistics.clear();
    const uint32_t* pixels = pixels_of(image);
    const int width = image.width();
    std::mutex merge;
    ks::image_threaded_process<crossbreed, 0>(
        QRect(0, 0, width, image.height()),
        [&](const QRect& band) {
            auto partial = std::make_unique<pixel_statistics>();
            partial->clear();
            partial->add(pixels + size_t(band.top()) * size_t(width), size_t(band.height()) * size_t(width));
            std::lock_guard<std::mutex> lock(merge);
            statistics.merge(*partial);
        },
        false);
}

// Sizes the reduced copy for the working image and maps it onto the whole working image.
void development_pipeline::map_reduced(working_image& reduced)
{
    const int w = image_rotated_cropped.width(), h = image_rotated_cropped.height();
    const QSize size = reduced_size(w, h);
    ensure_size(reduced, size);
    image_calc_offset = {};
    image_calc_visible_image_rect = QRect(0, 0, w, h);
    image_calc_z = float(double(std::max(w, h)) / double(std::max(size.width(), size.height())));
}

// Maps the reduced copy onto the working image and develops it: from reduced_source when
// that holds the pixels this mapping reads (then read one to one, which gives the same pixels),
// otherwise from the working image. The mapping is left as map_reduced sets it.
void development_pipeline::develop_reduced(working_image& reduced, bool develop)
{
    map_reduced(reduced);
    if (reduced.empty())
        return;
    const QSize size(reduced.width(), reduced.height());
    if (!reduced_source_valid || reduced_source.width() != size.width() || reduced_source.height() != size.height()) {
        kernel.prepare_reading(*this, size.width());
        ensure_size(reduced_source, size);
        reduced_source_valid = kernel.reads_inside(size.height()) && own_pixels(reduced_source);
        if (!reduced_source_valid) {
            develop_image(reduced, true, develop);
            return;
        }
        run_kernel(reduced_source);
    }
    image_calc_offset = {};
    image_calc_z = 1.0f;
    image_calc_visible_image_rect = QRect(QPoint(0, 0), size);
    develop_image(reduced, true, develop,
                  {reinterpret_cast<ks::pixel_argb*>(reduced_source.impl.data_row(0)), size.width(), size.height(), 0});
    map_reduced(reduced);
}

void development_pipeline::calculate_input_histogram()
{
    ks::scope_timer timer("calculate_input_histogram");
    histogram_input.clear();
    if (image_rotated_cropped.width() < 1 || image_rotated_cropped.height() < 1)
        return;
    // The first measurement of an update gathers the pixels anew.
    reduced_source_valid = false;
    develop_reduced(reduced_input, false);
    if (reduced_input.empty())
        return;
    const uint64_t bytes = byte_size(reduced_input);
    timer.lap("calculate_image temp", bytes);
    count(reduced_input);
    histograms_from_statistics(statistics, histogram_input);
    timer.lap("calculate input histogram", bytes);
    calculate_colour_areas(*this, statistics);
    timer.lap("calculate low and high average color", bytes);
    calculate_gray_adjust();
    timer.lap("calculate_gray_adjust");
    calculate_automatic_points(*this);
}

void development_pipeline::calculate_output_histogram()
{
    ks::scope_timer timer("calculate_output_histogram");
    histogram_output.clear();
    if (image_rotated_cropped.width() < 1 || image_rotated_cropped.height() < 1)
        return;
    develop_reduced(reduced_output, true);
    // The next measurement may follow a change of the working image.
    reduced_source_valid = false;
    if (reduced_output.empty())
        return;
    const uint64_t bytes = byte_size(reduced_output);
    timer.lap("calculate_image temp", bytes);
    count(reduced_output);
    histograms_from_statistics(statistics, histogram_output);
    timer.lap("calculate output histogram", bytes);
}

ks::image_unified<ks::image_crossbreed> crop_copy(const ks::image_unified<ks::image_crossbreed>& source, int left,
                                                  int top, int width, int height, ks::pixel_argb fill)
{
    const int sw = source.width(), sh = source.height();
    if (width <= 0)
        width = sw;
    if (height <= 0)
        height = sh;
    ks::image_unified<crossbreed> result(width, height, false);
    if (result.width() != width || result.height() != height)
        return result;
    result.impl.detach_pixels();
    const uint32_t* from = pixels_of(source);
    const int x_begin = std::clamp(-left, 0, width), x_end = std::clamp(sw - left, x_begin, width);
    for (int i = 0; i < height; ++i) {
        uint32_t* row = reinterpret_cast<uint32_t*>(result.impl.data_row(i));
        const int y = top + i;
        if (y < 0 || y >= sh || x_begin >= x_end) {
            std::fill(row, row + width, uint32_t(fill));
            continue;
        }
        std::fill(row, row + x_begin, uint32_t(fill));
        std::memcpy(row + x_begin, from + size_t(y) * size_t(sw) + size_t(left + x_begin),
                    size_t(x_end - x_begin) * 4u);
        std::fill(row + x_end, row + width, uint32_t(fill));
    }
    return result;
}
