#pragma once
#include "ks/foundation/core_count.h"
#include "ks/foundation/thread.h"
#include "ks/image/image_unified.h"
#include "ks/image/unified_pixel_iterator.h"

#include <QRect>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <mutex>
#include <type_traits>

// The band runner: cuts a rectangle (or the rows of a whole image) into bands, runs them on the
// calling thread and the free workers of a kept pool, and returns when every band of this call
// has finished. A call of one band runs on the calling thread alone; a call allocates nothing. Each call counts its
// own bands, so calls from several threads on one instantiation do not wait for each other.
// A failure thrown in a band is caught there and rethrown to the caller after all bands ended.
//
// Template value 0: as many bands as "custom_core_count" says (at least one); 1: one band.
// Work that writes into a QImage-backed image may do so through data_row(), get() or the
// iterators: the runner makes the image's pixels its own before the bands start.
namespace ks {

namespace band_detail {

// The first failure of the bands of one call.
class failure_record {
public:
    void keep(std::exception_ptr failure);
    void rethrow_first();

private:
    std::mutex mutex;
    std::exception_ptr first;
};

// The pool the calling thread is running a band for, if any: bands started from inside a band
// of the same pool run on the calling thread, one after the other.
const void*& current_pool();

// Band `index` of `bands` of a rectangle; the last band takes the rows (or columns) left over.
// A band that holds no line is counted but its work is not called.
QRect band_of(const QRect& rect, int bands, bool columns, int index);
// First row of band `index` of `bands` over an image of `height` rows (index == bands: height).
int64_t first_row_of(int64_t height, int bands, int index);

inline bool holds_lines(const QRect& band)
{
    return band.right() >= band.left() && band.bottom() >= band.top();
}

template <class Tag, int V>
thread_pool<void>& pool(int bands)
{
    static thread_pool<void> threads(V == 1 ? 1 : bands);
    return threads;
}

// The pool of an instantiation, or none when the call has only one band: a single band runs
// on the calling thread, and the pool is made on the first call that needs it.
template <class Tag, int V>
thread_pool<void>* pool_for(int bands)
{
    return bands > 1 ? &pool<Tag, V>(bands) : nullptr;
}

template <class Impl>
void make_pixels_own(image_unified<Impl>& image)
{
    if constexpr (std::is_same<Impl, image_crossbreed>::value)
        image.impl.detach_pixels();
}

// One call: the band function (shared by every band, never copied), its pool and its failures.
template <class Band>
struct band_call {
    const Band& band;
    const void* pool;
    failure_record failures;
};

template <class Band>
void run_one_band(const void* context, int index)
{
    auto& call = *static_cast<band_call<Band>*>(const_cast<void*>(context));
    const void*& current = current_pool();
    const void* outer = current;
    current = call.pool;
    try {
        call.band(index);
    } catch (...) {
        call.failures.keep(std::current_exception());
    }
    current = outer;
}

// Work over fewer pixels than this is usually done by the calling thread before a worker is up,
// so workers are then woken one after the other rather than all at once.
constexpr int64_t large_work = 256 * 256;

// Runs band(0) ... band(bands - 1): the calling thread takes bands itself while the pool's
// free workers join in, and the call returns when every band has returned. The first failure
// is rethrown then.
template <class Band>
void run_bands(thread_pool<void>* threads, int bands, const Band& band, int64_t pixels)
{
    band_call<Band> call { band, threads, {} };
    if (bands <= 1 || !threads || current_pool() == threads) {
        for (int i = 0; i < bands; ++i)
            run_one_band<Band>(&call, i);
    } else {
        shared_work work(&run_one_band<Band>, &call, bands);
        threads->share(work, bands - 1, pixels >= large_work);
    }
    call.failures.rethrow_first();
}

template <class Tag, int V, class Work>
void run_rectangle(const QRect& rect, bool columns, const Work& work)
{
    const int bands = V == 1 ? 1 : custom_core_count();
    run_bands(pool_for<Tag, V>(bands), bands, [&rect, bands, columns, &work](int index) {
        const QRect band = band_of(rect, bands, columns, index);
        if (holds_lines(band))
            work(band);
    }, int64_t(std::max(rect.width(), 0)) * int64_t(std::max(rect.height(), 0)));
}

template <class Impl>
unsigned char* row_pointer(const image_unified<Impl>& image, int64_t row)
{
    const Impl& impl = image.impl;
    if constexpr (std::is_same<Impl, image_crossbreed>::value)
        return const_cast<unsigned char*>(impl.constBits()) + int64_t(impl.bytesPerLine()) * row;
    else if constexpr (std::is_same<Impl, image_freeimage>::value)
        return impl.data() ? impl.data() + impl.bytes_per_line() * row : nullptr;
    else
        return reinterpret_cast<unsigned char*>(impl.data()) + impl.bytes_per_line() * row;
}

// Runs work over row ranges of the whole image (work is called for empty ranges too).
template <class Impl, class Work>
void run_pixel_ranges(image_unified<Impl>& image, int bands, const Work& work, thread_pool<void>* threads = nullptr)
{
    if (bands < 1)
        bands = 1;
    const int64_t height = image.height() > 0 ? image.height() : 0;
    unsigned char* row0 = row_pointer(image, 0);
    const int32_t step = image.bytes_per_pixel();
    const int32_t width = image.width();
    run_bands(threads, bands, [&image, &work, height, bands, row0, step, width](int index) {
        unified_pixel_iterator<Impl> begin { row_pointer(image, first_row_of(height, bands, index)), row0, width, step };
        unified_pixel_iterator<Impl> end { row_pointer(image, first_row_of(height, bands, index + 1)), row0, width, step };
        work(image, begin, end, uint64_t(begin.pixel - row0));
    }, height * std::max(width, 0));
}

} // namespace band_detail

// Work functions are any callables of the forms below. One object serves every band of a call,
// at the same time on several threads, so calling it must not change it.

// Rectangle form: work gets the image and its band of whole rows (or whole columns).
template <class Impl, int V, class Work>
void image_threaded_process(image_unified<Impl>& image, const QRect& rect, const Work& work, bool columns)
{
    static_assert(V == 0 || V == 1, "band runner template value is 0 (all cores) or 1 (one thread)");
    band_detail::make_pixels_own(image);
    band_detail::run_rectangle<Impl, V>(rect, columns, [&image, &work](const QRect& band) { work(image, band); });
}

// Rectangle form without an image, cut as the form of the same image type would cut it.
template <class Impl, int V, class Work>
void image_threaded_process(const QRect& rect, const Work& work, bool columns)
{
    static_assert(V == 0 || V == 1, "band runner template value is 0 (all cores) or 1 (one thread)");
    band_detail::run_rectangle<Impl, V>(rect, columns, work);
}

// Rectangle form without any image type, with a pool of its own.
template <int V, class Work>
void image_threaded_process(const QRect& rect, const Work& work, bool columns)
{
    static_assert(V == 0 || V == 1, "band runner template value is 0 (all cores) or 1 (one thread)");
    band_detail::run_rectangle<void, V>(rect, columns, work);
}

// Pixel-range form: work gets the image, the iterators of its band of whole rows and the
// band's byte offset from row 0. It runs on the same kept pool as the rectangle form.
template <class Impl, int V, class Work>
void image_threaded_process(image_unified<Impl>& image, const Work& work)
{
    static_assert(V == 0 || V == 1, "band runner template value is 0 (all cores) or 1 (one thread)");
    band_detail::make_pixels_own(image);
    const int bands = V == 1 ? 1 : custom_core_count();
    band_detail::run_pixel_ranges(image, bands, work, band_detail::pool_for<Impl, V>(bands));
}

} // namespace ks
