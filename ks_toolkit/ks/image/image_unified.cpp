#include "ks/image/image_unified.h"

namespace ks {

template <>
image_unified<image_freeimage>::image_unified(const QImage& source)
    : impl(source.width(), source.height(), false)
{
    if (source.width() <= 0 || source.height() <= 0)
        return;
    if (!impl.bitmap) {
        // The caller sees an image without pixels and stops.
        show_out_of_memory_message(source.width(), source.height());
        return;
    }
    // FreeImage's 32-bit pixels are the bytes of QImage's ARGB32 and RGB32; every other
    // format (RGBA8888 and the premultiplied ones among the 32-bit ones) is converted first.
    const bool same_bytes = source.format() == QImage::Format_ARGB32 || source.format() == QImage::Format_RGB32;
    const QImage argb = same_bytes ? source : source.convertToFormat(QImage::Format_ARGB32);
    if (argb.isNull()) {
        impl = image_freeimage();
        show_out_of_memory_message(source.width(), source.height());
        return;
    }
    for (int y = 0; y < argb.height(); ++y)
        std::memcpy(impl.data_row(y), argb.constScanLine(y), size_t(argb.width()) * 4);
}

template <>
image_unified<image_crossbreed>::image_unified(const QImage& source)
{
    impl = source.copy();
}

} // namespace ks
