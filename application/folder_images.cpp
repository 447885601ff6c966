/*
 * Maintains the thumbnail strip's path list. It gathers a folder's image files into an existing
 * list, sorts that list naturally, and checks whether the present tiles already match it. Both
 * sort orders end in a plain string comparison, which makes equal paths adjacent so std::unique
 * can drop repeats.
 */
#include "folder_images.h"

#include "ks/foundation/natural_compare.h"
#include "ks/image/freeimage_file_extensions.h"
#include "ks/widgets/widget_thumbnail.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QSet>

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
            // When the collator sees a tie, such as img01 and img1, plain QString ordering
            // decides, so the result does not depend on input order.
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
    // Built once, on the first call, from the extension list; entries are looked up with the
    // lower-cased suffix.
    static const QSet<QString> suffixes(ks::freeimage_file_extensions::list_all().begin(),
                                        ks::freeimage_file_extensions::list_all().end());
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot, QDir::NoSort);
    bool appended = false;
    bool added = false;
    QSet<QString> known;
    for (const QFileInfo& entry : entries) {
        if (!entry.isFile() || !suffixes.contains(entry.suffix().toLower()))
            continue;
        if (!appended) {
            // The set of listed paths is built only once an image file turns up, so a folder
            // without images costs only its listing.
            known = QSet<QString>(paths.begin(), paths.end());
            appended = true;
        }
        // A path already listed would only be removed again after the sort.
        const QString path = entry.absoluteFilePath();
        if (!known.contains(path)) {
            paths.push_back(path);
            known.insert(path);
            added = true;
        }
    }
    // Sorting is what costs, so a folder that gained nothing keeps its list as it was.
    if (added) {
        sort_naturally(paths);
        paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
    }
    // True when any image file was seen, even if every one was already in paths.
    return appended;
}

bool tiles_show_paths(const std::vector<QWidget*>& tiles, const std::vector<QString>& paths)
{
    if (tiles.size() != paths.size())
        return false;
    // Each tile is cast to ks::widget_thumbnail, and only its path is compared with the list entry
    // at the same position.
    for (size_t i = 0; i < paths.size(); ++i)
        if (static_cast<const ks::widget_thumbnail*>(tiles[i])->path != paths[i])
            return false;
    return true;
}
