#pragma once
#include "ks/foundation/core_count.h"
#include "ks/foundation/thread.h"
#include "ks/image/image_unified.h"
#include "ks/image/unified_pixel_iterator.h"

#include <QRect>

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <type_traits>
#include <vector>

// The band runner: cuts a rectangle (or the rows of a whole image) into bands, runs the bands
// on other threads and returns when every band of this call has finished. Each call counts its
// own bands, so calls from several threads on one instantiation do not wait for each other.
// A failure thrown in a band is caught there and rethrown to the caller after all bands ended.
//
// Template value 0: as many bands as "custom_core_count" says (at least one); 1: one band.
// Work that writes into a QImage-backed image may do so through data_row(), get() or the
// iterators: the runner makes the image's pixels its own before the bands start.
namespace ks {

namespace band_detail {

// Completion of one call: the bands still running and the first failure.
class call_state {
public:
    explicit call_state(int64_t bands) : remaining(bands) {}
    void finish(std::exception_ptr failure);
    // Waits for every band, then rethrows the first failure.
    void wait();

private:
    std::mutex mutex;
    std::condition_variable done;
    int64_t remaining;
    std::exception_ptr failure;
};

// The pool the calling thread is working for, if it is one of a band runner's workers: bands
// started from inside a band of the same pool run on the calling thread instead of waiting for
// workers that are busy waiting themselves.
const void*& current_pool();

// Band rectangles of one call, in order; a band that holds no line is empty (it is counted but
// its work is not called).
std::vector<QRect> cut_rectangle(const QRect& rect, int bands, bool columns);
// First rows of the bands of a whole image (bands + 1 values, the last one the height).
std::vector<int64_t> cut_rows(int64_t height, int bands);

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

template <class Impl>
void make_pixels_own(image_unified<Impl>& image)
{
    if constexpr (std::is_same<Impl, image_crossbreed>::value)
        image.impl.detach_pixels();
}

template <class Tag, int V>
void run_rectangle(const QRect& rect, bool columns, const std::function<void(const QRect&)>& band_work)
{
    const int bands = V == 1 ? 1 : custom_core_count();
    const std::vector<QRect> cut = cut_rectangle(rect, bands, columns);
    thread_pool<void>& threads = pool<Tag, V>(bands);
    call_state state(int64_t(cut.size()));
    if (current_pool() == &threads) {
        for (const QRect& band : cut) {
            std::exception_ptr failure;
            try {
                if (holds_lines(band))
                    band_work(band);
            } catch (...) {
                failure = std::current_exception();
            }
            state.finish(failure);
        }
    } else {
        for (const QRect& band : cut) {
            threads.enqueue([band, band_work, &state, &threads](thread&) {
                std::exception_ptr failure;
                const void* outer = current_pool();
                current_pool() = &threads;
                try {
                    if (holds_lines(band))
                        band_work(band);
                } catch (...) {
                    failure = std::current_exception();
                }
                current_pool() = outer;
                state.finish(failure);
            });
        }
    }
    state.wait();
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

// Runs work over row ranges of the whole image, each on a ks::thread of its own.
template <class Impl, class Work>
void run_pixel_ranges(image_unified<Impl>& image, int bands, const Work& work)
{
    const std::vector<int64_t> rows = cut_rows(image.height() > 0 ? image.height() : 0, bands);
    unsigned char* row0 = row_pointer(image, 0);
    const int32_t step = image.bytes_per_pixel();
    call_state state(bands);
    std::vector<std::unique_ptr<thread>> threads;
    threads.reserve(size_t(bands));
    for (int i = 0; i < bands; ++i) {
        unified_pixel_iterator<Impl> begin { row_pointer(image, rows[size_t(i)]), row0, image.width(), step };
        unified_pixel_iterator<Impl> end { row_pointer(image, rows[size_t(i) + 1]), row0, image.width(), step };
        const uint64_t offset = uint64_t(begin.pixel - row0);
        threads.push_back(std::make_unique<thread>());
        threads.back()->start([&image, &state, work, begin, end, offset](thread&) {
            std::exception_ptr failure;
            try {
                work(image, begin, end, offset);
            } catch (...) {
                failure = std::current_exception();
            }
            state.finish(failure);
        });
    }
    for (auto& t : threads)
        t->join();
    while (!threads.empty())
        threads.pop_back();
    state.wait();
}

} // namespace band_detail

// Rectangle form: work gets the image and its band of whole rows (or whole columns).
template <class Impl, int V>
void image_threaded_process(image_unified<Impl>& image, const QRect& rect,
    std::function<void(image_unified<Impl>&, const QRect&)> work, bool columns)
{
    static_assert(V == 0 || V == 1, "band runner template value is 0 (all cores) or 1 (one thread)");
    band_detail::make_pixels_own(image);
    band_detail::run_rectangle<Impl, V>(rect, columns, [&image, &work](const QRect& band) {
        auto band_work = work;
        band_work(image, band);
    });
}

// Rectangle form without an image, cut as the form of the same image type would cut it.
template <class Impl, int V>
void image_threaded_process(const QRect& rect, std::function<void(const QRect&)> work, bool columns)
{
    static_assert(V == 0 || V == 1, "band runner template value is 0 (all cores) or 1 (one thread)");
    band_detail::run_rectangle<Impl, V>(rect, columns, [&work](const QRect& band) {
        auto band_work = work;
        band_work(band);
    });
}

// Rectangle form without any image type, with a pool of its own.
template <int V>
void image_threaded_process(const QRect& rect, std::function<void(const QRect&)> work, bool columns)
{
    static_assert(V == 0 || V == 1, "band runner template value is 0 (all cores) or 1 (one thread)");
    band_detail::run_rectangle<void, V>(rect, columns, [&work](const QRect& band) {
        auto band_work = work;
        band_work(band);
    });
}

// Pixel-range form: work gets the image, the iterators of its band of whole rows and the
// band's byte offset from row 0.
template <class Impl, int V>
void image_threaded_process(image_unified<Impl>& image,
    std::function<void(image_unified<Impl>&, unified_pixel_iterator<Impl>, unified_pixel_iterator<Impl>, uint64_t)> work)
{
    static_assert(V == 0 || V == 1, "band runner template value is 0 (all cores) or 1 (one thread)");
    band_detail::make_pixels_own(image);
    band_detail::run_pixel_ranges(image, V == 1 ? 1 : custom_core_count(), work);
}

} // namespace ks
