#pragma once
#include "ks/image/image_simple.h"
#include "ks/image/qt_image_reader.h"

#include <QColor>
#include <QImage>

namespace ks {

// The image whose pixels live in a QImage (32-bit ARGB when the program builds it). The plain
// image part is always empty. Copy assignment shares the QImage's pixels; every write made
// through this class detaches them first, so two images never see each other's changes.
class image_crossbreed : public image_simple<4, unsigned char>, public QImage {
public:
    using pixel_type = pixel_argb;

    image_crossbreed() = default;
    // Reads an image file through Qt (read_qimage: a file too large for loading is not decoded)
    // and converts it to ARGB32; the bool and the tags are ignored.
    image_crossbreed(const QString& path, bool, const exif_tag_map&);
    // The same, with a JPEG decoded no larger than `needed` asks (read_qimage), and the reason
    // when nothing could be decoded.
    image_crossbreed(const QString& path, const needed_size& needed, QString* reason);
    // width x height ARGB32, every pixel set to value; the out-of-memory message when Qt refuses.
    image_crossbreed(int width, int height, const pixel_argb& value);
    image_crossbreed(const image_crossbreed& other);
    // Moving copies the pixels; the source keeps its own.
    image_crossbreed(image_crossbreed&& other);
    ~image_crossbreed();

    // Shares the source's pixels; reports an allocation failure with the out-of-memory message.
    image_crossbreed& operator=(const QImage& source);
    image_crossbreed& operator=(const image_crossbreed& other);
    image_crossbreed& operator=(image_crossbreed&& other);

    using QImage::bytesPerLine;
    using QImage::height;
    using QImage::width;
    int bytes_per_pixel() const { return depth() / 8; }
    int64_t bytes_per_line() const { return bytesPerLine(); }
    bool empty() const { return isNull(); }

    // Makes the pixels this image's own before a write (the band runner does it once per call).
    void detach_pixels();
    // Pixel at the clamped position. The writable form detaches shared pixels first.
    pixel_argb& get(int x, int y);
    const pixel_argb& get(int x, int y) const;
    // Row y for writing; the pixels must already be detached (detach_pixels).
    unsigned char* data_row(int y) const { return const_cast<unsigned char*>(constScanLine(y)); }

    image_unified<image_crossbreed> to_crossbreed() const;

    // width x height ARGB32 with the pixels unset. Big ones lie on pages first touched in
    // parallel bands (large pages where the system allows); a null image when memory is short.
    static QImage unset_pixels(int width, int height);
};

// The modal message that an image of that size could not be created. Off the GUI thread it
// is logged at once and the box is queued to the GUI thread.
void show_out_of_memory_message(int width, int height);

} // namespace ks

// The image tinted by the colour: each channel times the colour's channel / 255.
QImage operator*(QImage image, QColor colour);
