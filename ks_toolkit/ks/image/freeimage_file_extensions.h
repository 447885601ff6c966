#pragma once
#include <QString>

namespace ks {

struct freeimage_file_extensions {
    // The save dialog's filter: "JPEG(*.jpg *.jpeg);;PNG(*.png);;...", PNG only when asked.
    static QString save_filter_normal(bool with_png);
};

} // namespace ks
