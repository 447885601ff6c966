// Writes the compiled-in RGB working-space profiles (resources/data/icc/) from the published
// primaries, white points and tone curves of their standards, with Little CMS.
//
//   make_icc_profiles <output folder>
//
// The output is byte-for-byte reproducible: the creation date is fixed and the profile ID is
// the MD5 of the profile with that date, so rerunning the tool changes nothing unless the
// definitions below change.
#include <lcms2.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct profile_definition {
    const char* file_name;
    const char* description;
    cmsCIExyYTRIPLE primaries;
    cmsCIExyY white;
    int curve_type;           // Little CMS parametric curve type
    double curve_params[5];   // decoding curve: encoded value -> linear light
};

const cmsCIExyY d65 = {0.3127, 0.3290, 1.0};

// Inverse of the ITU-R BT.709 / BT.2020 opto-electronic transfer function
// V = alpha L^0.45 - (alpha - 1) for L >= beta, V = 4.5 L below, written as Little CMS type 4:
// L = (a V + b)^g for V >= d, L = c V below.
constexpr double bt_alpha_709 = 1.099;
constexpr double bt_beta_709 = 0.018;
// BT.2020 gives the exact constants (1.099 and 0.018 are its 10-bit approximations).
constexpr double bt_alpha_2020 = 1.09929682680944;
constexpr double bt_beta_2020 = 0.018053968510807;

const profile_definition definitions[] = {
    // Adobe RGB (1998): pure gamma 563/256, exactly representable in every curve encoding.
    {"AdobeRGB1998.icc", "Adobe RGB (1998) compatible",
     {{0.64, 0.33, 1.0}, {0.21, 0.71, 1.0}, {0.15, 0.06, 1.0}}, d65,
     1, {563.0 / 256.0, 0, 0, 0, 0}},
    {"ITU-R_BT709.icc", "ITU-R BT.709",
     {{0.64, 0.33, 1.0}, {0.30, 0.60, 1.0}, {0.15, 0.06, 1.0}}, d65,
     4, {1.0 / 0.45, 1.0 / bt_alpha_709, (bt_alpha_709 - 1.0) / bt_alpha_709, 1.0 / 4.5, 4.5 * bt_beta_709}},
    {"ITU-R_BT2020.icc", "ITU-R BT.2020",
     {{0.708, 0.292, 1.0}, {0.170, 0.797, 1.0}, {0.131, 0.046, 1.0}}, d65,
     4, {1.0 / 0.45, 1.0 / bt_alpha_2020, (bt_alpha_2020 - 1.0) / bt_alpha_2020, 1.0 / 4.5, 4.5 * bt_beta_2020}},
};

// Header bytes 24..35: year, month, day, hour, minute, second, big-endian 16-bit each.
const unsigned short creation_date[6] = {2026, 12, 13, 0, 0, 0};

bool set_text(cmsHPROFILE profile, cmsTagSignature tag, const char* text)
{
    cmsMLU* mlu = cmsMLUalloc(nullptr, 1);
    bool ok = mlu && cmsMLUsetASCII(mlu, "en", "US", text) && cmsWriteTag(profile, tag, mlu);
    cmsMLUfree(mlu);
    return ok;
}

bool save(cmsHPROFILE profile, std::vector<unsigned char>& bytes)
{
    cmsUInt32Number size = 0;
    if (!cmsSaveProfileToMem(profile, nullptr, &size) || size == 0)
        return false;
    bytes.resize(size);
    return cmsSaveProfileToMem(profile, bytes.data(), &size) && size == bytes.size();
}

bool build(const profile_definition& d, std::vector<unsigned char>& bytes)
{
    cmsToneCurve* curve = cmsBuildParametricToneCurve(nullptr, d.curve_type, d.curve_params);
    if (!curve)
        return false;
    cmsToneCurve* curves[3] = {curve, curve, curve};
    // Display class, RGB data, XYZ connection space, version 4.3; the white point is adapted
    // to D50 with Bradford and the adaptation stored in the 'chad' tag.
    cmsHPROFILE profile = cmsCreateRGBProfile(&d.white, &d.primaries, curves);
    cmsFreeToneCurve(curve);
    if (!profile)
        return false;
    cmsSetHeaderRenderingIntent(profile, INTENT_PERCEPTUAL);
    bool ok = set_text(profile, cmsSigProfileDescriptionTag, d.description)
              && set_text(profile, cmsSigCopyrightTag, "No copyright, use freely")
              && save(profile, bytes);
    cmsCloseProfile(profile);
    if (!ok || bytes.size() < 128)
        return false;

    for (int i = 0; i < 6; ++i) {
        bytes[24 + 2 * i] = static_cast<unsigned char>(creation_date[i] >> 8);
        bytes[25 + 2 * i] = static_cast<unsigned char>(creation_date[i] & 0xFF);
    }
    // Reopening keeps the patched date; the ID is then computed over the final header.
    profile = cmsOpenProfileFromMem(bytes.data(), static_cast<cmsUInt32Number>(bytes.size()));
    if (!profile)
        return false;
    ok = cmsMD5computeID(profile) && save(profile, bytes);
    cmsCloseProfile(profile);
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    for (const auto& d : definitions) {
        std::vector<unsigned char> bytes;
        if (!build(d, bytes)) {
            std::fprintf(stderr, "could not build %s\n", d.file_name);
            return 1;
        }
        std::string path = std::string(argv[1]) + "/" + d.file_name;
        std::FILE* f = std::fopen(path.c_str(), "wb");
        bool written = f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
        if (f && std::fclose(f) != 0)
            written = false;
        if (!written) {
            std::fprintf(stderr, "could not write %s\n", path.c_str());
            return 1;
        }
        std::printf("%s: %zu bytes\n", path.c_str(), bytes.size());
    }
    return 0;
}
