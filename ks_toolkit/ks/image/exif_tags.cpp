/*
 * Holds the sorted name tables that ExifTool data is checked against, and strips from a tag map
 * the tags that must not be written back. name_table::contains relies on each table being sorted,
 * so the rows here stay in ascending byte order. remove_nonwriteable_tags looks each key up in
 * forbidden_tags and then erases fixed names; set_application_info stamps the program's names into
 * a map.
 */
#include "ks/image/exif_tags.h"

#include "ks/image/exiftool_worker.h"

#include <QCoreApplication>

#include <algorithm>

namespace ks::exiftool_data {

bool name_table::contains(std::string_view name) const
{
    // std::binary_search answers correctly only on rows in ascending order; a single row out of
    // place can make the names around it unfindable.
    return std::binary_search(begin(), end(), name);
}

namespace {
// The rows stay in byte order, with digits before letters, as contains requires: '3gp' precedes
// '3gp2', and 'jpe' precedes 'jpeg'.
constexpr std::string_view extension_rows[] = {
    "360", "3g2", "3gp", "3gp2", "3gpp", "aax", "ai", "ait", "apng", "arq", "arw", "avif", "ciff",
    "cr2", "cr3", "crm", "crw", "cs1", "dcp", "dng", "dr4", "dvb", "eps", "eps2", "eps3", "epsf",
    "erf", "exif", "exv", "f4a", "f4b", "f4p", "f4v", "fff", "flif", "gif", "gpr", "hdp", "heic",
    "heif", "hif", "icc", "icm", "iiq", "ind", "indd", "indt", "insp", "j2k", "jng", "jp2", "jpe",
    "jpeg", "jpf", "jpg", "jpm", "jps", "jpx", "jxl", "jxr", "lrv", "m4a", "m4b", "m4p", "m4v",
    "mef", "mie", "mng", "mos", "mov", "mp4", "mpo", "mqv", "mrw", "nef", "nrw", "orf", "ori",
    "pbm", "pdf", "pef", "pgm", "png", "ppm", "ps", "ps2", "ps3", "psb", "psd", "psdt", "qt",
    "raf", "raw", "rw2", "rwl", "sr2", "srw", "thm", "tif", "tiff", "vrd", "wdp", "x3f", "xmp",
};
constexpr std::string_view filesystem_rows[] = {"FileAccessDate", "FileCreateDate", "FileModifyDate"};
} // namespace

// The row count comes from the array size, so adding a row needs no other change as long as the
// order holds.
const name_table writable_file_extensions{extension_rows, sizeof(extension_rows) / sizeof(extension_rows[0])};
const name_table filesystem_tags{filesystem_rows, sizeof(filesystem_rows) / sizeof(filesystem_rows[0])};

} // namespace ks::exiftool_data

namespace ks {

exif_tag_map exiftool::remove_nonwriteable_tags(const exif_tag_map& tags, bool keep_file_name_tags)
{
    // These names are removed by exact match after the table pass.
    static const QString look_group[] = {
        "LookAmount", "LookGroup", "LookName", "LookParametersCameraProfile",
        "LookParametersConvertToGrayscale", "LookParametersLookTable", "LookParametersProcessVersion",
        "LookParametersToneCurvePV2012", "LookParametersToneCurvePV2012Blue",
        "LookParametersToneCurvePV2012Green", "LookParametersToneCurvePV2012Red",
        "LookParametersVersion", "LookSupportsAmount", "LookSupportsMonochrome",
        "LookSupportsOutputReferred", "LookUuid", "OverrideLookVignette",
    };
    // Works on a copy; the caller's map is left unchanged.
    exif_tag_map result = tags;
    // The map holds a few hundred tags at most, the table thousands: look each key up in the
    // sorted table instead of each table row in the map. Keys match whole and case-sensitively,
    // so "IFD0:Make" or "Orientation#" stay.
    for (auto it = result.begin(); it != result.end();) {
        const QByteArray key = it->first.toUtf8();
        // erase returns the next iterator, so the loop moves on without touching the erased node.
        if (exiftool_data::forbidden_tags.contains(std::string_view(key.constData(), size_t(key.size()))))
            it = result.erase(it);
        else
            ++it;
    }
    for (const QString& name : look_group)
        result.erase(name);
    // With keep_file_name_tags true, FileName and Directory stay in the result; the three
    // thumbnail tags below are removed in every case.
    if (!keep_file_name_tags) {
        result.erase(QStringLiteral("FileName"));
        result.erase(QStringLiteral("Directory"));
    }
    result.erase(QStringLiteral("ThumbnailLength"));
    result.erase(QStringLiteral("ThumbnailOffset"));
    result.erase(QStringLiteral("PhotoshopThumbnail"));
    return result;
}

void exiftool::set_application_info(exif_tag_map& tags)
{
    // Organization 'X' and application 'Y' give 'X - Y'; both tags get the same text, and any
    // value already in the map is replaced.
    const QString value = QStringLiteral("%1 - %2").arg(QCoreApplication::organizationName(), QCoreApplication::applicationName());
    tags[QStringLiteral("Software")] = value;
    tags[QStringLiteral("CreatorTool")] = value;
}

} // namespace ks
