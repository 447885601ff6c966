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
        // Pixels only, as a plain load decodes them (no metadata, no ExifTool, no turn), and no
        // larger than the preview needs: a JPEG is reduced inside its decoder, and a file too
        // large for loading is not decoded at all.
        QSize stated;
        const ks::needed_size needed = [&stated](const QSize& size) {
            stated = size;
            return preview_size(size.width(), size.height());
        };
        ks::image_unified<ks::image_crossbreed> image;
        image.impl = ks::image_crossbreed(path, needed, nullptr);
        if (image.width() > 0 && image.height() > 0 && !stated.isEmpty()) {
            // The shape comes from the file's own size, not from the rounded one of a reduced decode.
            const QSize size = preview_size(stated.width(), stated.height());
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
