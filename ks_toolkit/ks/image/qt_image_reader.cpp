// Qt's image readers behind a look at the file's header.
#include "ks/image/qt_image_reader.h"

#include "ks/image/image_load.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QImageReader>
#include <QString>

#include <algorithm>
#include <cstdint>

namespace ks {

namespace {

// Bytes per pixel of the decoder's result; never below the 4 of the working copy.
uint64_t decoded_bytes_per_pixel(QImage::Format format)
{
    const int bits = format == QImage::Format_Invalid ? 32 : QImage::toPixelFormat(format).bitsPerPixel();
    return std::max<uint64_t>(4, uint64_t(bits) / 8);
}

// Saturating: a header may state sizes whose product does not fit in 64 bits.
uint64_t working_bytes(uint64_t width, uint64_t height, uint64_t bytes_per_pixel)
{
    if (width != 0 && (height > UINT64_MAX / width || width * height > UINT64_MAX / bytes_per_pixel))
        return UINT64_MAX;
    return width * height * bytes_per_pixel;
}

void set_reason(QString* reason, const QString& text)
{
    if (reason)
        *reason = text;
}

QString unreadable(const QString& path)
{
    return QCoreApplication::translate("ks::image_load", "%1 could not be read as an image").arg(QFileInfo(path).fileName());
}

} // namespace

QSize jpeg_reduced_size(const QSize& stated, const QSize& needed)
{
    if (!stated.isValid() || !needed.isValid())
        return stated;
    // Rounded down: Qt's JPEG reader picks the decoder's scale from the ratio of the two sizes,
    // and the rounded-up size would tip it to the next larger scale. The decoder's extra row or
    // column is then scaled away by the reader.
    for (const int divisor : {8, 4, 2}) {
        const QSize reduced(stated.width() / divisor, stated.height() / divisor);
        if (reduced.width() >= needed.width() && reduced.height() >= needed.height() && !reduced.isEmpty())
            return reduced;
    }
    return stated;
}

QImage read_qimage(const QString& path, const needed_size& needed, QString* reason)
{
    QImageReader reader(path);
    // A full load turns the picture by the EXIF text itself; the decoder must not turn it too.
    reader.setAutoTransform(false);
    // The size comes from the header alone: Qt's decoders allocate whatever it states, and a
    // small file may state billions of pixels.
    const QSize stated = reader.size();
    if (!stated.isValid() || stated.isEmpty()) {
        set_reason(reason, unreadable(path));
        return QImage();
    }
    const uint64_t width = uint64_t(stated.width()), height = uint64_t(stated.height());
    const uint64_t bytes = working_bytes(width, height, decoded_bytes_per_pixel(reader.imageFormat()));
    if (bytes > max_working_image_bytes) {
        // The loader's own words for a file too large, so both read the same in every language.
        set_reason(reason, QCoreApplication::translate("ks::image_load", "Can't load %1. The image has %2 x %3 pixels; its working copy would need %4 MiB, more than the %5 MiB loading accepts.")
                               .arg(path).arg(width).arg(height).arg(bytes >> 20).arg(max_working_image_bytes >> 20));
        return QImage();
    }
    const QSize wanted = needed ? needed(stated) : QSize();
    if (wanted.isValid() && reader.format() == "jpeg" && reader.supportsOption(QImageIOHandler::ScaledSize)) {
        const QSize reduced = jpeg_reduced_size(stated, wanted);
        if (reduced != stated)
            reader.setScaledSize(reduced);
    }
    QImage image = reader.read();
    set_reason(reason, image.isNull() ? unreadable(path) : QString());
    return image;
}

} // namespace ks
