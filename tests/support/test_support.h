#pragma once
#include <QByteArray>
#include <QDir>
#include <QString>

namespace test_support {

// A scratch folder private to the running test executable (set by ctest), or the system's.
inline QString scratch_dir(const QString& name)
{
    QByteArray root = qgetenv("HALVARO_TEST_TMP");
    QString base = root.isEmpty() ? QDir::tempPath() + "/halvaro-tests" : QString::fromLocal8Bit(root);
    QString path = base + "/" + name;
    QDir(path).removeRecursively();
    QDir().mkpath(path);
    return path;
}

inline QString source_dir()
{
    QByteArray dir = qgetenv("HALVARO_SOURCE_DIR");
    return dir.isEmpty() ? QString(HALVARO_SOURCE_DIR_FALLBACK) : QString::fromLocal8Bit(dir);
}

} // namespace test_support
