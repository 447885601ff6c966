#pragma once
#include "ks/lut/lut_rgba_variable.h"

#include <QFile>
#include <QString>
#include <QStringList>

#include <functional>

namespace lut_test {

// A table of edge n filled from f(red, green, blue) -> (red, green, blue) outputs, inputs at
// the lattice points i / (n - 1).
inline ks::lut_rgba_variable table_of(unsigned n, const std::function<std::array<float, 3>(float, float, float)>& f)
{
    ks::lut_rgba_variable t(n, false);
    for (unsigned i = 0; i < n; ++i)
        for (unsigned j = 0; j < n; ++j)
            for (unsigned k = 0; k < n; ++k) {
                auto out = f(float(i) / (n - 1), float(j) / (n - 1), float(k) / (n - 1));
                t.values[t.index(i, j, k)] = {out[2], out[1], out[0], 1.0f};
            }
    return t;
}

// Affine in each input (so trilinear reading is exact) but with every output fed by another
// input than its own, so a swapped axis or channel shows: red from blue, blue from red.
inline std::array<float, 3> asymmetric(float r, float g, float b)
{
    return {0.2f + 0.6f * b, 0.1f + 0.5f * g + 0.3f * r, 0.9f - 0.8f * r};
}

inline QStringList read_lines(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(f.readAll());
    QStringList lines = text.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace lut_test
