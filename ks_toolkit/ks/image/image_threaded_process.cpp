/*
 * Holds the band runner's helpers that are not templates: a record of the first band failure, each
 * thread's current-pool slot, and the split of a rectangle or a height into bands.
 */
#include "ks/image/image_threaded_process.h"

namespace ks::band_detail {

void failure_record::keep(std::exception_ptr failure)
{
    // Bands may fail at once on several threads; the lock keeps one first failure and drops the
    // rest.
    std::lock_guard<std::mutex> guard(mutex);
    if (!first)
        first = std::move(failure);
}

void failure_record::rethrow_first()
{
    // Every band has returned: nothing writes first any more.
    if (first)
        std::rethrow_exception(first);
}

const void*& current_pool()
{
    thread_local const void* pool = nullptr;
    return pool;
}

QRect band_of(const QRect& rect, int bands, bool columns, int index)
{
    if (bands < 1)
        bands = 1;
    const int64_t first = columns ? rect.left() : rect.top();
    const int64_t last = columns ? rect.right() : rect.bottom();
    const int64_t lines = last - first + 1;
    // The last band takes the remainder: 10 rows in 4 bands give 0-1, 2-3, 4-5 and 6-9. With fewer
    // lines than bands, the early bands hold no line.
    const int64_t size = lines > 0 ? lines / bands : 0;
    const int64_t start = first + int64_t(index) * size;
    const int64_t end = index == bands - 1 ? last : start + size - 1;
    if (columns)
        return QRect(QPoint(int(start), rect.top()), QPoint(int(end), rect.bottom()));
    return QRect(QPoint(rect.left(), int(start)), QPoint(rect.right(), int(end)));
}

int64_t first_row_of(int64_t height, int bands, int index)
{
    if (bands < 1)
        bands = 1;
    // This matches band_of: a height of 10 in 4 bands starts at 0, 2, 4 and 6, and index 4 gives
    // 10.
    return index >= bands ? height : int64_t(index) * (height / bands);
}

} // namespace ks::band_detail
