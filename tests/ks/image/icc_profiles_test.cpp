// The compiled-in working-space profiles, read back through the resource system and checked
// with Little CMS against the published definitions of their colour spaces.
#include <lcms2.h>

#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// A CIE xy chromaticity pair.
struct xy {
    double x, y;
};

// Adobe RGB's single power curve: 563/256 is 2.19921875, so 0.5 decodes to about 0.218.
double adobe_rgb_decode(double v)
{
    return std::pow(v, 563.0 / 256.0);
}

// Inverse of the BT.709 / BT.2020 camera curve with the given alpha and beta.
double bt_decode(double v, double alpha, double beta)
{
    // Below 4.5 * beta the curve is linear; above it the power segment is undone. With BT.709,
    // 0.05 lies below 0.081 and gives 0.0111, while 1.0 gives exactly 1.
    return v < 4.5 * beta ? v / 4.5 : std::pow((v + alpha - 1.0) / alpha, 1.0 / 0.45);
}

double bt709_decode(double v)
{
    return bt_decode(v, 1.099, 0.018);
}

double bt2020_decode(double v)
{
    return bt_decode(v, 1.09929682680944, 0.018053968510807);
}

// One compiled-in profile, with the primaries, white point and decoding curve it must match; name
// becomes the test-name suffix.
struct profile_case {
    const char* name;
    const char* resource;
    const char* description;
    xy red, green, blue, white;
    double (*decode)(double);
};

// D65 white, shared by all three spaces.
const xy d65 = {0.3127, 0.3290};

const profile_case profiles[] = {
    {"adobe_rgb_1998", ":/data/icc/AdobeRGB1998.icc", "Adobe RGB (1998) compatible", {0.64, 0.33}, {0.21, 0.71}, {0.15, 0.06}, d65, adobe_rgb_decode},
    {"bt709", ":/data/icc/ITU-R_BT709.icc", "ITU-R BT.709", {0.64, 0.33}, {0.30, 0.60}, {0.15, 0.06}, d65, bt709_decode},
    {"bt2020", ":/data/icc/ITU-R_BT2020.icc", "ITU-R BT.2020", {0.708, 0.292}, {0.170, 0.797}, {0.131, 0.046}, d65, bt2020_decode},
};

// Lets unique_ptr close a Little CMS profile handle when it goes out of scope.
struct profile_closer {
    void operator()(void* p) const { cmsCloseProfile(p); }
};
using profile_ptr = std::unique_ptr<void, profile_closer>;

// Empty bytes when the resource is missing, which the size check or the null profile then reports.
QByteArray read_resource(const char* name)
{
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// 3x3 row-major inverse.
void invert(const double m[9], double out[9])
{
    // Cofactor expansion along the first row; each output is a cofactor of the transposed matrix
    // divided by it.
    double det = m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) + m[2] * (m[3] * m[7] - m[4] * m[6]);
    out[0] = (m[4] * m[8] - m[5] * m[7]) / det;
    out[1] = (m[2] * m[7] - m[1] * m[8]) / det;
    out[2] = (m[1] * m[5] - m[2] * m[4]) / det;
    out[3] = (m[5] * m[6] - m[3] * m[8]) / det;
    out[4] = (m[0] * m[8] - m[2] * m[6]) / det;
    out[5] = (m[2] * m[3] - m[0] * m[5]) / det;
    out[6] = (m[3] * m[7] - m[4] * m[6]) / det;
    out[7] = (m[1] * m[6] - m[0] * m[7]) / det;
    out[8] = (m[0] * m[4] - m[1] * m[3]) / det;
}

// Undoes the profile's chromatic adaptation to D50 and returns the chromaticity.
xy unadapted_xy(const double inverse_chad[9], const cmsCIEXYZ& adapted)
{
    // The inverse adaptation matrix takes the D50-adapted tag value back to the space's own white
    // before x = X/(X+Y+Z) and y = Y/(X+Y+Z) are taken.
    double X = inverse_chad[0] * adapted.X + inverse_chad[1] * adapted.Y + inverse_chad[2] * adapted.Z;
    double Y = inverse_chad[3] * adapted.X + inverse_chad[4] * adapted.Y + inverse_chad[5] * adapted.Z;
    double Z = inverse_chad[6] * adapted.X + inverse_chad[7] * adapted.Y + inverse_chad[8] * adapted.Z;
    double sum = X + Y + Z;
    return {X / sum, Y / sum};
}

class icc_profiles : public testing::TestWithParam<profile_case> {};

} // namespace

TEST_P(icc_profiles, opens_as_rgb_display_profile_with_d50_header_and_valid_id)
{
    const profile_case& c = GetParam();
    QByteArray bytes = read_resource(c.resource);
    // 128 bytes is the ICC header; anything shorter cannot be a profile.
    ASSERT_GE(bytes.size(), 128) << c.resource;
    profile_ptr profile(cmsOpenProfileFromMem(bytes.constData(), static_cast<cmsUInt32Number>(bytes.size())));
    ASSERT_TRUE(profile);
    EXPECT_EQ(cmsGetDeviceClass(profile.get()), cmsSigDisplayClass);
    EXPECT_EQ(cmsGetColorSpace(profile.get()), cmsSigRgbData);
    EXPECT_EQ(cmsGetPCS(profile.get()), cmsSigXYZData);

    char text[256] = {};
    // The description is read for US English and must match byte for byte.
    cmsGetProfileInfoASCII(profile.get(), cmsInfoDescription, "en", "US", text, sizeof text);
    EXPECT_STREQ(text, c.description);

    // Loading converts images whose profile header does not name D50 as illuminant; these
    // must keep their pixels, so the twelve bytes must be exactly D50 in s15.16.
    const unsigned char d50[12] = {0x00, 0x00, 0xF6, 0xD6, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0xD3, 0x2D};
    // The header's illuminant field sits at bytes 68 to 79.
    EXPECT_EQ(QByteArray(bytes.constData() + 68, 12), QByteArray(reinterpret_cast<const char*>(d50), 12));

    // The profile ID is the MD5 of the profile with flags, intent and ID zeroed.
    QByteArray zeroed = bytes;
    // Offsets 44, 64 and 84 hold the three header fields named above.
    std::fill(zeroed.begin() + 44, zeroed.begin() + 48, '\0');
    std::fill(zeroed.begin() + 64, zeroed.begin() + 68, '\0');
    std::fill(zeroed.begin() + 84, zeroed.begin() + 100, '\0');
    EXPECT_EQ(bytes.mid(84, 16).toHex(), QCryptographicHash::hash(zeroed, QCryptographicHash::Md5).toHex());
}

TEST_P(icc_profiles, primaries_and_white_point_are_the_published_ones)
{
    const profile_case& c = GetParam();
    QByteArray bytes = read_resource(c.resource);
    profile_ptr profile(cmsOpenProfileFromMem(bytes.constData(), static_cast<cmsUInt32Number>(bytes.size())));
    ASSERT_TRUE(profile);

    // The chad tag holds the nine doubles of the matrix that adapted the colorants to D50.
    auto* chad = static_cast<const double*>(cmsReadTag(profile.get(), cmsSigChromaticAdaptationTag));
    auto* white = static_cast<const cmsCIEXYZ*>(cmsReadTag(profile.get(), cmsSigMediaWhitePointTag));
    auto* red = static_cast<const cmsCIEXYZ*>(cmsReadTag(profile.get(), cmsSigRedColorantTag));
    auto* green = static_cast<const cmsCIEXYZ*>(cmsReadTag(profile.get(), cmsSigGreenColorantTag));
    auto* blue = static_cast<const cmsCIEXYZ*>(cmsReadTag(profile.get(), cmsSigBlueColorantTag));
    ASSERT_TRUE(chad && white && red && green && blue);
    double inverse_chad[9];
    invert(chad, inverse_chad);

    // Tag values are s15.16 numbers, good to about 1.5e-5.
    const double tolerance = 5e-5;
    const struct {
        const char* name;
        const cmsCIEXYZ* adapted;
        xy expected;
    } rows[] = {{"white", white, c.white}, {"red", red, c.red}, {"green", green, c.green}, {"blue", blue, c.blue}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        xy got = unadapted_xy(inverse_chad, *row.adapted);
        EXPECT_NEAR(got.x, row.expected.x, tolerance);
        EXPECT_NEAR(got.y, row.expected.y, tolerance);
    }
    // The colorants add up to the (adapted) white: full RGB is the white point.
    EXPECT_NEAR(red->X + green->X + blue->X, white->X, 1e-4);
    EXPECT_NEAR(red->Y + green->Y + blue->Y, white->Y, 1e-4);
    EXPECT_NEAR(red->Z + green->Z + blue->Z, white->Z, 1e-4);
}

TEST_P(icc_profiles, tone_curves_are_the_published_decoding_curves)
{
    const profile_case& c = GetParam();
    QByteArray bytes = read_resource(c.resource);
    profile_ptr profile(cmsOpenProfileFromMem(bytes.constData(), static_cast<cmsUInt32Number>(bytes.size())));
    ASSERT_TRUE(profile);
    for (cmsTagSignature tag : {cmsSigRedTRCTag, cmsSigGreenTRCTag, cmsSigBlueTRCTag}) {
        auto* curve = static_cast<const cmsToneCurve*>(cmsReadTag(profile.get(), tag));
        ASSERT_TRUE(curve);
        double worst = 0.0;
        double worst_at = 0.0;
        // 4097 evenly spaced inputs from 0 to 1, ends included, cover the linear toe of the BT
        // curves as well as the power segment.
        for (int i = 0; i <= 4096; ++i) {
            double v = i / 4096.0;
            double error = std::fabs(cmsEvalToneCurveFloat(curve, static_cast<float>(v)) - c.decode(v));
            if (error > worst) {
                worst = error;
                worst_at = v;
            }
        }
        // Curve parameters are s15.16 numbers; the two BT curves differ by far more than this.
        EXPECT_LT(worst, 2e-5) << "at " << worst_at;
    }
}

INSTANTIATE_TEST_SUITE_P(compiled_in, icc_profiles, testing::ValuesIn(profiles),
                         [](const testing::TestParamInfo<profile_case>& info) { return std::string(info.param.name); });

TEST(icc_profiles_in_use, srgb_primaries_land_where_photographers_know_them_in_adobe_rgb)
{
    QByteArray bytes = read_resource(":/data/icc/AdobeRGB1998.icc");
    profile_ptr adobe(cmsOpenProfileFromMem(bytes.constData(), static_cast<cmsUInt32Number>(bytes.size())));
    profile_ptr srgb(cmsCreate_sRGBProfile());
    ASSERT_TRUE(adobe && srgb);
    // Relative colorimetric keeps white at 255 in both spaces while the primaries move.
    cmsHTRANSFORM transform = cmsCreateTransform(srgb.get(), TYPE_RGB_8, adobe.get(), TYPE_RGB_8, INTENT_RELATIVE_COLORIMETRIC, 0);
    ASSERT_TRUE(transform);
    const struct {
        const char* name;
        unsigned char in[3];
        int out[3];
    } rows[] = {
        {"red", {255, 0, 0}, {219, 0, 0}},
        {"green", {0, 255, 0}, {144, 255, 60}},
        {"blue", {0, 0, 255}, {0, 0, 250}},
        {"white", {255, 255, 255}, {255, 255, 255}},
        {"black", {0, 0, 0}, {0, 0, 0}},
    };
    // sRGB red lands at about 219, not 255, because the wider Adobe RGB gamut holds the same
    // colour inside its cube; each channel may be off by 1.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        unsigned char out[3];
        cmsDoTransform(transform, row.in, out, 1);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(out[i], row.out[i], 1) << "channel " << i;
    }
    cmsDeleteTransform(transform);
}

TEST(icc_profiles_in_use, bt709_shares_srgb_primaries_and_white)
{
    QByteArray bytes = read_resource(":/data/icc/ITU-R_BT709.icc");
    profile_ptr bt709(cmsOpenProfileFromMem(bytes.constData(), static_cast<cmsUInt32Number>(bytes.size())));
    profile_ptr srgb(cmsCreate_sRGBProfile());
    ASSERT_TRUE(bt709 && srgb);
    // Both spaces share primaries and white, and the two curves meet at 0 and 255, so every corner
    // must map to itself.
    cmsHTRANSFORM transform = cmsCreateTransform(bt709.get(), TYPE_RGB_8, srgb.get(), TYPE_RGB_8, INTENT_RELATIVE_COLORIMETRIC, 0);
    ASSERT_TRUE(transform);
    // Same gamut: the corners of the cube stay the corners; only the tone curve differs.
    const unsigned char corners[][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}, {255, 255, 255}, {0, 0, 0}};
    for (const auto& corner : corners) {
        unsigned char out[3];
        cmsDoTransform(transform, corner, out, 1);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(out[i], corner[i], 1);
    }
    cmsDeleteTransform(transform);
}
