#pragma once
// How the geometry operations reach the rows of the five image types, and the checks they
// make before touching any pixel.
#include "ks/foundation/exception.h"
#include "ks/geometry/line_drawing.h"
#include "ks/geometry/raster.h"
#include "ks/image/image_unified.h"

#include <cstring>
#include <string>
#include <type_traits>

namespace ks::geometry {

template <class Impl>
constexpr bool is_freeimage = std::is_same<Impl, image_freeimage>::value;
template <class Impl>
constexpr bool is_crossbreed = std::is_same<Impl, image_crossbreed>::value;

// The rows of an image; an image without pixels gives the empty view.
template <class Impl>
raster rows_of(const image_unified<Impl>& image)
{
    if (image.width() <= 0 || image.height() <= 0)
        return raster{};
    raster r;
    r.data = reinterpret_cast<uint8_t*>(image.impl.data_row(0));
    if (!r.data)
        return raster{};
    r.width = image.width();
    r.height = image.height();
    r.stride = int64_t(image.impl.bytes_per_line());
    r.bytes_per_pixel = image.bytes_per_pixel();
    return r;
}

// Rows to write into: a QImage-backed image first makes its pixels its own.
template <class Impl>
raster writable_rows_of(image_unified<Impl>& image)
{
    if constexpr (is_crossbreed<Impl>)
        if (!image.impl.isNull())
            image.impl.detach_pixels();
    return rows_of(image);
}

[[noreturn]] inline void refuse_pixel_size(const char* operation, int bytes_per_pixel, const char* supported)
{
    throw ks::exception(std::string("ERROR: ") + operation + " does not support images with " + std::to_string(bytes_per_pixel)
        + " bytes per pixel. " + supported);
}

// A source of 4-byte pixels: a QImage-backed image of another depth is converted to ARGB32 into
// storage; a FreeImage bitmap of another depth is refused before any pixel is read.
template <class Impl>
const image_unified<Impl>& four_byte_source(const image_unified<Impl>& image, image_unified<Impl>& storage, const char* operation)
{
    if constexpr (is_crossbreed<Impl>) {
        if (!image.impl.isNull() && image.impl.depth() != 32) {
            storage = image_unified<image_crossbreed>(image.impl.convertToFormat(QImage::Format_ARGB32));
            return storage;
        }
    } else if constexpr (is_freeimage<Impl>) {
        if (image.impl.bitmap && image.bytes_per_pixel() != 4)
            refuse_pixel_size(operation, image.bytes_per_pixel(), "Only 4 bytes per pixel are supported.");
    }
    return image;
}

// The same for an image drawn into: a QImage-backed image is converted in place.
template <class Impl>
void ensure_four_byte_target(image_unified<Impl>& image, const char* operation)
{
    if constexpr (is_crossbreed<Impl>) {
        if (!image.impl.isNull() && image.impl.depth() != 32)
            image.impl = image.impl.convertToFormat(QImage::Format_ARGB32);
    } else if constexpr (is_freeimage<Impl>) {
        if (image.impl.bitmap && image.bytes_per_pixel() != 4)
            refuse_pixel_size(operation, image.bytes_per_pixel(), "Only 4 bytes per pixel are supported.");
    }
}

template <class Pixel>
line_colour colour_of(const Pixel& pixel)
{
    static_assert(sizeof(Pixel) <= 4, "pixels of up to four bytes");
    line_colour c;
    std::memcpy(c.bytes, &pixel, sizeof(Pixel));
    return c;
}

} // namespace ks::geometry
