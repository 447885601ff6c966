/*
 * Keeps one private temporary folder per process and reserves unique file names inside it. The
 * folder is created lazily under a mutex and is never removed automatically. temp_file_name claims
 * each name by creating the file exclusively.
 */
#include "photoshop/temp_files.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <memory>

namespace ks {

QString private_temp_folder()
{
    static QMutex mutex;
    static std::unique_ptr<QTemporaryDir> folder;
    QMutexLocker lock(&mutex);
    // A failed attempt leaves the folder invalid, so the next call tries to make it again.
    if (!folder || !folder->isValid()) {
        folder = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/halvaro-photoshop-XXXXXX"));
        if (!folder->isValid()) {
            qWarning("%s: Cannot make a private temporary folder: %s", Q_FUNC_INFO, folder->errorString().toUtf8().constData());
            return QString();
        }
        folder->setAutoRemove(false);
    }
    return folder->path();
}

QString temp_file_name(const QString& extension, const QString& prefix)
{
    const QString folder = private_temp_folder();
    if (folder.isEmpty())
        return QString();
    const QString suffix = extension.startsWith(QLatin1Char('.')) ? extension : QLatin1Char('.') + extension;
    for (int attempt = 0; attempt < 100; ++attempt) {
        QString letters;
        for (int i = 0; i < 6; ++i) {
            // The 52 choices map to A–Z and then a–z: 0 gives 'A' and 26 gives 'a'.
            const int c = int(QRandomGenerator::system()->bounded(52));
            letters += QChar(c < 26 ? 'A' + c : 'a' + (c - 26));
        }
        const QString candidate = folder + QLatin1Char('/') + prefix + QLatin1Char('-') + letters + suffix;
        QFile f(candidate);
        // NewOnly fails when the name already exists, so a clash just draws new letters. After 100
        // clashes the call gives up.
        if (f.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return candidate;
    }
    qWarning("%s: Cannot create a temporary file in %s", Q_FUNC_INFO, folder.toUtf8().constData());
    return QString();
}

} // namespace ks
