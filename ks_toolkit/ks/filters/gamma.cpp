// Gamma: every colour value v, as a fraction of full scale, becomes v^exponent, through a
// table built once per call.
#include "ks/foundation/scope_timer.h"
#include "ks/image/image_threaded_process.h"

#include <cmath>
#include <iostream>
#include <memory>
#include <type_traits>

namespace ks {

namespace {

void print_unsupported(int bytes_per_pixel)
{
    std::cout << "gamma" << " does not support images with " << bytes_per_pixel
              << " bytes per pixel. Only 1, 4 or 8 bytes per pixel are supported." << std::endl;
}

// Rounds half away from zero (lroundf) and clamps to 0 .. 255. E.g. exponent 2, level 128:
// 0.50196² ≈ 0.25197, × 255 ≈ 64.25 → 64. Exponent 0 maps every level, 0 included, to 255, as
// powf(x, 0) is 1.
void fill_table_8(unsigned char (&table)[256], float exponent)
{
    for (int i = 0; i < 256; ++i) {
        const float y = powf(float(i) / 255.0f, exponent);
        const long v = lroundf(255.0f * y);
        table[i] = (unsigned char)(v < 0 ? 0 : v > 255 ? 255 : v);
    }
}

// The exponent is already at least 0, so entries stay in 0 .. 65535; e.g. exponent 0.5, level
// 16384: about 0.5000038 × 65535 ≈ 32767.75 → 32768.
void fill_table_16(int64_t* table, float exponent)
{
    const double e = exponent;
    for (int i = 0; i < 65536; ++i)
        table[i] = llround(65535.0 * pow(double(i) / 65535.0, e));
}

template <class Impl>
void apply_8(image_unified<Impl>& image, float exponent, int bytes_per_pixel, scope_timer& timer)
{
    unsigned char table[256];
    fill_table_8(table, exponent);
    timer.lap("calc gamma lut 8bit", 0);
    // With one byte per pixel every byte of the band is a level; otherwise only the first three
    // bytes of each four-byte pixel change.
    const bool every_byte = bytes_per_pixel == 1;
    image_threaded_process<Impl, 0>(image, [&table, every_byte](image_unified<Impl>&, unified_pixel_iterator<Impl> begin, unified_pixel_iterator<Impl> end, uint64_t) {
        if (every_byte) {
            for (unsigned char* p = begin.pixel; p != end.pixel; ++p)
                *p = table[*p];
            return;
        }
        for (auto it = begin; it != end; ++it) {
            unsigned char* p = it.pixel; // blue, green, red, alpha: alpha stays
            p[0] = table[p[0]];
            p[1] = table[p[1]];
            p[2] = table[p[2]];
        }
    });
    timer.lap("apply lut", 0);
}

template <class Impl>
void apply_16(image_unified<Impl>& image, float exponent, scope_timer& timer)
{
    // 512 KiB of entries, so it lives on the heap rather than the stack; the lambda takes a plain
    // pointer to it.
    std::unique_ptr<int64_t[]> table(new int64_t[65536]);
    fill_table_16(table.get(), exponent);
    timer.lap("calc gamma lut 16bit", 0);
    const int64_t* t = table.get();
    image_threaded_process<Impl, 0>(image, [t](image_unified<Impl>&, unified_pixel_iterator<Impl> begin, unified_pixel_iterator<Impl> end, uint64_t) {
        for (auto it = begin; it != end; ++it) {
            // Four 16-bit words per pixel; the cast narrows each int64 entry, which is already
            // within 0 .. 65535.
            auto* w = reinterpret_cast<uint16_t*>(it.pixel); // red, green, blue, alpha: alpha stays
            w[0] = uint16_t(t[w[0]]);
            w[1] = uint16_t(t[w[1]]);
            w[2] = uint16_t(t[w[2]]);
        }
    });
    timer.lap("apply lut", 0);
}

} // namespace

template <class Impl>
void image_unified<Impl>::gamma(float exponent)
{
    scope_timer timer("gamma");
    // Level 0 has no finite negative power: such an exponent (or NaN) changes nothing.
    if (!(exponent >= 0.0f)) {
        std::cout << "gamma" << ": exponent " << exponent << " is not supported; the image is unchanged." << std::endl;
        return;
    }
    // Simple kinds choose at compile time: three bytes per pixel is refused, and one and four pass
    // their channel count as the byte count. Other kinds check bytes_per_pixel at run time, with 8
    // meaning four 16-bit channels.
    if constexpr (std::is_same<Impl, image_simple<3, unsigned char>>::value) {
        print_unsupported(3);
    } else if constexpr (std::is_same<Impl, image_simple<1, unsigned char>>::value || std::is_same<Impl, image_simple<4, unsigned char>>::value) {
        apply_8(*this, exponent, Impl::channels, timer);
    } else {
        const int bpp = bytes_per_pixel();
        if (bpp == 8)
            apply_16(*this, exponent, timer);
        else if (bpp == 4 || bpp == 1)
            apply_8(*this, exponent, bpp, timer);
        else
            print_unsupported(bpp);
    }
}

// Every image kind gets its own definition here, the three-byte one included, though it only
// prints the notice.
template void image_unified<image_simple<1, unsigned char>>::gamma(float);
template void image_unified<image_simple<3, unsigned char>>::gamma(float);
template void image_unified<image_simple<4, unsigned char>>::gamma(float);
template void image_unified<image_freeimage>::gamma(float);
template void image_unified<image_crossbreed>::gamma(float);

} // namespace ks
