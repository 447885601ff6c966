#pragma once
#include <QString>
#include <QStringList>

namespace ks {

struct freeimage_file_extensions {
    // The save dialog's filter: "JPEG(*.jpg *.jpeg);;PNG(*.png);;...", PNG only when asked.
    static QString save_filter_normal(bool with_png);
    // The lower-case suffixes of the files a folder listing offers as images: the picture
    // formats FreeImage knows, then the camera-raw formats. Built once; "hdr" stands in both.
    static const QStringList& list_all();
};

} // namespace ks
