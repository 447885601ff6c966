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
        filter += format.first + "(" + format.second.join(' ') + ");;";
    }
    filter.chop(2);
    return filter;
}

} // namespace ks
