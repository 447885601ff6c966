#include "thumbnail_preview.h"

#include "ks/image/image_unified.h"

#include <QString>

#include <algorithm>

QSize preview_size(int width, int height)
{
    const double ratio = double(width) / double(height);
    if (ratio > 1.4)
        return QSize(224, std::max(1, int(224.0 / ratio)));
    return QSize(std::max(1, int(160.0 * ratio)), 160);
}

const QImage& no_preview_image()
{
    static const QImage image = QImage(":/images/no_preview.png").convertToFormat(QImage::Format_ARGB32);
    return image;
}

QImage make_preview(const QString& path) noexcept
{
    try {
        // Pixels only: a preview needs no metadata, and a plain decode starts no ExifTool.
        ks::image_unified<ks::image_crossbreed> image;
        if (image.load(path, true, false, true) && image.width() > 0 && image.height() > 0) {
            const QSize size = preview_size(image.width(), image.height());
            ks::image_unified<ks::image_crossbreed> scaled = image.scaled_fast(size.width(), size.height());
            const QImage& preview = scaled.impl;
            if (preview.size() == size)
                return preview;
        }
    } catch (...) {
        // A preview that cannot be made is shown as such; the strip reports nothing.
    }
    try {
        return no_preview_image();
    } catch (...) {
        return QImage();
    }
}
