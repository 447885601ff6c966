#include "ks/image/image_threaded_process.h"

namespace ks::band_detail {

void call_state::finish(std::exception_ptr band_failure)
{
    std::lock_guard<std::mutex> guard(mutex);
    if (band_failure && !failure)
        failure = band_failure;
    // Notified under the lock: the caller cannot see zero and leave (destroying this) before.
    if (--remaining == 0)
        done.notify_all();
}

void call_state::wait()
{
    std::unique_lock<std::mutex> guard(mutex);
    done.wait(guard, [this] { return remaining == 0; });
    if (failure)
        std::rethrow_exception(failure);
}

const void*& current_pool()
{
    thread_local const void* pool = nullptr;
    return pool;
}

std::vector<QRect> cut_rectangle(const QRect& rect, int bands, bool columns)
{
    if (bands < 1)
        bands = 1;
    const int64_t first = columns ? rect.left() : rect.top();
    const int64_t last = columns ? rect.right() : rect.bottom();
    const int64_t lines = last - first + 1;
    const int64_t size = lines > 0 ? lines / bands : 0;
    std::vector<QRect> cut;
    cut.reserve(size_t(bands));
    int64_t start = first;
    for (int i = 0; i < bands; ++i, start += size) {
        const int64_t end = i == bands - 1 ? last : start + size - 1;
        if (columns)
            cut.push_back(QRect(QPoint(int(start), rect.top()), QPoint(int(end), rect.bottom())));
        else
            cut.push_back(QRect(QPoint(rect.left(), int(start)), QPoint(rect.right(), int(end))));
    }
    return cut;
}

std::vector<int64_t> cut_rows(int64_t height, int bands)
{
    if (bands < 1)
        bands = 1;
    const int64_t size = height / bands;
    std::vector<int64_t> rows(size_t(bands) + 1);
    for (int i = 0; i < bands; ++i)
        rows[size_t(i)] = i * size;
    rows[size_t(bands)] = height;
    return rows;
}

} // namespace ks::band_detail
