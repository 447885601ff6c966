#pragma once
#include <FreeImage.h>

#include <QByteArray>
#include <QString>

#include <cstddef>

// Memory of the big pixel buffers. A fresh buffer's pages are zero-filled by the kernel at
// first touch, and FreeImage touches a new bitmap's pixels on one thread as it clears them:
// about a quarter of a second per 96 MB on one core. Buffers from here are first touched in
// parallel bands (on large pages where the system allows), so the work after them starts on
// memory that is already there.
namespace ks {

// A FreeImage bitmap as FreeImage_AllocateT makes it (same type, depth, masks and pitch, every
// pixel 0); big ones hold pixel memory of their own, which unload_bitmap gives back. Null when
// the memory cannot be had.
FIBITMAP* allocate_bitmap(FREE_IMAGE_TYPE type, int width, int height, int bpp, unsigned red_mask = 0,
                          unsigned green_mask = 0, unsigned blue_mask = 0);

// Releases a bitmap of allocate_bitmap or of FreeImage itself (null is allowed). A bitmap of
// allocate_bitmap must be released here, not by FreeImage_Unload, or its pixels stay behind.
void unload_bitmap(FIBITMAP* bitmap);

// Whether the bitmap's pixels came from allocate_bitmap's own memory (for tests).
bool bitmap_has_own_memory(FIBITMAP* bitmap);

// Turns the rows upside down in place, as FreeImage_FlipVertical does, in parallel bands.
void flip_bitmap_rows(FIBITMAP* bitmap);

// The bytes of a whole file, read in parallel bands into memory touched in parallel. Empty
// when the file cannot be opened or read.
class file_contents {
public:
    explicit file_contents(const QString& path);
    ~file_contents();
    file_contents(const file_contents&) = delete;
    file_contents& operator=(const file_contents&) = delete;

    // The bytes without a copy; valid while this object lives.
    QByteArray bytes() const;

private:
    char* data = nullptr;
    size_t size = 0;
    size_t mapped = 0;
    QByteArray fallback; // what is not a regular file (a pipe, a device) is read the plain way
};

namespace bitmap_memory {
// Zeroed pages of at least `bytes` (their size in `mapped`), first touched in parallel bands
// when `touch` is set; release with free_pages. Null when the system refuses.
void* allocate_pages(size_t bytes, size_t& mapped, bool touch);
void free_pages(void* pages, size_t mapped);
} // namespace bitmap_memory

} // namespace ks
