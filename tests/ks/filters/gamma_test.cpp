/*
 * Checks the gamma filter of ks::image_unified on 8-bit ARGB, 16-bit RGBA and several refused
 * inputs. Each test fills pixel bytes directly through impl, calls gamma with a power, and
 * compares bytes afterwards. Messages printed by gamma are read back by swapping std::cout's
 * buffer for the length of a call.
 */
#include "ks/image/image_unified.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>
#include <iostream>

namespace {

using fi_image = ks::image_unified<ks::image_freeimage>;
const float loading_power = 1.0f / 2.2f;

// Captures standard output while alive.
struct stdout_capture {
    std::stringstream text;
    // This is initialised after text because members initialise in declaration order, so the swap
    // points std::cout at a buffer that already exists. The destructor puts the previous buffer
    // back.
    std::streambuf* old = std::cout.rdbuf(text.rdbuf());
    ~stdout_capture() { std::cout.rdbuf(old); }
};

fi_image freeimage_of(FREE_IMAGE_TYPE type, int bpp, int w, int h)
{
    ks::image_freeimage impl;
    // FreeImage_AllocateT takes type, width, height and bits per pixel. The bitmap is stored in
    // impl, and impl is then moved into the unified wrapper.
    impl.bitmap = FreeImage_AllocateT(type, w, h, bpp);
    return fi_image(std::move(impl));
}

} // namespace

TEST(gamma, loading_power_worked_values_on_both_tables)
{
    uint32_t bits;
    // Compares the float's bit pattern rather than its value, so any change to the constant that
    // alters even the last bit fails here.
    std::memcpy(&bits, &loading_power, 4);
    EXPECT_EQ(bits, 0x3EE8BA2Eu);

    // 8-bit: blue, green, red mapped, alpha kept.
    const unsigned char in8[] = {0, 1, 2, 64, 128, 254, 255};
    // These match 255 × (v/255)^power rounded to the nearest integer: 128 gives about 186.4 → 186,
    // and 254 gives about 254.5 → 255.
    const unsigned char out8[] = {0, 21, 28, 136, 186, 255, 255};
    ks::image_unified<ks::image_crossbreed> argb(7, 1, false);
    argb.impl.detach_pixels();
    for (int i = 0; i < 7; ++i) {
        unsigned char* p = argb.impl.data_row(0) + i * 4;
        p[0] = p[1] = p[2] = in8[i];
        p[3] = 77;
    }
    argb.gamma(loading_power);
    for (int i = 0; i < 7; ++i) {
        const unsigned char* p = argb.impl.data_row(0) + i * 4;
        EXPECT_EQ(p[0], out8[i]) << int(in8[i]);
        EXPECT_EQ(p[2], out8[i]);
        EXPECT_EQ(p[3], 77);
    }

    // 16-bit: red, green, blue words mapped, alpha kept.
    const uint16_t in16[] = {0, 1, 256, 65534, 65535};
    // The same curve on 65535: 1 gives about 423.8 → 424, and 256 gives about 5270.
    const uint16_t out16[] = {0, 424, 5270, 65535, 65535};
    fi_image wide = freeimage_of(FIT_RGBA16, 64, 5, 1);
    auto* w = reinterpret_cast<uint16_t*>(wide.impl.data_row(0));
    for (int i = 0; i < 5; ++i) {
        w[i * 4] = w[i * 4 + 1] = w[i * 4 + 2] = in16[i];
        w[i * 4 + 3] = 1234;
    }
    wide.gamma(loading_power);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(w[i * 4], out16[i]) << in16[i];
        EXPECT_EQ(w[i * 4 + 2], out16[i]);
        EXPECT_EQ(w[i * 4 + 3], 1234);
    }
}

TEST(gamma, identity_zero_and_unsupported_or_bad_parameters)
{
    struct row {
        const char* name;
        float power;
        FREE_IMAGE_TYPE type;
        int bpp;
        unsigned char expected_first; // first byte after the call, from 100
        const char* message;          // part of what goes to standard output, or ""
    };
    // Each row starts from bytes of 100. Power 1 leaves 100 and power 0 yields 255, while the
    // refused cases must leave 100 and print the listed text.
    const row rows[] = {
        {"power 1 keeps 8-bit", 1.0f, FIT_BITMAP, 8, 100, ""},
        {"power 0 gives full scale", 0.0f, FIT_BITMAP, 8, 255, ""},
        {"negative power changes nothing", -1.0f, FIT_BITMAP, 32, 100, "is not supported; the image is unchanged"},
        {"NaN power changes nothing", std::nanf(""), FIT_BITMAP, 32, 100, "is not supported; the image is unchanged"},
        {"24-bit unsupported", 0.5f, FIT_BITMAP, 24, 100, "gamma does not support images with 3 bytes per pixel. Only 1, 4 or 8 bytes per pixel are supported."},
        {"16-bit grey unsupported", 0.5f, FIT_UINT16, 16, 100, "gamma does not support images with 2 bytes per pixel."},
    };
    for (const row& r : rows) {
        fi_image image = freeimage_of(r.type, r.bpp, 4, 3);
        for (int y = 0; y < 3; ++y)
            std::memset(image.impl.data_row(y), 100, size_t(4 * r.bpp / 8));
        stdout_capture out;
        image.gamma(r.power);
        EXPECT_EQ(image.impl.data_row(2)[0], r.expected_first) << r.name;
        if (*r.message) {
            EXPECT_NE(out.text.str().find(r.message), std::string::npos) << r.name << ": " << out.text.str();
        }
    }
    // The three-byte simple image is refused just like the 24-bit FreeImage bitmap, so its last
    // byte, 11 of 12, stays at 100.
    ks::image_unified<ks::image_simple<3, unsigned char>> rgb(2, 2);
    std::memset(rgb.impl.data(), 100, 12);
    stdout_capture out;
    rgb.gamma(0.5f);
    EXPECT_EQ(rgb.impl.data()[11], 100);
    EXPECT_NE(out.text.str().find("with 3 bytes per pixel"), std::string::npos);
}
