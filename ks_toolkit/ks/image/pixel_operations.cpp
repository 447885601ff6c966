// fill, pack, unpack_rg and average_color of the image facade.
#include "ks/foundation/scope_timer.h"
#include "ks/image/image_threaded_process.h"

#include <cstring>
#include <iostream>
#include <type_traits>

namespace ks {

namespace {

using grey_image = image_unified<image_simple<1, unsigned char>>;

template <class Impl>
constexpr bool is_crossbreed = std::is_same<Impl, image_crossbreed>::value;
template <class Impl>
constexpr bool is_freeimage = std::is_same<Impl, image_freeimage>::value;

// Negative sizes become 0, so an image without pixels gives an empty rectangle instead of an
// inverted one.
QRect whole(int width, int height)
{
    return QRect(0, 0, width > 0 ? width : 0, height > 0 ? height : 0);
}

// Only reports to standard output; callers return right after, leaving the image as it was.
void print_unsupported(const char* operation, int bytes_per_pixel, const char* supported)
{
    std::cout << operation << " does not support images with " << bytes_per_pixel << " bytes per pixel. " << supported << std::endl;
}

// Operations that write 4-byte pixels into a QImage-backed image first bring it to ARGB32.
void make_argb32(image_crossbreed& impl)
{
    // A null image is left alone. Any 32-bit format is kept as it is, not only ARGB32, while other
    // depths are replaced by an ARGB32 copy.
    if (!impl.isNull() && impl.depth() != 32)
        impl = impl.convertToFormat(QImage::Format_ARGB32);
}

} // namespace

template <class Impl>
void image_unified<Impl>::fill(const pixel_type& value)
{
    // Rows are written as arrays of pixel_type, so the pixels in memory must have that size. A
    // QImage is therefore first brought to 32 bits, and a FreeImage bitmap of another depth is
    // refused with a message.
    if constexpr (is_crossbreed<Impl>) {
        make_argb32(impl);
    } else if constexpr (is_freeimage<Impl>) {
        if (impl.bitmap && impl.bytes_per_pixel() != 4) {
            print_unsupported("fill", impl.bytes_per_pixel(), "Only 4 bytes per pixel are supported.");
            return;
        }
    }
    // The value is captured by copy for every band. QRect's right and bottom are inclusive, which
    // is why both loops use <=.
    image_threaded_process<Impl, 0>(*this, whole(width(), height()), [value](image_unified<Impl>& img, const QRect& band) {
        for (int y = band.top(); y <= band.bottom(); ++y) {
            auto* row = reinterpret_cast<pixel_type*>(img.impl.data_row(y));
            for (int x = band.left(); x <= band.right(); ++x)
                row[x] = value;
        }
    }, false);
}

template <class Impl>
void image_unified<Impl>::pack(const grey_image& red, const grey_image& green)
{
    scope_timer timer("pack", true, uint64_t(int64_t(width()) * height() * bytes_per_pixel()));
    *this = image_unified<Impl>(red.width(), red.height(), true);
    if constexpr (is_crossbreed<Impl>)
        make_argb32(impl);
    const bool same_red = width() == red.width() && height() == red.height();
    const bool same_green = width() == green.width() && height() == green.height();
    image_threaded_process<Impl, 0>(*this, whole(width(), height()), [&red, &green, same_red, same_green](image_unified<Impl>& img, const QRect& band) {
        for (int y = band.top(); y <= band.bottom(); ++y) {
            unsigned char* row = img.impl.data_row(y);
            const unsigned char* r = same_red ? red.impl.data_row(y) : nullptr;
            const unsigned char* g = same_green ? green.impl.data_row(y) : nullptr;
            for (int x = band.left(); x <= band.right(); ++x) {
                // In B, G, R, A byte order, red is byte 2 and green is byte 1 of each pixel: for x
                // = 3 they land at bytes 14 and 13. Blue and alpha are not written.
                if (r)
                    row[4 * x + 2] = r[x];
                if (g)
                    row[4 * x + 1] = g[x];
            }
        }
    }, false);
}

template <class Impl>
void image_unified<Impl>::unpack_rg(grey_image& red, grey_image& green) const
{
    scope_timer timer("unpack_rg", true, uint64_t(int64_t(width()) * height() * bytes_per_pixel()));
    // source points at this image or, after a conversion, at a local ARGB32 copy, so the const
    // original is never changed.
    const image_unified<Impl>* source = this;
    image_unified<Impl> converted;
    int bpp = bytes_per_pixel();
    if constexpr (is_crossbreed<Impl>) {
        // Images under 8 bits per pixel return without touching red or green.
        if (impl.depth() < 8)
            return;
        // Any other size, such as 3-byte RGB, is read from an ARGB32 copy, and bpp is set to 4 to
        // match that copy.
        if (bpp != 1 && bpp != 4) {
            converted.impl = impl.convertToFormat(QImage::Format_ARGB32);
            source = &converted;
            bpp = 4;
        }
    } else if constexpr (is_freeimage<Impl>) {
        if (!impl)
            return;
        if (bpp != 1 && bpp != 4) {
            print_unsupported("unpack_rg", bpp, "Only 1 or 4 bytes per pixel are supported.");
            return;
        }
    }
    const int w = width();
    const int h = height();
    // An output is reallocated only when its size differs; otherwise it is reused and its rows are
    // overwritten.
    if (red.width() != w || red.height() != h)
        red = grey_image(w, h);
    if (green.width() != w || green.height() != h)
        green = grey_image(w, h);
    image_threaded_process<0>(whole(w, h), [source, &red, &green, bpp, w](const QRect& band) {
        for (int y = band.top(); y <= band.bottom(); ++y) {
            const unsigned char* in = source->impl.data_row(y);
            unsigned char* r = red.impl.data_row(y);
            unsigned char* g = green.impl.data_row(y);
            // A grey source is copied into red one whole row at a time; green gets nothing in this
            // loop.
            if (bpp == 1) {
                std::memcpy(r, in, size_t(w));
                continue;
            }
            for (int x = band.left(); x <= band.right(); ++x) {
                r[x] = in[4 * x + 2];
                g[x] = in[4 * x + 1];
            }
        }
    }, false);
    // Runs after all bands are done: for a grey source, green was never written, so it becomes all
    // 0.
    if (bpp == 1)
        green.fill(pixel<1, unsigned char> { { 0 } });
}

template <class Impl>
pixel_argb image_unified<Impl>::average_color() const
{
    static_assert(is_crossbreed<Impl>, "average_color is a member of QImage-backed images");
    image_unified<Impl> converted;
    const image_unified<Impl>* source = this;
    // Depths other than 32 are averaged from an ARGB32 copy, so every pixel read below is four
    // bytes.
    if (!impl.isNull() && impl.depth() != 32) {
        converted.impl = impl.convertToFormat(QImage::Format_ARGB32);
        source = &converted;
    }
    uint64_t sums[3] = { 0, 0, 0 };
    using iterator = unified_pixel_iterator<Impl>;
    // Read only: the pixels are not detached, so a shared image stays shared.
    band_detail::run_pixel_ranges(const_cast<image_unified<Impl>&>(*source), 1,
        [&sums](image_unified<Impl>&, iterator begin, iterator end, uint64_t) {
            for (iterator it = begin; it != end; ++it) {
                // Bytes 2, 1 and 0 are red, green and blue in B, G, R, A order; alpha is not read.
                sums[0] += it.pixel[2];
                sums[1] += it.pixel[1];
                sums[2] += it.pixel[0];
            }
        });
    int64_t n = int64_t(width()) * height();
    // An image without pixels divides by 1, so its zero sums give opaque black, 0xff000000.
    if (n < 2)
        n = 1;
    // Example: two pixels with red 200 and 100 sum to 300; divided by 2 that gives 150, placed in
    // bits 16 to 23. Alpha is always 0xff.
    return pixel_argb(0xff000000u | uint32_t((sums[0] / uint64_t(n)) & 0xff) << 16 | uint32_t((sums[1] / uint64_t(n)) & 0xff) << 8
        | uint32_t((sums[2] / uint64_t(n)) & 0xff));
}

// The templates are defined only in this file, so only the types listed here link: fill for five
// types, pack and unpack_rg for three, and average_color for the QImage-backed one alone.
template void image_unified<image_simple<1, unsigned char>>::fill(const pixel_type&);
template void image_unified<image_simple<3, unsigned char>>::fill(const pixel_type&);
template void image_unified<image_simple<4, unsigned char>>::fill(const pixel_type&);
template void image_unified<image_freeimage>::fill(const pixel_type&);
template void image_unified<image_crossbreed>::fill(const pixel_type&);

template void image_unified<image_simple<4, unsigned char>>::pack(const grey_image&, const grey_image&);
template void image_unified<image_freeimage>::pack(const grey_image&, const grey_image&);
template void image_unified<image_crossbreed>::pack(const grey_image&, const grey_image&);

template void image_unified<image_simple<4, unsigned char>>::unpack_rg(grey_image&, grey_image&) const;
template void image_unified<image_freeimage>::unpack_rg(grey_image&, grey_image&) const;
template void image_unified<image_crossbreed>::unpack_rg(grey_image&, grey_image&) const;

template pixel_argb image_unified<image_crossbreed>::average_color() const;

} // namespace ks
