/*
 * Implements the image whose pixels sit in an ARGB32 QImage. Constructors read a file through
 * read_qimage or fill a fresh buffer. Assignment shares the source's pixels, and writable pixel
 * access detaches shared pixels first. unset_pixels puts large buffers on pages from bitmap_memory
 * and gives them to QImage with a cleanup callback that returns those pages. The out-of-memory
 * message is shown at once on the GUI thread; on any other thread it is logged and queued to the
 * GUI thread.
 */
#include "ks/image/image_crossbreed.h"

#include "ks/image/bitmap_memory.h"
#include "ks/image/image_unified.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QMetaObject>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <limits>

namespace ks {

namespace {

// Below this a buffer's first touch costs little next to the work on it.
constexpr size_t own_pages_from = size_t(8) << 20;

// What release_pages needs to give the pages back: their start and the mapped length that
// allocate_pages reported through its out parameter.
struct page_block {
    void* pages;
    size_t mapped;
};

// QImage's cleanup callback. It frees the pages, then the block that carried their address and
// length.
void release_pages(void* info)
{
    auto* block = static_cast<page_block*>(info);
    bitmap_memory::free_pages(block->pages, block->mapped);
    delete block;
}

} // namespace

QImage image_crossbreed::unset_pixels(int width, int height)
{
    // The width bound keeps width * 4, the bytes per line passed to QImage as an int, from
    // overflowing. Sizes that are not positive go straight to the plain QImage below.
    if (width > 0 && height > 0 && width <= std::numeric_limits<int>::max() / 4) {
        // Computed in size_t. For example, 4000 x 3000 gives 48,000,000 bytes, which is above the
        // 8 MiB threshold, so that image gets its own pages.
        const size_t bytes = size_t(width) * size_t(height) * 4;
        size_t mapped = 0;
        void* pages = bytes >= own_pages_from ? bitmap_memory::allocate_pages(bytes, mapped, true) : nullptr;
        if (pages) {
            auto* block = new page_block{pages, mapped};
            // The QImage wraps the pages without owning them; release_pages is registered to free
            // them and the block.
            QImage image(static_cast<uchar*>(pages), width, height, width * 4, QImage::Format_ARGB32, &release_pages, block);
            if (!image.isNull())
                return image;
            // The wrapping failed, so the pages and the block are returned here, and the plain
            // allocation below is tried instead.
            release_pages(block);
        }
    }
    // Qt's own allocation. It is a null image when memory is short or the size is invalid.
    return QImage(width, height, QImage::Format_ARGB32);
}

image_crossbreed::image_crossbreed(const QString& path, bool, const exif_tag_map&)
    : image_crossbreed(path, needed_size(), nullptr)
{
}

image_crossbreed::image_crossbreed(const QString& path, const needed_size& needed, QString* reason)
    : QImage(read_qimage(path, needed, reason))
{
    // read_qimage may return any format. Converting in place to ARGB32 lets get() and data_row
    // treat every pixel as four bytes.
    if (!isNull() && format() != QImage::Format_ARGB32)
        convertTo(QImage::Format_ARGB32, Qt::ColorOnly);
}

image_crossbreed::image_crossbreed(int width, int height, const pixel_argb& value)
    : QImage(width, height, QImage::Format_ARGB32)
{
    // A null image for a nonzero size means Qt refused the allocation. A zero width or height
    // gives a null image with no message.
    if (width != 0 && height != 0 && isNull())
        show_out_of_memory_message(width, height);
    if (!isNull())
        QImage::fill(uint(value.value));
}

// QImage::copy() makes a deep copy, so the new image never shares pixels with other; the
// image_simple base starts empty.
image_crossbreed::image_crossbreed(const image_crossbreed& other)
    : image_simple<4, unsigned char>()
    , QImage(other.QImage::copy())
{
}

image_crossbreed::image_crossbreed(image_crossbreed&& other)
    : image_crossbreed(static_cast<const image_crossbreed&>(other))
{
}

image_crossbreed::~image_crossbreed() = default;

// Notes the source's size before assigning, so that a result of any other size is reported as out
// of memory.
image_crossbreed& image_crossbreed::operator=(const QImage& source)
{
    const QRect wanted = source.rect();
    if (source.isNull())
        QImage::operator=(QImage());
    else
        QImage::operator=(source);
    if (rect() != wanted)
        show_out_of_memory_message(width(), height());
    return *this;
}

image_crossbreed& image_crossbreed::operator=(const image_crossbreed& other)
{
    // Copy and move assignment both go through the QImage assignment, so both share pixels, and a
    // moved-from image keeps its own.
    return *this = static_cast<const QImage&>(other);
}

image_crossbreed& image_crossbreed::operator=(image_crossbreed&& other)
{
    return *this = static_cast<const QImage&>(other);
}

void image_crossbreed::detach_pixels()
{
    // isDetached() is false while another QImage shares the pixels; detach() then copies them, so
    // the write that follows stays private.
    if (!isNull() && !isDetached())
        QImage::detach();
}

pixel_argb& image_crossbreed::get(int x, int y)
{
    detach_pixels();
    // Detaching first makes the returned reference point into this image's own buffer, not into
    // one shared with a copy.
    return const_cast<pixel_argb&>(static_cast<const image_crossbreed*>(this)->get(x, y));
}

const pixel_argb& image_crossbreed::get(int x, int y) const
{
    // Coordinates out of range read the nearest edge pixel: x = -5 reads column 0, and x = width()
    // + 3 reads column width() - 1.
    x = std::clamp(x, 0, width() - 1);
    y = std::clamp(y, 0, height() - 1);
    // The index is computed in 64 bits so that y * width cannot overflow an int. It takes rows as
    // packed at width * 4 bytes, which holds for the ARGB32 buffers built here.
    return reinterpret_cast<const pixel_argb*>(constBits())[int64_t(y) * width() + x];
}

image_unified<image_crossbreed> image_crossbreed::to_crossbreed() const
{
    // Hands image_unified a QImage that shares these pixels; nothing is copied until one side
    // writes.
    return image_unified<image_crossbreed>(static_cast<const QImage&>(*this));
}

template <>
image_unified<image_crossbreed>::image_unified(const QString& path, bool decode_only, bool second, bool apply_orientation)
{
    // The flags come first: a decode-only load keeps the image's own.
    const QString suffix = QFileInfo(path).suffix().toLower();
    // The suffix is lower-cased first, so "Photo.JPG" sets is_jpeg just as "photo.jpg" does.
    is_jpeg = suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg");
    is_tiff = suffix == QLatin1String("tif") || suffix == QLatin1String("tiff");
    load(path, decode_only, second, apply_orientation);
}

namespace {

void show_out_of_memory_box(int width, int height)
{
    // A critical box with translated texts and the refused width and height appended. exec()
    // blocks until the user dismisses it.
    QMessageBox box(QMessageBox::Critical,
        QCoreApplication::translate("QObject", "Out Of Memory while creating an image."),
        QCoreApplication::translate("QObject", "There seems to be not enough usable memory.") + "\n"
            + QCoreApplication::translate("QObject", "You can work with smaller images or use a 64-bit version of this program to avoid this problem. %1 %2")
                  .arg(width)
                  .arg(height),
        QMessageBox::Ok);
    box.setDefaultButton(QMessageBox::Ok);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

} // namespace

void show_out_of_memory_message(int width, int height)
{
    // qobject_cast returns null under a plain QCoreApplication; then there is no GUI thread and
    // only the log line is written.
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (app && QThread::currentThread() == app->thread()) {
        show_out_of_memory_box(width, height);
        return;
    }
    // A message box belongs to the GUI thread: log now, and let the GUI thread show it.
    qCritical("%s: Out Of Memory while creating an image. %d %d", __PRETTY_FUNCTION__, width, height);
    if (app)
        QMetaObject::invokeMethod(app, [width, height] { show_out_of_memory_box(width, height); }, Qt::QueuedConnection);
}

} // namespace ks

QImage operator*(QImage image, QColor colour)
{
    // After conversion every pixel is four bytes. On a little-endian machine ARGB32 stores them as
    // blue, green, red, alpha, which is the order of factors.
    image = image.convertToFormat(QImage::Format_ARGB32);
    if (image.isNull())
        return image;
    const float factors[4] = {
        float(colour.blue()) / 255.0f,
        float(colour.green()) / 255.0f,
        float(colour.red()) / 255.0f,
        float(colour.alpha()) / 255.0f,
    };
    for (int y = 0; y < image.height(); ++y) {
        unsigned char* p = image.scanLine(y);
        for (int x = 0; x < image.width(); ++x, p += 4) {
            for (int c = 0; c < 4; ++c)
                p[c] = (unsigned char)std::min(255.0f, std::round(float(p[c]) * factors[c]));
        }
    }
    return image;
}
