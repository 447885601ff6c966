/*
 * Supplies big zeroed buffers from mmap whose pages are first touched in parallel bands, so the
 * kernel's zero-fill cost is spread over threads. allocate_pages rounds a request up to whole 2 MB
 * pages, aligns the block to a large-page boundary and can touch one byte per 4 KB page.
 * allocate_bitmap wraps such a block in a FreeImage bitmap and records it in a mutex-guarded
 * registry keyed by the bitmap; unload_bitmap looks it up there to unmap the pages after
 * FreeImage_Unload. file_contents takes the same pages untouched and lets its parallel pread do
 * the first touch.
 */
#include "ks/image/bitmap_memory.h"

#include "ks/image/image_threaded_process.h"

#include <QFile>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace ks {
namespace {

// Bitmaps below this are left to FreeImage: their clearing costs little.
constexpr size_t own_memory_from = size_t(4) << 20;
// Large pages where the kernel gives them on request; the unit of the parallel first touch.
constexpr size_t large_page = size_t(2) << 20;
constexpr size_t small_page = 4096;

// Start address and byte length of one bitmap's block, exactly as free_pages must hand them to
// munmap.
struct own_pages {
    void* pages;
    size_t mapped;
};

std::mutex registry_mutex;

// A function-local static, built on first use; every lookup and change happens under
// registry_mutex.
std::unordered_map<FIBITMAP*, own_pages>& registry()
{
    static std::unordered_map<FIBITMAP*, own_pages> bitmaps;
    return bitmaps;
}

// Runs work(first, last) over [0, count) in parallel bands.
template <class Work>
void in_bands(size_t count, Work work)
{
    if (count == 0)
        return;
    // A one-column rectangle of count rows, so each band's rows become the index range [top,
    // bottom + 1).
    image_threaded_process<0>(QRect(0, 0, 1, int(count)), [&work](const QRect& band) {
        work(size_t(band.top()), size_t(band.bottom()) + 1);
    }, false);
}

// FreeImage's own pitch: whole bytes of a line, rounded up to four.
size_t pitch_of(int width, int bpp)
{
    // Width 1001 at 24 bits: 3003 bytes, rounded to a pitch of 3004; width 1000 gives 3000
    // unchanged.
    const size_t line = (size_t(width) * size_t(bpp) + 7) / 8;
    return (line + 3) & ~size_t(3);
}

} // namespace

namespace bitmap_memory {

void* allocate_pages(size_t bytes, size_t& mapped, bool touch)
{
    mapped = 0;
    if (bytes == 0)
        return nullptr;
    // A request of 5 MB becomes 6 MB, three large pages.
    const size_t size = (bytes + large_page - 1) / large_page * large_page;
    // Over-map by one large page so the block can start on a large-page boundary.
    void* raw = mmap(nullptr, size + large_page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        return nullptr;
    const uintptr_t begin = reinterpret_cast<uintptr_t>(raw);
    // After trimming the unused head and tail, exactly [aligned, aligned + size) stays mapped,
    // which is what free_pages later unmaps.
    const uintptr_t aligned = (begin + large_page - 1) & ~uintptr_t(large_page - 1);
    if (aligned > begin)
        munmap(raw, aligned - begin);
    const uintptr_t tail = aligned + size;
    const uintptr_t raw_end = begin + size + large_page;
    if (raw_end > tail)
        munmap(reinterpret_cast<void*>(tail), raw_end - tail);
    char* pages = reinterpret_cast<char*>(aligned);
#ifdef MADV_HUGEPAGE
    madvise(pages, size, MADV_HUGEPAGE);
#endif
    if (touch) {
        // One store per 4 KB page commits every page; volatile keeps the compiler from dropping
        // the stores.
        in_bands(size / large_page, [pages](size_t first, size_t last) {
            for (size_t offset = first * large_page; offset < last * large_page; offset += small_page)
                reinterpret_cast<volatile char*>(pages)[offset] = 0;
        });
    }
    // Set only on success, so every failed path leaves mapped at 0.
    mapped = size;
    return pages;
}

void free_pages(void* pages, size_t mapped)
{
    if (pages && mapped)
        munmap(pages, mapped);
}

} // namespace bitmap_memory

FIBITMAP* allocate_bitmap(FREE_IMAGE_TYPE type, int width, int height, int bpp, unsigned red_mask, unsigned green_mask,
                          unsigned blue_mask)
{
    // The working types only; FreeImage keeps the others.
    if (type == FIT_RGB16)
        bpp = 48;
    else if (type == FIT_RGBA16)
        bpp = 64;
    else if (type != FIT_BITMAP)
        return FreeImage_AllocateT(type, width, height, bpp, red_mask, green_mask, blue_mask);
    // A non-positive width or height gives zero bytes, which falls under the threshold and is
    // passed to FreeImage.
    const size_t pitch = width > 0 && height > 0 ? pitch_of(width, bpp) : 0;
    const size_t bytes = pitch * size_t(std::max(height, 0));
    if (bytes < own_memory_from || bpp < 8)
        return FreeImage_AllocateT(type, width, height, bpp, red_mask, green_mask, blue_mask);
    size_t mapped = 0;
    void* pages = bitmap_memory::allocate_pages(bytes, mapped, true);
    if (!pages)
        return nullptr;
    // The bitmap is built over the pages instead of copying them, so the pages must stay mapped
    // until after FreeImage_Unload.
    FIBITMAP* bitmap = FreeImage_ConvertFromRawBitsEx(FALSE, static_cast<BYTE*>(pages), type, width, height, int(pitch),
                                                      unsigned(bpp), red_mask, green_mask, blue_mask, FALSE);
    if (!bitmap) {
        bitmap_memory::free_pages(pages, mapped);
        return nullptr;
    }
    // Registering is what lets unload_bitmap and bitmap_has_own_memory tell these bitmaps from
    // FreeImage's own.
    std::lock_guard<std::mutex> lock(registry_mutex);
    registry()[bitmap] = own_pages{pages, mapped};
    return bitmap;
}

void unload_bitmap(FIBITMAP* bitmap)
{
    if (!bitmap)
        return;
    // A bitmap missing from the registry keeps these empty values, and free_pages then does
    // nothing.
    own_pages pages{nullptr, 0};
    {
        std::lock_guard<std::mutex> lock(registry_mutex);
        auto found = registry().find(bitmap);
        if (found != registry().end()) {
            pages = found->second;
            registry().erase(found);
        }
    }
    // The header is released before its pixels are unmapped.
    FreeImage_Unload(bitmap);
    bitmap_memory::free_pages(pages.pages, pages.mapped);
}

bool bitmap_has_own_memory(FIBITMAP* bitmap)
{
    std::lock_guard<std::mutex> lock(registry_mutex);
    return registry().count(bitmap) != 0;
}

void flip_bitmap_rows(FIBITMAP* bitmap)
{
    if (!bitmap || !FreeImage_HasPixels(bitmap))
        return;
    const size_t pitch = FreeImage_GetPitch(bitmap);
    const int height = int(FreeImage_GetHeight(bitmap));
    BYTE* bits = FreeImage_GetBits(bitmap);
    // Each band swaps its rows of the upper half with their mirrors, through a line of its own.
    image_threaded_process<0>(QRect(0, 0, 1, height / 2), [bits, pitch, height](const QRect& band) {
        std::vector<BYTE> line(pitch);
        for (int y = band.top(); y <= band.bottom(); ++y) {
            BYTE* top = bits + size_t(y) * pitch;
            BYTE* bottom = bits + size_t(height - 1 - y) * pitch;
            std::memcpy(line.data(), top, pitch);
            std::memcpy(top, bottom, pitch);
            std::memcpy(bottom, line.data(), pitch);
        }
    }, false);
}

file_contents::file_contents(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat info {};
    // Pipes, devices and files of no reported size are read through QFile into fallback instead.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0) {
        ::close(fd);
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            fallback = file.readAll();
        return;
    }
    const size_t length = size_t(info.st_size);
    // bytes() hands out a QByteArray sized by an int, so longer files are left empty.
    if (length > size_t(INT32_MAX)) { // more than a byte array holds
        ::close(fd);
        return;
    }
    // No touch here: the parallel reads below are the first touch.
    data = static_cast<char*>(bitmap_memory::allocate_pages(length, mapped, false));
    if (!data) {
        ::close(fd);
        return;
    }
    // Bands of whole large pages, so each page is first touched by the thread that fills it.
    std::atomic<bool> failed{false};
    char* target = data;
    in_bands((length + large_page - 1) / large_page, [&](size_t first, size_t last) {
        size_t offset = first * large_page;
        const size_t end = std::min(length, last * large_page);
        // Checking failed lets every band stop soon after any other band fails.
        while (offset < end && !failed) {
            const ssize_t n = pread(fd, target + offset, end - offset, off_t(offset));
            // An interrupted read is retried; zero bytes means the file ended early and counts as
            // failure.
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                failed = true;
                break;
            }
            offset += size_t(n);
        }
    });
    ::close(fd);
    // On failure the pages are given back and the object reports no data.
    if (failed) {
        bitmap_memory::free_pages(data, mapped);
        data = nullptr;
        mapped = 0;
        return;
    }
    // Size is set only after every band has read its whole range.
    size = length;
}

file_contents::~file_contents()
{
    bitmap_memory::free_pages(data, mapped);
}

QByteArray file_contents::bytes() const
{
    if (!data)
        return fallback;
    // The array refers to the mapped pages without copying, so it is valid only while this object
    // lives.
    return QByteArray::fromRawData(data, int(size));
}

} // namespace ks
