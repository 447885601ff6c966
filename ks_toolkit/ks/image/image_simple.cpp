/*
 * Implements a plain image of interleaved pixels and a shared handle to a heap QImage. allocate
 * takes blocks of 4 MiB or more as pages from bitmap_memory and smaller ones from malloc, then
 * aligns data_ inside the block. release rebuilds the block size from count_ to choose the
 * matching free, so count_ must stay equal to the count the block was allocated with. Copy
 * assignment builds a copy first and then moves it in. A shared_qimage handle makes an empty
 * QImage on first access, and each conversion returns a new handle.
 */
#include "ks/image/image_simple.h"

#include "ks/foundation/exception.h"
#include "ks/image/bitmap_memory.h"
#include "ks/image/image_crossbreed.h"
#include "ks/image/image_freeimage.h"
#include "ks/image/image_unified.h"

#include <cstdlib>
#include <new>

namespace ks {
namespace {

// Big blocks come as pages first touched in parallel bands (bitmap_memory.h); the block's
// size, which follows from the pixel count, says which kind a block is.
constexpr size_t own_pages_from = size_t(4) << 20;

// Rounds up to whole 2 MiB pages; this is the length given to free_pages. For example, 5 MiB plus
// one byte becomes 6 MiB.
size_t page_bytes(size_t bytes)
{
    constexpr size_t large_page = size_t(2) << 20;
    return (bytes + large_page - 1) / large_page * large_page;
}

} // namespace

template <int N, class T>
size_t image_simple<N, T>::block_bytes(int64_t count)
{
    // Adds 32 spare bytes: up to 16 are skipped to reach alignment and at least 16 remain after
    // the last pixel. For example, 1000 pixels of 3 bytes need 3032 bytes. A count of zero or less
    // needs 0.
    return count > 0 ? size_t(count) * N * sizeof(T) + 32 : 0;
}

template <int N, class T>
void image_simple<N, T>::allocate(int width, int height)
{
    width_ = width;
    height_ = height;
    // A side of zero or less gives an empty image with no block. The product is taken in 64 bits,
    // so 50000 by 50000 fits.
    count_ = (width > 0 && height > 0) ? int64_t(width) * height : 0;
    allocation_ = nullptr;
    data_ = nullptr;
    if (count_ == 0)
        return;
    const size_t bytes = block_bytes(count_);
    // release applies the same size test to tell page blocks from malloc blocks.
    if (bytes >= own_pages_from) {
        size_t mapped = 0;
        allocation_ = bitmap_memory::allocate_pages(bytes, mapped, true);
    } else {
        allocation_ = std::malloc(bytes);
    }
    // The image is emptied before throwing, so the destructor's release finds no block.
    if (!allocation_) {
        width_ = height_ = 0;
        count_ = 0;
        throw std::bad_alloc();
    }
    // First 16-byte boundary past the start, leaving at least 16 spare bytes after the pixels.
    data_ = reinterpret_cast<T*>((reinterpret_cast<uintptr_t>(allocation_) + 16) & ~uintptr_t(15));
}

template <int N, class T>
void image_simple<N, T>::release() noexcept
{
    // Rebuilt from count_, this size repeats allocate's choice between free_pages and free.
    const size_t bytes = block_bytes(count_);
    if (allocation_ && bytes >= own_pages_from)
        bitmap_memory::free_pages(allocation_, page_bytes(bytes));
    else
        std::free(allocation_);
    allocation_ = nullptr;
    data_ = nullptr;
    width_ = height_ = 0;
    count_ = 0;
}

template <int N, class T>
image_simple<N, T>::image_simple(int width, int height)
{
    allocate(width, height);
}

template <int N, class T>
image_simple<N, T>::image_simple(int width, int height, const pixel_type& value)
{
    allocate(width, height);
    auto* p = reinterpret_cast<pixel_type*>(data_);
    for (int64_t i = 0; i < count_; ++i)
        p[i] = value;
}

template <int N, class T>
image_simple<N, T>::image_simple(int width, int height, T fill_byte)
{
    allocate(width, height);
    for (int64_t i = 0; i < count_ * N; ++i)
        data_[i] = fill_byte;
}

template <int N, class T>
image_simple<N, T>::image_simple(const QString& path, bool, const exif_tag_map&)
{
    // The path is trimmed and the file decoded to ARGB32. A file that does not load gives a null
    // QImage of size 0, which leaves this image empty without an error.
    shared_qimage source = shared_qimage(path.trimmed()).converted(QImage::Format_ARGB32);
    const QImage& q = source.image();
    allocate(q.width(), q.height());
    for (int y = 0; y < height_; ++y) {
        const unsigned char* in = q.constScanLine(y);
        T* out = data_row(y);
        for (int x = 0; x < width_; ++x, in += 4, out += N) {
            if constexpr (N == 1) {
                // Grey is the plain mean of the first three bytes: (30 + 60 + 90) / 3 = 60.
                out[0] = T((unsigned(in[0]) + in[1] + in[2]) / 3);
            } else if constexpr (N == 3) {
                // The first three bytes are stored in reverse order.
                out[0] = in[2];
                out[1] = in[1];
                out[2] = in[0];
            } else {
                // Other channel counts copy the leading bytes as QImage stores them.
                for (int c = 0; c < N && c < 4; ++c)
                    out[c] = in[c];
            }
        }
    }
}

template <int N, class T>
image_simple<N, T>::image_simple(const image_freeimage& source)
{
    const int bpp = source.bytes_per_pixel();
    const image_freeimage* rows = &source;
    image_freeimage converted;
    // Only 1- and 4-channel images convert a source of another pixel size. Any other N with a
    // mismatched size throws before allocating.
    if (bpp != N) {
        if constexpr (N == 1) {
            converted = source;
            converted.convert_to_8_bits();
        } else if constexpr (N == 4) {
            converted = source;
            converted.convert_to_32_bits();
        } else {
            throw ks::exception("ERROR: unsupported image conversion.");
        }
        rows = &converted;
    }
    allocate(rows->width(), rows->height());
    // Rows are copied one at a time through each side's data_row, so the source's own row
    // addressing applies.
    for (int y = 0; y < height_; ++y)
        std::memcpy(data_row(y), rows->data_row(y), size_t(width_) * N * sizeof(T));
}

template <int N, class T>
image_simple<N, T>::image_simple(const image_simple& other)
{
    allocate(other.width_, other.height_);
    // An empty source allocates nothing, so there is nothing to copy.
    if (count_)
        std::memcpy(data_, other.data_, size_t(count_) * N * sizeof(T));
}

template <int N, class T>
image_simple<N, T>::image_simple(image_simple&& other) noexcept
    : width_(std::exchange(other.width_, 0))
    , height_(std::exchange(other.height_, 0))
    , allocation_(std::exchange(other.allocation_, nullptr))
    , data_(std::exchange(other.data_, nullptr))
    , count_(std::exchange(other.count_, 0))
{
}

template <int N, class T>
image_simple<N, T>& image_simple<N, T>::operator=(const image_simple& other)
{
    if (this == &other)
        return *this;
    // If allocating the copy throws, this image keeps its old pixels.
    image_simple copy(other);
    return *this = std::move(copy);
}

template <int N, class T>
image_simple<N, T>& image_simple<N, T>::operator=(image_simple&& other) noexcept
{
    if (this == &other)
        return *this;
    // The old block is freed with this image's own count_ before other's fields are taken.
    release();
    width_ = std::exchange(other.width_, 0);
    height_ = std::exchange(other.height_, 0);
    allocation_ = std::exchange(other.allocation_, nullptr);
    data_ = std::exchange(other.data_, nullptr);
    count_ = std::exchange(other.count_, 0);
    return *this;
}

template <int N, class T>
image_simple<N, T>::~image_simple()
{
    release();
}

template <int N, class T>
image_unified<image_crossbreed> image_simple<N, T>::to_crossbreed() const
{
    // Each instantiation compiles only one branch: the 1- and 3-channel images get just the throw.
    if constexpr (N != 4 || sizeof(T) != 1) {
        throw ks::exception("ERROR: to_crossbreed supports only images with 4 bytes per pixel.");
    } else {
        image_unified<image_crossbreed> result(width_, height_, false);
        // A null result, where Qt refused the size, is returned as it is. Otherwise its pixels are
        // made its own before they are written.
        if (width_ > 0 && height_ > 0 && !result.impl.isNull()) {
            result.impl.detach_pixels();
            for (int y = 0; y < height_; ++y)
                std::memcpy(result.impl.data_row(y), data_row(y), size_t(width_) * 4);
        }
        return result;
    }
}

// Only these three layouts are compiled, matching the extern declarations in the header.
template class image_simple<1, unsigned char>;
template class image_simple<3, unsigned char>;
template class image_simple<4, unsigned char>;

shared_qimage::shared_qimage(const QString& path)
    : ptr(std::make_shared<QImage>(path))
{
}

shared_qimage::shared_qimage(QSize size, QImage::Format format)
    : ptr(std::make_shared<QImage>(size, format))
{
    QImage& q = *ptr;
    if (!q.isNull()) {
        // Rows of 32-bit images have no padding, so width × height words cover the pixels. The
        // sizeInBytes bound keeps the loop inside the buffer.
        if (q.depth() == 32) {
            auto* words = reinterpret_cast<uint32_t*>(q.bits());
            const int64_t n = int64_t(q.width()) * q.height();
            for (int64_t i = 0; i < n && i * 4 < int64_t(q.sizeInBytes()); ++i)
                words[i] = 0;
        } else {
            q.fill(0);
        }
    } else if (size.width() != 0 || size.height() != 0) {
        show_out_of_memory_message(size.width(), size.height());
    }
}

QImage& shared_qimage::image() const
{
    // The first access of a default handle creates the QImage, which is why ptr is mutable.
    if (!ptr)
        ptr = std::make_shared<QImage>();
    return *ptr;
}

shared_qimage shared_qimage::converted(QImage::Format format, Qt::ImageConversionFlags flags) const
{
    return shared_qimage(image().convertToFormat(format, flags));
}

shared_qimage shared_qimage::converted(QImage::Format format, const QVector<QRgb>& colour_table, Qt::ImageConversionFlags flags) const
{
    return shared_qimage(image().convertToFormat(format, colour_table, flags));
}

} // namespace ks
