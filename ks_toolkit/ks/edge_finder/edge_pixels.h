#pragma once
#include "ks/foundation/exception.h"
#include "ks/image/image_unified.h"

#include <string>
#include <type_traits>

// Pixel access shared by the edge finder's operations. The 1-byte plain image holds grey
// bytes; every other image type is read as 4-byte pixels (blue, green, red, alpha), whose
// alpha never decides whether a pixel is an edge.
namespace ks::edge_finder::detail {

template <class Impl>
constexpr int pixel_bytes = std::is_same<Impl, image_simple<1, unsigned char>>::value ? 1 : 4;

// Blue, green and red, or the grey byte.
template <class Impl>
constexpr int colour_bytes = pixel_bytes<Impl> == 1 ? 1 : 3;

template <class Impl>
unsigned char* row_bytes(const image_unified<Impl>& image, int y)
{
    return reinterpret_cast<unsigned char*>(image.impl.data_row(y));
}

template <int Bytes>
inline bool is_edge(const unsigned char* p)
{
    if constexpr (Bytes == 1)
        return p[0] != 0;
    else
        return (p[0] | p[1] | p[2]) != 0;
}

// QImage-backed images may share their pixels; a write outside the band runner detaches first.
template <class Impl>
void make_writable(image_unified<Impl>& image)
{
    if constexpr (std::is_same<Impl, image_crossbreed>::value)
        image.impl.detach_pixels();
}

// The 4-byte operations refuse FreeImage and QImage-backed images of any other depth instead
// of reading past their rows.
template <class Impl>
void require_pixel_bytes(const image_unified<Impl>& image, const char* operation)
{
    if (image.empty() || image.bytes_per_pixel() == pixel_bytes<Impl>)
        return;
    throw ks::exception(std::string("ERROR: ") + operation + " supports only images with " + std::to_string(pixel_bytes<Impl>)
        + " bytes per pixel, not " + std::to_string(image.bytes_per_pixel()) + ".");
}

} // namespace ks::edge_finder::detail
