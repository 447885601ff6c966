#include "folder_images.h"

#include "ks/foundation/natural_compare.h"
#include "ks/image/freeimage_file_extensions.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>

void sort_naturally(std::vector<QString>& paths)
{
    QCollator collator{QLocale()};
    collator.setNumericMode(true);
    // Without ICU collation data (the C locale) numeric mode is silently ignored.
    const bool collator_is_numeric = collator.compare(QStringLiteral("a2"), QStringLiteral("a10")) < 0;
    if (collator_is_numeric) {
        std::sort(paths.begin(), paths.end(), [&collator](const QString& a, const QString& b) {
            const int c = collator.compare(a, b);
            return c != 0 ? c < 0 : a < b;
        });
    } else {
        std::sort(paths.begin(), paths.end(), [](const QString& a, const QString& b) {
            if (ks::compare_qstring_naturally(a, b))
                return true;
            if (ks::compare_qstring_naturally(b, a))
                return false;
            return a < b;
        });
    }
}

bool append_folder_images(const QString& folder, std::vector<QString>& paths)
{
    // QDir("") is the working directory.
    if (folder.isEmpty())
        return false;
    const QStringList& suffixes = ks::freeimage_file_extensions::list_all();
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot, QDir::NoSort);
    bool appended = false;
    for (const QFileInfo& entry : entries) {
        if (entry.isFile() && suffixes.contains(entry.suffix().toLower())) {
            paths.push_back(entry.absoluteFilePath());
            appended = true;
        }
    }
    if (appended) {
        sort_naturally(paths);
        paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
    }
    return appended;
}
