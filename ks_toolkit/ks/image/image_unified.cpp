#include "ks/image/image_unified.h"

#include "ks/foundation/exception.h"

namespace ks {

template <>
image_unified<image_freeimage>::image_unified(const QImage& source)
    : impl(source.width(), source.height(), false)
{
    if (source.width() <= 0 || source.height() <= 0 || !impl.bitmap)
        return;
    // FreeImage's 32-bit pixels are QImage's ARGB32 bytes; other depths are converted first.
    QImage argb = source.depth() == 32 ? source : source.convertToFormat(QImage::Format_ARGB32);
    if (argb.isNull())
        throw ks::exception("ERROR: the image could not be converted to 32 bits.");
    for (int y = 0; y < argb.height(); ++y)
        std::memcpy(impl.data_row(y), argb.constScanLine(y), size_t(argb.width()) * 4);
}

template <>
image_unified<image_crossbreed>::image_unified(const QImage& source)
{
    impl = source.copy();
}

} // namespace ks
