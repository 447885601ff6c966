/*
 * Tests the exiftool tag tables and two tag-map helpers. It checks the forbidden tag list's shape
 * and contents and the writable extension and filesystem tables. It also checks the filter that
 * removes tags which may not be written back, and the stamping of the application name into the
 * software tags. The filter is called on each row's map, and it must return the filtered map while
 * leaving its input unchanged.
 */
#include "ks/image/exif_tags.h"
#include "ks/image/exiftool_worker.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <string>

using ks::exif_tag_map;
namespace data = ks::exiftool_data;

TEST(forbidden_tags, rows_are_distinct_sorted_bare_names)
{
    const auto& table = data::forbidden_tags;
    // Strict less-than between neighbours fails on both an out-of-order row and a duplicate. Each
    // row must be 2 to 50 letters, digits, underscores or hyphens, so names carrying ':' or '#'
    // are rejected.
    ASSERT_GT(table.size(), 1000u);
    const QRegularExpression name("^[A-Za-z0-9_-]{2,50}$");
    for (size_t i = 0; i < table.size(); ++i) {
        const std::string row(table[i]);
        EXPECT_TRUE(name.match(QString::fromStdString(row)).hasMatch()) << row;
        if (i > 0) {
            EXPECT_LT(table[i - 1], table[i]) << "order or duplicate at " << row;
        }
    }
    const char* first[] = {"A100DataOffset", "AAFManufacturerID", "ABDate", "ABLabel", "ABRelatedNames", "AB_UID"};
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(table[i], first[i]);
    // The last rows begin with a lowercase letter, consistent with an order in which every
    // uppercase letter sorts first.
    const char* last[] = {"iTunSMPB", "iTunTool", "iTunesMediaType", "iTunesU"};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(table[table.size() - 4 + i], last[i]);
}

TEST(forbidden_tags, holds_camera_structure_profile_software_and_file_tags_only)
{
    for (const char* member : {"Make", "Model", "Orientation", "DateTimeOriginal", "ExposureTime", "Artist", "Keywords",
                               "GPSLatitude", "ImageWidth", "ImageHeight", "ExifImageWidth", "ExifImageHeight",
                               "BitsPerSample", "Compression", "ICC_Profile", "ProfileDescription", "Software",
                               "CreatorTool", "Directory", "FileSize", "FileType", "MIMEType", "FileAccessDate",
                               "ExifToolVersion", "LookAmount", "LookParametersToneCurvePV2012", "OverrideLookVignette"})
        EXPECT_TRUE(data::forbidden_tags.contains(member)) << member;
    // Names that look related but are absent from the table: the file name, the modify and create
    // dates, the per-colour tone curve variants and a '#'-suffixed name.
    for (const char* outsider : {"FileName", "FileModifyDate", "FileCreateDate", "LookUuid", "LookParametersToneCurvePV2012Red",
                                 "LookParametersToneCurvePV2012Green", "LookParametersToneCurvePV2012Blue", "Orientation#"})
        EXPECT_FALSE(data::forbidden_tags.contains(outsider)) << outsider;
}

TEST(exiftool_data, extension_and_filesystem_tables)
{
    EXPECT_EQ(data::writable_file_extensions.size(), 104u);
    EXPECT_EQ(data::writable_file_extensions[0], "360");
    EXPECT_EQ(data::writable_file_extensions[103], "xmp");
    for (size_t i = 1; i < data::writable_file_extensions.size(); ++i) {
        EXPECT_LT(data::writable_file_extensions[i - 1], data::writable_file_extensions[i]);
    }
    EXPECT_TRUE(data::writable_file_extensions.contains("tiff"));
    ASSERT_EQ(data::filesystem_tags.size(), 3u);
    EXPECT_EQ(data::filesystem_tags[1], "FileCreateDate");
}

TEST(remove_nonwriteable_tags, filter_table)
{
    struct row {
        const char* name;
        exif_tag_map input;
        bool keep_file_name_tags;
        exif_tag_map expected;
    };
    // The rows show the filter's rules. Orientation# survives, and FileName survives only when
    // keep_file_name_tags is set. FileModifyDate and FileCreateDate stay while FileAccessDate
    // goes, and a group-prefixed IFD0:Make stays while bare Make goes. Matching is case-sensitive,
    // and look, thumbnail and Directory tags go even with the flag set.
    const row rows[] = {
        {"camera and file name dropped", {{"Make", "K"}, {"Model", "M"}, {"Orientation#", "1"}, {"FileName", "a.jpg"}}, false, {{"Orientation#", "1"}}},
        {"file name kept on request", {{"Make", "K"}, {"Model", "M"}, {"Orientation#", "1"}, {"FileName", "a.jpg"}}, true, {{"Orientation#", "1"}, {"FileName", "a.jpg"}}},
        {"sizes dropped", {{"ExifImageWidth", "3"}, {"ExifImageHeight", "2"}, {"Orientation#", "1"}}, false, {{"Orientation#", "1"}}},
        {"file dates", {{"FileModifyDate", "x"}, {"FileCreateDate", "y"}, {"FileAccessDate", "z"}}, false, {{"FileModifyDate", "x"}, {"FileCreateDate", "y"}}},
        {"group prefix is not a bare name", {{"IFD0:Make", "K"}, {"Make", "K"}}, false, {{"IFD0:Make", "K"}}},
        {"case matters", {{"make", "K"}}, false, {{"make", "K"}}},
        {"look group and thumbnails", {{"LookUuid", "u"}, {"LookParametersToneCurvePV2012Red", "r"}, {"ThumbnailOffset", "1"}, {"PhotoshopThumbnail", "t"}, {"Directory", "/d"}, {"HalvaroNote", "3"}}, true, {{"HalvaroNote", "3"}}},
        {"empty", {}, false, {}},
    };
    for (const row& r : rows) {
        const exif_tag_map before = r.input;
        EXPECT_EQ(ks::exiftool::remove_nonwriteable_tags(r.input, r.keep_file_name_tags), r.expected) << r.name;
        EXPECT_EQ(r.input, before) << r.name;
    }
}

TEST(set_application_info, stamps_software_and_creator_tool)
{
    // The application name globals are saved and then restored before any assertion, so a failure
    // cannot leave the test names set for other tests.
    const QString org = QCoreApplication::organizationName(), app = QCoreApplication::applicationName();
    QCoreApplication::setOrganizationName("Kestrova");
    QCoreApplication::setApplicationName("Halvaro");
    exif_tag_map tags{{"Software", "old"}, {"Make", "K"}};
    ks::exiftool::set_application_info(tags);
    QCoreApplication::setOrganizationName(org);
    QCoreApplication::setApplicationName(app);
    // Both Software and CreatorTool become the organisation and application names joined by " - ";
    // the old Software value is replaced, and other tags stay as they were.
    EXPECT_EQ(tags, (exif_tag_map{{"Software", "Kestrova - Halvaro"}, {"CreatorTool", "Kestrova - Halvaro"}, {"Make", "K"}}));
}
