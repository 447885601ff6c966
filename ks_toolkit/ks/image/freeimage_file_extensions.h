#pragma once
#include <QStringList>

namespace ks {

struct freeimage_file_extensions {
    // The lower-case suffixes of the files a folder listing offers as images: the picture
    // formats FreeImage knows, then the camera-raw formats. Built once; "hdr" stands in both.
    static const QStringList& list_all();
};

} // namespace ks
