#pragma once
#include <FreeImage.h>
#include <QString>
#include <lcms2.h>

#include "support/test_support.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

// 16-bit TIFF scans made at test time, as a film scanner writes them.
namespace test_support {

// An RGB profile of its own (described "Scanner test RGB"), so a test sees it travel.
inline std::vector<uint8_t> make_profile()
{
    cmsCIExyY white{0.3127, 0.3290, 1.0};
    cmsCIExyYTRIPLE primaries{{0.64, 0.33, 1.0}, {0.21, 0.71, 1.0}, {0.15, 0.06, 1.0}};
    cmsToneCurve* curve = cmsBuildGamma(nullptr, 2.2);
    cmsToneCurve* curves[3] = {curve, curve, curve};
    cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsMLU* description = cmsMLUalloc(nullptr, 1);
    cmsMLUsetASCII(description, "en", "US", "Scanner test RGB");
    cmsWriteTag(profile, cmsSigProfileDescriptionTag, description);
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(profile, nullptr, &size);
    std::vector<uint8_t> bytes(size);
    cmsSaveProfileToMem(profile, bytes.data(), &size);
    cmsMLUfree(description);
    cmsFreeToneCurve(curve);
    cmsCloseProfile(profile);
    return bytes;
}

struct tiff_fixture {
    QString path;
    std::vector<uint8_t> profile;
};

// Writes a 16-bit RGB TIFF (48 bits per pixel) with the profile above; colour(x, y, rgb)
// fills the three 16-bit channels of pixel (x, y), y from the top.
template <class F>
bool write_tiff16(const QString& path, int width, int height, const std::vector<uint8_t>& profile, F colour)
{
    FIBITMAP* bitmap = FreeImage_AllocateT(FIT_RGB16, width, height);
    if (!bitmap)
        return false;
    for (int y = 0; y < height; ++y) {
        FIRGB16* row = reinterpret_cast<FIRGB16*>(FreeImage_GetScanLine(bitmap, height - 1 - y));
        for (int x = 0; x < width; ++x) {
            uint16_t rgb[3];
            colour(x, y, rgb);
            row[x].red = rgb[0];
            row[x].green = rgb[1];
            row[x].blue = rgb[2];
        }
    }
    if (!profile.empty())
        FreeImage_CreateICCProfile(bitmap, const_cast<uint8_t*>(profile.data()), long(profile.size()));
    const bool saved = FreeImage_Save(FIF_TIFF, bitmap, path.toLocal8Bit().constData(), TIFF_DEFAULT) != 0;
    FreeImage_Unload(bitmap);
    return saved;
}

// Noise in every channel: "scan.001.tif" in the folder.
inline tiff_fixture make_tiff(const QString& folder, int width, int height)
{
    tiff_fixture fixture{folder + "/scan.001.tif", make_profile()};
    write_tiff16(fixture.path, width, height, fixture.profile, [](int x, int y, uint16_t* rgb) {
        uint32_t n = noise(x, y);
        rgb[0] = uint16_t(((n >> 16) & 0xFF) * 257);
        rgb[1] = uint16_t(((n >> 8) & 0xFF) * 257);
        rgb[2] = uint16_t((n & 0xFF) * 257 + (x & 0xFF));
    });
    return fixture;
}

// A colour negative: the orange film base, a scene of soft gradients and patches seen in
// negative, and on the right the clear, bright film edge beyond the frame, its border tilted
// by tilt_degrees (positive: the border leans right going down) as on a scan laid in askew.
struct negative_layout {
    int edge_x;          // column of the border at the middle row
    double tilt_degrees; // lean of the border
};

inline double negative_edge_at(const negative_layout& layout, int height, int y)
{
    return layout.edge_x + (y - height / 2.0) * std::tan(layout.tilt_degrees * M_PI / 180.0);
}

inline bool make_negative_tiff(const QString& path, int width, int height, const negative_layout& layout)
{
    return write_tiff16(path, width, height, make_profile(), [&](int x, int y, uint16_t* rgb) {
        if (x >= negative_edge_at(layout, height, y)) {
            rgb[0] = rgb[1] = rgb[2] = 65000; // beyond the frame: light passes straight through
            return;
        }
        // The scene's brightness and colour, 0 ... 1.
        const double u = double(x) / width, v = double(y) / height;
        double r = 0.2 + 0.6 * u, g = 0.25 + 0.5 * v, b = 0.3 + 0.4 * (1 - u) * v;
        if ((x / 40 + y / 40) % 5 == 0) {
            r = 0.85;
            g = 0.3;
            b = 0.2;
        }
        const double n = (noise(x, y) & 0xFF) / 255.0 * 0.03;
        // In negative, on the orange base (strong red, less green, little blue).
        const double base[3] = {0.85, 0.55, 0.35};
        const double scene[3] = {r, g, b};
        for (int c = 0; c < 3; ++c) {
            const double value = base[c] * (1.0 - 0.8 * scene[c]) + n;
            rgb[c] = uint16_t(std::clamp(value, 0.0, 1.0) * 65535.0);
        }
    });
}

} // namespace test_support
