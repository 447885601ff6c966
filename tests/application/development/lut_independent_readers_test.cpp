// OpenColorIO, an independent reader, must read our text LUTs as we mean them.
#include "lut_test_support.h"

#include "support/test_support.h"

#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

// The static is set on the first call only, so every file of this test goes into one scratch
// folder.
QString scratch()
{
    static QString dir = test_support::scratch_dir("lut_independent_readers");
    return dir;
}

// The colour ociochecklut gives for one input, or an empty list when it fails.
std::vector<double> ocio_apply(const QString& lut, const std::array<float, 3>& in)
{
    QProcess p;
    p.start("ociochecklut", {lut, QString::number(in[0]), QString::number(in[1]), QString::number(in[2])});
    // A run that fails to start, takes more than 60 seconds or exits non-zero gives an empty list,
    // which the caller's size check of 3 turns into a failure.
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    std::vector<double> out;
    // Each space-separated field of the output becomes one number, so any output other than
    // exactly three fields fails the caller's size check.
    for (const QString& field : QString::fromUtf8(p.readAllStandardOutput()).split(' ', Qt::SkipEmptyParts))
        out.push_back(field.trimmed().toDouble());
    return out;
}

} // namespace

TEST(lut_independent_readers, ociochecklut_reads_cube_3dl_and_mga)
{
    // Stops at once with a plain message when the tool is absent, instead of failing on every
    // probe.
    ASSERT_FALSE(QStandardPaths::findExecutable("ociochecklut").isEmpty()) << "ociochecklut (opencolorio-tools) is missing";
    ks::lut_rgba_variable table = lut_test::table_of(32, lut_test::asymmetric);
    std::string title;
    // The file extension tells ociochecklut which reader to use; look17.cube writes the edge-32
    // table at edge 17.
    struct row {
        const char* file;
        std::function<bool(const QString&)> write;
    } rows[] = {
        {"look.cube", [&](const QString& p) { return table.save_as_cube(p, 32, "Halvaro", ""); }},
        {"look17.cube", [&](const QString& p) { return table.save_as_cube(p, 17, "Halvaro", ""); }},
        {"look.3dl", [&](const QString& p) { return ks::lut_rgba_variable::save_as_3dl(table, p, "Halvaro", ""); }},
        {"look.mga", [&](const QString& p) { return ks::lut_rgba_variable::save_as_mga(table, p, "Halvaro", "", title); }},
    };
    // The probes cover both ends of the range and some interior points. Because the function is
    // affine, trilinear reading between lattice points is exact, so the 1/255 tolerance only
    // covers rounding in the files.
    const std::array<float, 3> probes[] = {{0.2f, 0.5f, 0.8f}, {0.9f, 0.1f, 0.3f}, {0, 0, 0}, {1, 1, 1}, {0.6f, 0.35f, 0.05f}};
    for (const row& r : rows) {
        QString path = scratch() + "/" + r.file;
        ASSERT_TRUE(r.write(path)) << r.file;
        for (const auto& probe : probes) {
            std::vector<double> out = ocio_apply(path, probe);
            ASSERT_EQ(out.size(), 3u) << r.file;
            auto expected = lut_test::asymmetric(probe[0], probe[1], probe[2]);
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(out[size_t(c)], expected[size_t(c)], 1.0 / 255) << r.file << " probe " << probe[0] << " " << probe[1]
                                                                            << " " << probe[2] << " channel " << c;
        }
    }
    // OpenColorIO guesses a 3DL file's output depth from its largest value.
    int largest = 0;
    // Skips the first five lines and takes the largest integer field of the rest; toInt gives 0
    // for anything that is not a number.
    for (const QString& line : lut_test::read_lines(scratch() + "/look.3dl").mid(5))
        for (const QString& v : line.split(' '))
            largest = std::max(largest, v.toInt());
    // A largest value between 512 and 1023 needs exactly 10 bits.
    EXPECT_GE(largest, 512);
    EXPECT_LE(largest, 1023);
}
