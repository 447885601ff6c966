#pragma once
#include "ks/image/exif_tag_map.h"
#include "ks/image/pixel.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <cstdint>
#include <memory>

namespace ks {

class image_freeimage;
class image_crossbreed;
template <class Impl>
class image_unified;

// N interleaved channels of T per pixel, rows top-down and tightly packed. The block holds
// count * N + 32 bytes with the pixels starting at the first 16-byte boundary past its start,
// so SIMD kernels may read 16 bytes past the last pixel.
template <int N, class T>
class image_simple {
public:
    using pixel_type = pixel<N, T>;
    static constexpr int channels = N;

    image_simple() = default;
    // Pixels are left unset.
    image_simple(int width, int height);
    image_simple(int width, int height, const pixel_type& value);
    // Every byte set to the value.
    image_simple(int width, int height, T fill_byte);
    // Reads an image file through QImage; the bool and the tags are accepted for the loader's sake.
    image_simple(const QString& path, bool, const exif_tag_map&);
    explicit image_simple(const image_freeimage& source);
    image_simple(const image_simple& other);
    image_simple(image_simple&& other) noexcept;
    image_simple& operator=(const image_simple& other);
    image_simple& operator=(image_simple&& other) noexcept;
    ~image_simple();

    int width() const { return width_; }
    int height() const { return height_; }
    int64_t count() const { return count_; }
    int bytes_per_pixel() const { return int(N * sizeof(T)); }
    int64_t bytes_per_line() const { return int64_t(width_) * N * int64_t(sizeof(T)); }
    T* data() const { return data_; }
    T* data_row(int y) const { return data_ + int64_t(y) * width_ * N; }
    pixel_type& get(int x, int y) const { return *reinterpret_cast<pixel_type*>(data_ + (int64_t(y) * width_ + x) * N); }
    bool empty() const { return count_ == 0; }

    // A QImage-backed copy of the pixels; only for N = 4, whose bytes are blue, green, red, alpha.
    image_unified<image_crossbreed> to_crossbreed() const;

protected:
    void allocate(int width, int height);
    void release() noexcept;
    static size_t block_bytes(int64_t count);

    int32_t width_ = 0;
    int32_t height_ = 0;
    void* allocation_ = nullptr;
    T* data_ = nullptr;
    int64_t count_ = 0;
};

// Shared ownership of one heap QImage; a handle without one makes an empty QImage on access.
class shared_qimage {
public:
    shared_qimage() = default;
    explicit shared_qimage(const QString& path);
    // Every pixel word zero (transparent black); the out-of-memory message when Qt refuses a non-empty size.
    shared_qimage(QSize size, QImage::Format format);

    int width() const { return image().width(); }
    int height() const { return image().height(); }
    shared_qimage converted(QImage::Format format, Qt::ImageConversionFlags flags = Qt::AutoColor) const;
    shared_qimage converted(QImage::Format format, const QVector<QRgb>& colour_table, Qt::ImageConversionFlags flags = Qt::AutoColor) const;
    QImage& image() const;

private:
    explicit shared_qimage(QImage&& image) : ptr(std::make_shared<QImage>(std::move(image))) {}
    mutable std::shared_ptr<QImage> ptr;
};

extern template class image_simple<1, unsigned char>;
extern template class image_simple<3, unsigned char>;
extern template class image_simple<4, unsigned char>;

} // namespace ks
