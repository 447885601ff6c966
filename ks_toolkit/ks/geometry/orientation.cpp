// Orientation correction: turns or mirrors an image in place by the loader's code.
#include "ks/foundation/exception.h"
#include "ks/foundation/scope_timer.h"
#include "ks/image/image_threaded_process.h"

#include <cstring>
#include <type_traits>

namespace ks {

namespace {

// An unfilled image of the same implementation and pixel layout, width x height.
template <class Impl>
image_unified<Impl> same_kind(const image_unified<Impl>& source, int width, int height)
{
    // For FreeImage the new bitmap keeps the source's image type, bit depth and colour masks, so
    // rows have the same pixel layout. A failed allocation throws. A palette is copied only when
    // the source uses colours and both bitmaps have one, because indexed pixels need it to mean
    // anything.
    if constexpr (std::is_same<Impl, image_freeimage>::value) {
        FIBITMAP* from = source.impl.bitmap;
        image_freeimage result;
        result.bitmap = FreeImage_AllocateT(FreeImage_GetImageType(from), width, height, int(FreeImage_GetBPP(from)),
                                            FreeImage_GetRedMask(from), FreeImage_GetGreenMask(from), FreeImage_GetBlueMask(from));
        if (!result.bitmap)
            throw ks::exception("ERROR: FreeImage could not allocate the turned image.");
        if (FreeImage_GetColorsUsed(from) > 0 && FreeImage_GetPalette(from) && FreeImage_GetPalette(result.bitmap))
            std::memcpy(FreeImage_GetPalette(result.bitmap), FreeImage_GetPalette(from), FreeImage_GetColorsUsed(from) * sizeof(RGBQUAD));
        return image_unified<Impl>(std::move(result));
    } else if constexpr (std::is_same<Impl, image_crossbreed>::value) {
        // For QImage the result keeps the source's format and colour table. A null image means the
        // allocation failed: the size is reported and std::bad_alloc is thrown.
        QImage result(width, height, source.impl.format());
        if (result.isNull()) {
            show_out_of_memory_message(width, height);
            throw std::bad_alloc();
        }
        result.setColorTable(source.impl.colorTable());
        image_crossbreed impl;
        impl = result;
        return image_unified<Impl>(std::move(impl));
    } else {
        // Any other implementation is built from the width and height alone.
        return image_unified<Impl>(Impl(width, height));
    }
}

// An opaque pixel of Bytes bytes, so that one assignment moves a whole pixel when no integer type
// of that size exists.
template <int Bytes>
struct pixel_bytes {
    unsigned char b[Bytes];
};

// Fills the band's rows of the result from the source; every result pixel is written once.
template <class Impl>
void turn_band(const image_unified<Impl>& source, image_unified<Impl>& result, int code, const QRect& band)
{
    // rw equals W for codes 2 to 4 and equals H for codes 5 to 8, where width and height swap.
    const int W = source.width(), H = source.height(), bpp = source.bytes_per_pixel();
    const int rw = result.width();
    auto copy = [&](auto tag) {
        using P = decltype(tag);
        for (int y = band.top(); y <= band.bottom(); ++y) {
            auto* out = reinterpret_cast<P*>(result.impl.data_row(y));
            switch (code) {
            // These codes keep the size. Code 2 reverses row y (a horizontal mirror). Code 3
            // reverses row H - 1 - y (a half turn). Code 4 copies row H - 1 - y unchanged (a
            // vertical flip).
            case 2:
            case 3:
            case 4: {
                const auto* in = reinterpret_cast<const P*>(source.impl.data_row(code == 2 ? y : H - 1 - y));
                if (code == 4) {
                    std::memcpy(out, in, size_t(rw) * sizeof(P));
                } else {
                    for (int x = 0; x < rw; ++x)
                        out[x] = in[W - 1 - x];
                }
                break;
            }
            // Trace for code 6 with W = 4 and H = 3: the result is 3 wide. Result row 0 reads
            // source column sx = 3 downward, so result (0, 0) comes from source (3, 0) and result
            // (2, 0) from source (3, 2).
            default: {
                // Result row y is source column sx, read down (5, 8) or up (6, 7) the rows.
                const int sx = (code == 5 || code == 8) ? y : W - 1 - y;
                const bool upward = code == 7 || code == 8;
                for (int x = 0; x < rw; ++x) {
                    const int sy = upward ? H - 1 - x : x;
                    out[x] = reinterpret_cast<const P*>(source.impl.data_row(sy))[sx];
                }
                break;
            }
            }
        }
    };
    // Each supported depth picks a copy type of exactly that many bytes. The 2, 4 and 8 byte
    // depths use plain integers.
    switch (bpp) {
    case 1: copy(pixel_bytes<1>{}); break;
    case 2: copy(uint16_t{}); break;
    case 3: copy(pixel_bytes<3>{}); break;
    case 4: copy(uint32_t{}); break;
    case 6: copy(pixel_bytes<6>{}); break;
    case 8: copy(uint64_t{}); break;
    case 12: copy(pixel_bytes<12>{}); break;
    case 16: copy(pixel_bytes<16>{}); break;
    default: throw ks::exception("ERROR: correct_orientation does not support images with " + std::to_string(bpp) + " bytes per pixel.");
    }
}

} // namespace

template <class Impl>
void image_unified<Impl>::correct_orientation(int code)
{
    // Code 1 and any code outside 2..8 leave the image untouched.
    if (code < 2 || code > 8)
        return;
    scope_timer timer(__PRETTY_FUNCTION__);
    const int W = width(), H = height();
    // An empty image returns before anything is allocated.
    if (W <= 0 || H <= 0)
        return;
    const bool swap = code >= 5;
    image_unified<Impl> result = same_kind(*this, swap ? H : W, swap ? W : H);
    const int bpp = bytes_per_pixel();
    // The throw happens here, before any band runs, and the image is left as it was.
    if (bpp != 1 && bpp != 2 && bpp != 3 && bpp != 4 && bpp != 6 && bpp != 8 && bpp != 12 && bpp != 16)
        throw ks::exception("ERROR: correct_orientation does not support images with " + std::to_string(bpp) + " bytes per pixel.");
    const image_unified<Impl>& source = *this;
    // Bands split the result's rows. Each band writes only its own rows and reads only the source,
    // which stays unchanged until the swap below.
    image_threaded_process<Impl, 0>(QRect(0, 0, result.width(), result.height()), [&](const QRect& band) {
        turn_band(source, result, code, band);
    }, false);

    // The profile is read from the current implementation before the move replaces it.
    if constexpr (std::is_same<Impl, image_freeimage>::value) {
        // The profile travels with the pixels.
        result.impl.set_icc_profile(impl.get_icc_profile());
        impl = std::move(result.impl);
    } else {
        impl = std::move(result.impl);
    }
}

// The template is defined only in this file, so these five implementations are the only ones that
// link.
template void image_unified<image_simple<1, unsigned char>>::correct_orientation(int);
template void image_unified<image_simple<3, unsigned char>>::correct_orientation(int);
template void image_unified<image_simple<4, unsigned char>>::correct_orientation(int);
template void image_unified<image_freeimage>::correct_orientation(int);
template void image_unified<image_crossbreed>::correct_orientation(int);

} // namespace ks
