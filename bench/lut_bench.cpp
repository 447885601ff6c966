// LUT export: sampling the lattice and each writer, in milliseconds, with a ratio to a plain
// reference in the same run (memcpy of the lattice; QFile writing the same number of bytes).
#include "bench_support.h"

#include "development/lut_export.h"
#include "ks/lut/lut_rgba_variable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <functional>

namespace {

QString bench_dir()
{
    static QString dir = [] {
        QString d = QDir::tempPath() + "/halvaro-bench-lut";
        QDir().mkpath(d);
        return d;
    }();
    return dir;
}

const ks::lut_rgba_variable& table32()
{
    static ks::lut_rgba_variable t = ks::calc_lut([](QImage& lattice) { lattice.invertPixels(); });
    return t;
}

// Seconds QFile takes to write `bytes` bytes to a file in the same folder.
double qfile_write_seconds(qint64 bytes)
{
    QByteArray data(int(bytes), 'x');
    QString path = bench_dir() + "/reference.bin";
    return bench_support::median_seconds([&] {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(data);
        f.close();
    });
}

void bench_writer(benchmark::State& state, const char* file, const std::function<bool(const QString&)>& write)
{
    QString path = bench_dir() + "/" + file;
    if (!write(path)) {
        state.SkipWithError("writer failed");
        return;
    }
    double reference = qfile_write_seconds(QFileInfo(path).size());
    bench_support::run_with_ratio(state, [&] { benchmark::DoNotOptimize(write(path)); }, "x_qfile_write", reference);
}

// The develop step stands in for the pipeline: one pass over the lattice's pixels.
void BM_calc_lut_32(benchmark::State& state)
{
    double reference = bench_support::memcpy_seconds(32768 * 4);
    bench_support::run_with_ratio(state, [&] {
        ks::lut_rgba_variable t = ks::calc_lut([](QImage& lattice) { lattice.invertPixels(); });
        benchmark::DoNotOptimize(t.values.data());
    }, "x_memcpy", reference);
}
BENCHMARK(BM_calc_lut_32)->Unit(benchmark::kMillisecond);

void BM_save_as_cube_32(benchmark::State& state)
{
    bench_writer(state, "b.cube", [](const QString& p) { return table32().save_as_cube(p, 32, "Halvaro", ""); });
}
BENCHMARK(BM_save_as_cube_32)->Unit(benchmark::kMillisecond);

void BM_save_as_3dl(benchmark::State& state)
{
    bench_writer(state, "b.3dl", [](const QString& p) { return ks::lut_rgba_variable::save_as_3dl(table32(), p, "Halvaro", ""); });
}
BENCHMARK(BM_save_as_3dl)->Unit(benchmark::kMillisecond);

void BM_save_as_mga(benchmark::State& state)
{
    bench_writer(state, "b.mga", [](const QString& p) {
        std::string title;
        return ks::lut_rgba_variable::save_as_mga(table32(), p, "Halvaro", "", title);
    });
}
BENCHMARK(BM_save_as_mga)->Unit(benchmark::kMillisecond);

void BM_save_as_icc_32(benchmark::State& state)
{
    bench_writer(state, "b.icc", [](const QString& p) { return table32().save_as_icc(p, "Halvaro", "", ""); });
}
BENCHMARK(BM_save_as_icc_32)->Unit(benchmark::kMillisecond);

void BM_save_as_kslut_32(benchmark::State& state)
{
    bench_writer(state, "b.kslut", [](const QString& p) { return table32().save_as_kslut(p, "", "Halvaro", ""); });
}
BENCHMARK(BM_save_as_kslut_32)->Unit(benchmark::kMillisecond);

} // namespace
