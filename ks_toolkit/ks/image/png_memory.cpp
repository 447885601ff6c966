// save_to_memory_fpng and load_from_memory_fpng: the pixel bytes as they lie in memory, as a
// PNG held in memory, without colour conversion, ICC data or metadata.
#include "ks/image/image_unified.h"
#include "ks/platform/fpng.h"

#include <cstring>
#include <type_traits>
#include <vector>

namespace ks {

namespace {

template <class Impl>
constexpr bool is_crossbreed = std::is_same<Impl, image_crossbreed>::value;
template <class Impl>
constexpr bool is_freeimage = std::is_same<Impl, image_freeimage>::value;

// The encoded bytes are copied into a memory_plain; an output of no bytes gives an empty block,
// since memory_plain keeps nothing for a count of 0.
memory_plain<char> encode(const unsigned char* pixels, int width, int height, int channels)
{
    std::vector<uint8_t> png;
    fpng::fpng_encode_image_to_memory(pixels, uint32_t(width), uint32_t(height), uint32_t(channels), png, 0);
    return memory_plain<char>(reinterpret_cast<const char*>(png.data()), int64_t(png.size()));
}

} // namespace

template <class Impl>
memory_plain<char> image_unified<Impl>::save_to_memory_fpng() const
{
    const int w = width();
    const int h = height();
    const int bpp = bytes_per_pixel();
    // An image without pixels gives an empty block instead of a PNG.
    if (w <= 0 || h <= 0 || bpp <= 0)
        return {};
    if constexpr (is_crossbreed<Impl>) {
        // A 32-bit QImage is encoded in place; other depths go through an ARGB32 copy. Rows of
        // 4-byte pixels carry no padding, so constBits is one packed run of w * h * 4 bytes.
        const QImage argb = impl.depth() == 32 ? static_cast<const QImage&>(impl) : impl.convertToFormat(QImage::Format_ARGB32);
        return encode(argb.constBits(), w, h, 4);
    } else if constexpr (is_freeimage<Impl>) {
        // FreeImage pads rows to 4 bytes; the encoder wants them packed.
        const int64_t row_bytes = int64_t(w) * bpp;
        // Example: w = 5 at 3 bytes per pixel gives 15-byte rows, which FreeImage pads to 16, so
        // the rows are first copied into a packed buffer.
        if (impl.bytes_per_line() == row_bytes)
            return encode(impl.data(), w, h, bpp);
        std::vector<unsigned char> packed(size_t(row_bytes * h));
        for (int y = 0; y < h; ++y)
            std::memcpy(packed.data() + row_bytes * y, impl.data_row(y), size_t(row_bytes));
        return encode(packed.data(), w, h, bpp);
    } else {
        // Plain images are passed as one block starting at data().
        return encode(reinterpret_cast<const unsigned char*>(impl.data()), w, h, bpp);
    }
}

template <class Impl>
bool image_unified<Impl>::load_from_memory_fpng(const memory_plain<char>& png)
{
    // An empty block fails at once and leaves the image unchanged.
    if (png.empty())
        return false;
    std::vector<uint8_t> decoded;
    uint32_t w = 0, h = 0, channels_in_file = 0;
    // A PNG that does not decode leaves the image as it was.
    if (fpng::fpng_decode_memory(png.data(), uint32_t(png.count()), decoded, w, h, channels_in_file, 4) != 0)
        return false;
    // Each row copy below reads w * 4 bytes from the decoded buffer, so the buffer must hold at
    // least h such rows.
    if (decoded.size() < size_t(w) * h * 4)
        return false;
    const uint8_t* in = decoded.data();
    if constexpr (is_crossbreed<Impl>) {
        // The fill colour is overwritten row by row. detach_pixels comes before data_row is
        // written through, and the loop stops if the image is null.
        impl = image_crossbreed(int(w), int(h), pixel_argb(0xffffffffu));
        impl.detach_pixels();
        for (uint32_t y = 0; y < h && !impl.isNull(); ++y)
            std::memcpy(impl.data_row(int(y)), in + size_t(y) * w * 4, size_t(w) * 4);
    } else if constexpr (is_freeimage<Impl>) {
        impl = image_freeimage(int(w), int(h), false);
        for (uint32_t y = 0; y < h && impl.bitmap; ++y)
            std::memcpy(impl.data_row(int(y)), in + size_t(y) * w * 4, size_t(w) * 4);
    } else {
        // The decoder always gives 4 bytes per pixel: 3-channel images keep the first three
        // bytes, grey images their mean, so nothing is written past the pixels.
        constexpr int N = Impl::channels;
        impl = Impl(int(w), int(h));
        unsigned char* out = impl.data();
        // in moves 4 bytes per step and out moves N, over count() pixels. Grey example: 30, 60 and
        // 90 give 180 / 3 = 60. With 1 or 3 channels, alpha is dropped.
        for (int64_t i = 0; i < impl.count(); ++i, in += 4, out += N) {
            if constexpr (N == 1)
                out[0] = (unsigned char)((unsigned(in[0]) + in[1] + in[2]) / 3);
            else
                std::memcpy(out, in, N);
        }
    }
    // All three paths reach this point once the image holds the decoded size.
    return true;
}

template memory_plain<char> image_unified<image_simple<1, unsigned char>>::save_to_memory_fpng() const;
template memory_plain<char> image_unified<image_simple<3, unsigned char>>::save_to_memory_fpng() const;
template memory_plain<char> image_unified<image_simple<4, unsigned char>>::save_to_memory_fpng() const;
template memory_plain<char> image_unified<image_freeimage>::save_to_memory_fpng() const;
template memory_plain<char> image_unified<image_crossbreed>::save_to_memory_fpng() const;
template bool image_unified<image_simple<1, unsigned char>>::load_from_memory_fpng(const memory_plain<char>&);
template bool image_unified<image_simple<3, unsigned char>>::load_from_memory_fpng(const memory_plain<char>&);
template bool image_unified<image_simple<4, unsigned char>>::load_from_memory_fpng(const memory_plain<char>&);
template bool image_unified<image_freeimage>::load_from_memory_fpng(const memory_plain<char>&);
template bool image_unified<image_crossbreed>::load_from_memory_fpng(const memory_plain<char>&);

} // namespace ks
