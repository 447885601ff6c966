/*
 * Checks the kslut format of ks::lut_rgba_variable. save_as_kslut writes JSON text holding a name,
 * a uuid and edge_length, followed by either a values array or, for edge 256, a Base64 PNG block
 * in values_full; load_kslut reads that text back. The tests save and reload tables, and feed
 * hand-written broken files through write_text and values_of. A failed load must leave edge,
 * values and title as they were. Every file goes into one cached scratch folder.
 */
#include "lut_test_support.h"

#include "support/test_support.h"

#include <QFile>

#include <cstring>
#include <gtest/gtest.h>

namespace {

QString scratch()
{
    static QString dir = test_support::scratch_dir("lut_kslut");
    return dir;
}

// Overwrites any earlier file of the same name, so every bad-file row below reuses bad.kslut.
QString write_text(const QString& name, const QByteArray& text)
{
    QString path = scratch() + "/" + name;
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(text);
    return path;
}

// For example, values_of(2, "[1]") gives [[1],[1]], and a count of 0 gives [].
QByteArray values_of(int count, const char* element)
{
    QByteArray out = "[";
    for (int i = 0; i < count; ++i)
        out += (i ? "," : "") + QByteArray(element);
    return out + "]";
}

} // namespace

TEST(kslut, round_trip)
{
    ks::lut_rgba_variable t(2, true);
    // A quote and a newline in the title check that the JSON escaping reads back unchanged.
    t.title = "Warm \"film\"\nlook";
    QString path = scratch() + "/id.kslut";
    ASSERT_TRUE(t.save_as_kslut(path, QString::fromUtf8("Näme"), "Halvaro", "Ann"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray text = f.readAll();
    EXPECT_TRUE(text.startsWith("{\n    \"name\": \"N\xC3\xA4me\",\n    \"uuid\": \"{")) << text.left(80).constData();
    EXPECT_TRUE(text.contains("\"edge_length\": 2,\n"));
    // Each entry is written as four components with six decimals each; the second entry has 1 in
    // its first component.
    EXPECT_TRUE(text.contains("\"values\": [[0.000000, 0.000000, 0.000000, 1.000000], [1.000000, 0.000000, 0.000000, 1.000000], "));

    // Loads into a table of another edge, so the load must replace the size as well as the
    // entries.
    ks::lut_rgba_variable back(5, false);
    ASSERT_TRUE(back.load_kslut(path));
    EXPECT_EQ(back.edge_length, 2u);
    EXPECT_EQ(back.title, t.title);
    EXPECT_EQ(back.values, t.values);

    // Component order is the same both ways: an asymmetric table comes back unchanged.
    ks::lut_rgba_variable a = lut_test::table_of(3, lut_test::asymmetric);
    a.title = "";
    ASSERT_TRUE(a.save_as_kslut(path, "", "", ""));
    ks::lut_rgba_variable a_back(2, true);
    ASSERT_TRUE(a_back.load_kslut(path));
    ASSERT_EQ(a_back.values.size(), a.values.size());
    for (size_t i = 0; i < a.values.size(); ++i)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(a_back.values[i][c], a.values[i][c], 1e-6f);
    // A path inside a folder that does not exist must make the save report false.
    EXPECT_FALSE(t.save_as_kslut(scratch() + "/missing/x.kslut", "", "", ""));
}

TEST(kslut, invalid_files_leave_the_table_unchanged)
{
    // Eight entries is the count an edge of 2 needs (2 x 2 x 2).
    const QByteArray eight = values_of(8, "[1.0,0.5,0.25,1.0]");
    // Each row breaks one rule. The top level must be an object, and edge_length must be an
    // integer, so 2.0 fails. Edges 1 and 257 are refused. values must be an array of exactly 8
    // entries of four numbers each. An edge-256 file with the given values_full is refused. Empty
    // or cut-off text fails to parse.
    struct row {
        const char* name;
        QByteArray text;
    } rows[] = {
        {"top level array", "[1,2]"},
        {"edge written as float", "{\"edge_length\":2.0,\"values\":" + eight + "}"},
        {"edge 1", "{\"edge_length\":1,\"values\":[[0.0,0.0,0.0,0.0]]}"},
        {"edge 257", "{\"edge_length\":257,\"values\":[]}"},
        {"no edge", "{\"values\":" + eight + "}"},
        {"too few values", "{\"edge_length\":2,\"values\":" + values_of(7, "[1.0,0.5,0.25,1.0]") + "}"},
        {"too many values", "{\"edge_length\":2,\"values\":" + values_of(9, "[1.0,0.5,0.25,1.0]") + "}"},
        {"three numbers", "{\"edge_length\":2,\"values\":" + values_of(8, "[1.0,0.5,0.25]") + "}"},
        {"string item", "{\"edge_length\":2,\"values\":" + values_of(8, "[1.0,\"x\",0.25,1.0]") + "}"},
        {"values not an array", "{\"edge_length\":2,\"values\":3}"},
        {"unterminated", "{\"edge_length\":2,\"values\":[[1.0,0.5"},
        {"edge 256 without block", "{\"edge_length\":256,\"values_full\":\"AAAA\"}"},
        {"empty file", ""},
    };
    for (const row& r : rows) {
        // A fresh table for each row, so a change left by one row cannot hide a failure in
        // another.
        ks::lut_rgba_variable t(3, true);
        t.title = "kept";
        const auto before = t.values;
        EXPECT_FALSE(t.load_kslut(write_text("bad.kslut", r.text))) << r.name;
        EXPECT_EQ(t.edge_length, 3u) << r.name;
        EXPECT_EQ(t.values, before) << r.name;
        EXPECT_EQ(t.title, "kept") << r.name;
    }
    ks::lut_rgba_variable t(3, true);
    // A missing file fails without touching the edge.
    EXPECT_FALSE(t.load_kslut(scratch() + "/does not exist.kslut"));
    EXPECT_EQ(t.edge_length, 3u);
}

TEST(kslut, lenient_where_it_is_safe)
{
    // Integer items read as their value; a title that is not a string reads as empty.
    ks::lut_rgba_variable t(3, true);
    t.title = "old";
    // The items 1 and 0 are JSON integers and must still read as floats.
    ASSERT_TRUE(t.load_kslut(write_text("ints.kslut", "{\"title\":5,\"edge_length\":2,\"values\":" + values_of(8, "[1,0,0.5,1]") + "}")));
    EXPECT_EQ(t.edge_length, 2u);
    EXPECT_EQ(t.title, "");
    EXPECT_EQ(t.values[7], (ks::lut_rgba_variable::entry {1.0f, 0.0f, 0.5f, 1.0f}));
}

TEST(kslut, edge_256_packed_block_as_png)
{
    ks::lut_rgba_variable t(256, false);
    t.allocate_values_full(256ull * 256 * 256);
    // Sets alpha opaque and puts a hash of the index in the low 24 bits, so neighbouring entries
    // differ and a misplaced entry changes the bytes.
    for (uint64_t i = 0; i < t.values_full.count; ++i)
        t.values_full.data[i] = 0xFF000000u | uint32_t(i * 2654435761u >> 8 & 0xFFFFFF);
    QString path = scratch() + "/full.kslut";
    ASSERT_TRUE(t.save_as_kslut(path, "", "", ""));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray text = f.readAll();
    EXPECT_TRUE(text.contains("\"values_full\": \"iVBORw0KGgo")); // PNG signature in Base64
    EXPECT_FALSE(text.contains("\"values\""));

    ks::lut_rgba_variable back(2, true);
    ASSERT_TRUE(back.load_kslut(path));
    ASSERT_EQ(back.edge_length, 256u);
    ASSERT_EQ(back.values_full.count, t.values_full.count);
    // Compares four bytes per entry over all 256 x 256 x 256 = 16,777,216 entries.
    EXPECT_EQ(0, std::memcmp(back.values_full.data, t.values_full.data, size_t(t.values_full.count) * 4));
    // The entries follow the block, so the table reads the same colours.
    uint32_t p = t.values_full.data[t.index(10, 20, 30)];
    // Byte 0 of the packed value becomes component 0, byte 1 becomes component 1 and byte 2
    // becomes component 2, each divided by 255; alpha reads as 1.0.
    EXPECT_EQ(back.sample_8bit(10, 20, 30), (ks::lut_rgba_variable::entry {float(p & 0xFF) / 255, float(p >> 8 & 0xFF) / 255,
                                                 float(p >> 16 & 0xFF) / 255, 1.0f}));
}
