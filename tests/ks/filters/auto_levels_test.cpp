/*
 * Checks adjust_black_white on FreeImage bitmaps with 8 bits per channel (four bytes per pixel)
 * and 16 bits per channel (eight bytes). It also checks a one-byte grey image, which the call must
 * refuse. uniform and channel build and read small images, and each test compares the colour
 * channels and alpha after the call.
 */
#include "ks/image/image_unified.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iostream>
#include <sstream>

namespace {

using fi_image = ks::image_unified<ks::image_freeimage>;

// Builds a 5 by 4 image whose every pixel has value in its three colour channels and alpha in the
// fourth. bpp 4 gives an 8-bit BGRA bitmap; any other bpp gives a 16-bit RGBA one.
fi_image uniform(int bpp, uint16_t value, uint16_t alpha)
{
    ks::image_freeimage impl;
    impl.bitmap = FreeImage_AllocateT(bpp == 4 ? FIT_BITMAP : FIT_RGBA16, 5, 4, bpp * 8);
    fi_image image(std::move(impl));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) {
            if (bpp == 4) {
                unsigned char* p = image.impl.data_row(y) + x * 4;
                p[0] = p[1] = p[2] = (unsigned char)value;
                p[3] = (unsigned char)alpha;
            } else {
                auto* w = reinterpret_cast<uint16_t*>(image.impl.data_row(y)) + x * 4;
                w[0] = w[1] = w[2] = value;
                w[3] = alpha;
            }
        }
    return image;
}

uint16_t channel(const fi_image& image, int c)
{
    // Reads channel c of the last pixel, (4, 3); all pixels start equal.
    if (image.bytes_per_pixel() == 4)
        return image.impl.data_row(3)[4 * 4 + c];
    return reinterpret_cast<const uint16_t*>(image.impl.data_row(3))[4 * 4 + c];
}

} // namespace

TEST(adjust_black_white, uniform_images)
{
    struct row {
        const char* name;
        int bpp;
        uint16_t value;
        float percent;
        uint16_t expected;
    };
    // A uniform grey moves to mid scale in the rows (100 to 127, 30000 to 32767), while black and
    // white stay. A negative, 50 or NaN percent leaves the pixels as they were.
    const row rows[] = {
        {"grey 100 goes to 127", 4, 100, 0.1f, 127},
        {"black stays black", 4, 0, 0.1f, 0},
        {"white stays white", 4, 255, 0.1f, 255},
        {"16-bit 30000 goes to 32767", 8, 30000, 0.1f, 32767},
        {"16-bit white stays white", 8, 65535, 0.1f, 65535},
        {"negative percent changes nothing", 4, 100, -5.0f, 100},
        {"50 percent is refused", 4, 100, 50.0f, 100},
        {"NaN percent is refused", 8, 30000, std::nanf(""), 30000},
    };
    for (const row& r : rows) {
        fi_image image = uniform(r.bpp, r.value, r.bpp == 4 ? 200 : 40000);
        image.adjust_black_white(r.percent);
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(channel(image, c), r.expected) << r.name;
        // Alpha must keep its value at both depths.
        EXPECT_EQ(channel(image, 3), r.bpp == 4 ? 200 : 40000) << r.name << ": alpha";
    }
}

TEST(adjust_black_white, clips_the_share_at_each_end_of_a_ramp)
{
    // 1000 grey levels spread 0..65535 in one 16-bit image and 0..255 (with repeats) in one
    // 8-bit image: 1 % clipping sends the darkest 1 % to black and the brightest to white.
    for (int bpp : {4, 8}) {
        ks::image_freeimage impl;
        impl.bitmap = FreeImage_AllocateT(bpp == 4 ? FIT_BITMAP : FIT_RGBA16, 1000, 1, bpp * 8);
        fi_image image(std::move(impl));
        const double full = bpp == 4 ? 255.0 : 65535.0;
        for (int x = 0; x < 1000; ++x) {
            // x / 999 spreads the 1000 values evenly from 0 to full. In the 8-bit image about four
            // neighbouring x share each level.
            const auto v = uint16_t(std::lround(full * x / 999.0));
            if (bpp == 4)
                std::memset(image.impl.data_row(0) + x * 4, int(v), 3);
            else
                for (int c = 0; c < 3; ++c)
                    reinterpret_cast<uint16_t*>(image.impl.data_row(0))[x * 4 + c] = v;
        }
        image.adjust_black_white(1.0f);
        auto value = [&](int x) {
            return bpp == 4 ? double(image.impl.data_row(0)[x * 4]) : double(reinterpret_cast<uint16_t*>(image.impl.data_row(0))[x * 4]);
        };
        // 1 percent of 1000 pixels is 10 at each end. Pixel 0 must reach black and pixel 999
        // white. Pixels 20 and 979 lie outside the clipped share and must not reach either end,
        // and the middle must stay within 2 percent of half scale.
        EXPECT_EQ(value(0), 0) << bpp;
        EXPECT_EQ(value(999), full) << bpp;
        EXPECT_GT(value(20), 0) << bpp;
        EXPECT_LT(value(979), full) << bpp;
        EXPECT_NEAR(value(500), full / 2, full * 0.02) << bpp;
    }
}

TEST(adjust_black_white, unsupported_sizes_print_and_keep_pixels)
{
    std::stringstream text;
    // std::cout is redirected into text to catch the printed message. It is restored before the
    // checks so that later output reaches the console again.
    std::streambuf* old = std::cout.rdbuf(text.rdbuf());
    ks::image_unified<ks::image_simple<1, unsigned char>> grey(2, 2);
    std::memset(grey.impl.data(), 100, 4);
    grey.adjust_black_white(0.1f);
    std::cout.rdbuf(old);
    EXPECT_EQ(grey.impl.data()[3], 100);
    EXPECT_NE(text.str().find("adjust_black_white does not support images with 1 bytes per pixel. Only 4 or 8 bytes per pixel are supported."), std::string::npos) << text.str();
}
