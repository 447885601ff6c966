#pragma once
#include <QByteArray>
#include <QDir>
#include <QString>

#include <cstdint>

namespace test_support {

// An opaque pixel of hashed noise for (x, y), the same on every run.
inline uint32_t noise(int x, int y)
{
    uint32_t v = uint32_t(x) * 2654435761u ^ uint32_t(y) * 40503u;
    v ^= v >> 13;
    v *= 0x5bd1e995u;
    return (v ^ (v >> 15)) | 0xFF000000u;
}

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
