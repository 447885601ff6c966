/*
 * Builds two fixed tables, each once per process as a function-local static: the save dialog's
 * filter string and the list of image suffixes. Later calls reuse them.
 */
#include "ks/image/freeimage_file_extensions.h"

#include <QStringList>

#include <utility>
#include <vector>

namespace ks {

QString freeimage_file_extensions::save_filter_normal(bool with_png)
{
    static const std::vector<std::pair<QString, QStringList>> formats = {
        {"JPEG", {"*.jpg", "*.jpeg"}},
        {"PNG", {"*.png"}},
        {"TIFF", {"*.tif", "*.tiff"}},
        {"Bitmap", {"*.bmp"}},
        {"Tagra", {"*.tga", "*.tagra"}},
    };
    QString filter;
    for (const auto& format : formats) {
        if (!with_png && format.first == "PNG")
            continue;
        // Each kept entry adds its name, its patterns joined by spaces and the separator, for
        // example "JPEG(*.jpg *.jpeg);;".
        filter += format.first + "(" + format.second.join(' ') + ");;";
    }
    // Drops the ";;" left after the last entry, so the filter ends with a closing parenthesis.
    filter.chop(2);
    return filter;
}

const QStringList& freeimage_file_extensions::list_all()
{
    static const QStringList list = {
        // picture formats
        "png", "jpg", "jpeg", "jif", "jfif", "jfi", "jpe", "gif", "bmp", "tif", "tiff", "psd", "tga", "targa",
        "jp2", "j2k", "j2c", "ico", "hdr", "cut", "dds", "exr", "g3", "iff", "lbm", "jng", "jxr", "wdp", "hdp",
        "koa", "mng", "pbm", "pcd", "pcx", "pfm", "pgm", "pct", "pict", "pic", "ppm", "ras", "sgi", "wap", "wbmp",
        "wbm", "webp", "xbm", "xpm",
        // camera-raw formats
        "3fr", "arw", "bay", "bmq", "cap", "cine", "cr2", "crw", "cs1", "dc2", "dcr", "dng", "drf", "dsc", "erf",
        "fff", "hdr", "ia", "iiq", "k25", "kc2", "kdc", "mdc", "mef", "mos", "mrw", "nef", "nrw", "orf", "pef",
        "ptx", "pxn", "qtk", "raf", "raw", "rdc", "rw2", "rwz", "sr2", "srf", "sti", "x3f",
    };
    return list;
}

} // namespace ks
