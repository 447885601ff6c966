#pragma once
// A full-size temporary that outlives the call: the next call of the same size takes it again
// instead of paying for fresh pages. One is kept per image kind, and only up to a size, so a
// 100 MP scan does not hold its temporary after the work ends.
#include "ks/filters/filter_frame.h"

#include <cstdint>
#include <memory>
#include <mutex>

namespace ks {
namespace filter_frame {

// Temporaries up to this many bytes are kept between calls (a 24 MP image of 4-byte pixels).
constexpr uint64_t kept_scratch_limit = uint64_t(128) << 20;

inline uint64_t pixel_bytes_of(int width, int height, int bytes_per_pixel)
{
    return uint64_t(width > 0 ? width : 0) * uint64_t(height > 0 ? height : 0) * uint64_t(bytes_per_pixel);
}

// Takes the kept temporary of Impl when it has the size, else makes one (std::bad_alloc when it
// cannot); gives it back as it ends. Calls on several threads each get their own.
template <class Impl>
class kept_scratch {
public:
    kept_scratch(int width, int height)
    {
        {
            std::lock_guard<std::mutex> lock(mutex());
            image = std::move(slot());
        }
        if (!image || image->width() != width || image->height() != height) {
            // Made in place: moving a QImage-backed image copies its pixels.
            image = std::make_unique<image_unified<Impl>>();
            make_temporary_in(*image, width, height);
        }
    }
    ~kept_scratch()
    {
        if (!image || pixel_bytes_of(image->width(), image->height(), image->bytes_per_pixel()) > kept_scratch_limit)
            return;
        std::lock_guard<std::mutex> lock(mutex());
        slot() = std::move(image);
    }
    kept_scratch(const kept_scratch&) = delete;
    kept_scratch& operator=(const kept_scratch&) = delete;

    image_unified<Impl>& get() { return *image; }

private:
    static std::mutex& mutex()
    {
        static std::mutex m;
        return m;
    }
    static std::unique_ptr<image_unified<Impl>>& slot()
    {
        static std::unique_ptr<image_unified<Impl>> kept;
        return kept;
    }

    std::unique_ptr<image_unified<Impl>> image;
};

} // namespace filter_frame
} // namespace ks
