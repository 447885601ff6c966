/*
 * Writes ks::lut_rgba_variable tables as ICC profiles with save_as_icc, then reads them back with
 * Little CMS, a raw tag parse and the exiftool command. The checks cover the header class, colour
 * spaces, version and manufacturer, and the description taken from the title or the file name.
 * They also cover the grid size and the colours through a transform to sRGB. An unwritable path
 * must give a warning and no file.
 */
#include "lut_test_support.h"

#include "support/test_support.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <lcms2.h>

#include <cstring>

namespace {

QString scratch()
{
    // One scratch folder, shared by all tests in the file and made on the first call.
    static QString dir = test_support::scratch_dir("lut_icc_writer");
    return dir;
}

QStringList warnings;
// Message handler that keeps only warnings; it is installed around a single call.
void capture(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type == QtWarningMsg)
        warnings << text;
}

// The grid's point count, read from the raw 'mAB ' tag.
int grid_points(cmsHPROFILE h)
{
    // A null buffer makes cmsReadRawTag report the tag's size.
    cmsUInt32Number size = cmsReadRawTag(h, cmsSigAToB0Tag, nullptr, 0);
    std::vector<unsigned char> tag(size);
    cmsReadRawTag(h, cmsSigAToB0Tag, tag.data(), size);
    if (size < 32 || std::memcmp(tag.data(), "mAB ", 4) != 0)
        return -1;
    // In the ICC lutAToB layout, bytes 24 to 27 hold the big-endian offset of the colour table.
    // The table's first byte is the grid point count of the first input channel, and an offset
    // past the tag gives -1.
    uint32_t clut = uint32_t(tag[24]) << 24 | uint32_t(tag[25]) << 16 | uint32_t(tag[26]) << 8 | tag[27];
    return clut < size ? tag[clut] : -1;
}

std::string description_of(cmsHPROFILE h)
{
    char text[256] = {};
    cmsGetProfileInfoASCII(h, cmsInfoDescription, "en", "US", text, sizeof text);
    return text;
}

} // namespace

TEST(icc_lut_writer, profile_header_and_tags)
{
    for (unsigned edge : {17u, 32u}) {
        ks::lut_rgba_variable t(edge, true);
        QString path = scratch() + "/my grade.final.icc";
        ASSERT_TRUE(t.save_as_icc(path, "SecretProgram", "SecretAuthor", "unused"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QByteArray bytes = f.readAll();
        // The program and author arguments must not appear anywhere in the file.
        EXPECT_FALSE(bytes.contains("SecretProgram"));
        EXPECT_FALSE(bytes.contains("SecretAuthor"));
        cmsHPROFILE h = cmsOpenProfileFromMem(bytes.constData(), cmsUInt32Number(bytes.size()));
        ASSERT_TRUE(h);
        EXPECT_EQ(cmsGetDeviceClass(h), cmsSigInputClass);
        EXPECT_EQ(cmsGetColorSpace(h), cmsSigRgbData);
        EXPECT_EQ(cmsGetPCS(h), cmsSigXYZData);
        EXPECT_NEAR(cmsGetProfileVersion(h), 4.2, 1e-9);
        EXPECT_EQ(cmsGetHeaderManufacturer(h), 0x4B735476u);
        // The description is the file name without its last suffix, with the inner dot kept.
        EXPECT_EQ(description_of(h), "my grade.final");
        cmsUInt8Number id[16], zero[16] = {};
        cmsGetHeaderProfileID(h, id);
        EXPECT_NE(std::memcmp(id, zero, 16), 0);
        EXPECT_EQ(grid_points(h), int(edge));
        cmsCloseProfile(h);
    }
    // A title, once set, takes the place of the file name.
    ks::lut_rgba_variable titled(2, true);
    titled.title = "Own title";
    ASSERT_TRUE(titled.save_as_icc(scratch() + "/t.icc", "", "", ""));
    cmsHPROFILE h = cmsOpenProfileFromFile(qPrintable(scratch() + "/t.icc"), "r");
    ASSERT_TRUE(h);
    EXPECT_EQ(description_of(h), "Own title");
    cmsCloseProfile(h);
}

TEST(icc_lut_writer, little_cms_reads_the_table_back)
{
    // Relative colorimetric from our profile to sRGB gives the table's colours back.
    ks::lut_rgba_variable t = lut_test::table_of(9, lut_test::asymmetric);
    QString path = scratch() + "/asymmetric.icc";
    ASSERT_TRUE(t.save_as_icc(path, "", "", ""));
    cmsHPROFILE ours = cmsOpenProfileFromFile(qPrintable(path), "r");
    ASSERT_TRUE(ours);
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    // Without cache and optimisation, Little CMS evaluates the stored pipeline, so the check reads
    // the table as written.
    cmsHTRANSFORM x = cmsCreateTransform(ours, TYPE_RGB_FLT, srgb, TYPE_RGB_FLT, INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOCACHE | cmsFLAGS_NOOPTIMIZE);
    ASSERT_TRUE(x);
    for (int i : {0, 2, 8})
        for (int j : {0, 5, 8})
            for (int k : {0, 3, 8}) {
                float in[3] = {i / 8.0f, j / 8.0f, k / 8.0f}, out[3];
                cmsDoTransform(x, in, out, 1);
                auto expected = lut_test::asymmetric(in[0], in[1], in[2]);
                for (int c = 0; c < 3; ++c)
                    EXPECT_NEAR(out[c], expected[c], 0.0005) << i << " " << j << " " << k << " channel " << c;
            }
    cmsDeleteTransform(x);
    cmsCloseProfile(srgb);
    cmsCloseProfile(ours);
}

TEST(icc_lut_writer, exiftool_reads_header_and_description)
{
    ks::lut_rgba_variable t(5, true);
    QString path = scratch() + "/Film stock.icc";
    ASSERT_TRUE(t.save_as_icc(path, "", "", ""));
    QProcess exiftool;
    exiftool.start("exiftool", {"-s", "-ProfileClass", "-ColorSpaceData", "-ProfileConnectionSpace", "-ProfileVersion",
                                    "-DeviceManufacturer", "-ProfileDescription", path});
    // exiftool runs as an external process, with up to 60 seconds to finish.
    ASSERT_TRUE(exiftool.waitForFinished(60000));
    QString out = QString::fromUtf8(exiftool.readAllStandardOutput());
    EXPECT_TRUE(out.contains(QRegularExpression("ProfileClass\\s*: Input Device Profile"))) << qPrintable(out);
    EXPECT_TRUE(out.contains(QRegularExpression("ColorSpaceData\\s*: RGB"))) << qPrintable(out);
    EXPECT_TRUE(out.contains(QRegularExpression("ProfileConnectionSpace\\s*: XYZ"))) << qPrintable(out);
    EXPECT_TRUE(out.contains(QRegularExpression("ProfileVersion\\s*: 4.2.0"))) << qPrintable(out);
    EXPECT_TRUE(out.contains(QRegularExpression("DeviceManufacturer\\s*: .*KsTv"))) << qPrintable(out);
    // The description comes from the file name, spaces kept.
    EXPECT_TRUE(out.contains(QRegularExpression("ProfileDescription\\s*: Film stock"))) << qPrintable(out);
}

TEST(icc_lut_writer, unwritable_path_warns_and_writes_nothing)
{
    ks::lut_rgba_variable t(2, true);
    QString path = scratch() + "/missing/x.icc";
    warnings.clear();
    // The old handler is restored right after the call, so only this save's warnings are counted.
    QtMessageHandler old = qInstallMessageHandler(capture);
    bool ok = t.save_as_icc(path, "", "", "");
    qInstallMessageHandler(old);
    EXPECT_FALSE(ok);
    EXPECT_FALSE(QFileInfo::exists(path));
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].startsWith("Failed to open ICC profile file " + path + ": ")) << qPrintable(warnings[0]);
    // The message starts with the path and ends with a closing parenthesis and a full stop.
    EXPECT_TRUE(warnings[0].endsWith(")."));
}
