// LUT export: sampling the lattice and each writer, in milliseconds, with a ratio to a plain
// reference in the same run (memcpy of the lattice; QFile writing the same number of bytes).
#include "bench_support.h"

#include "development/development_pipeline.h"
#include "development/lut_export.h"
#include "development/lut_sampling.h"
#include "ks/lut/lut_rgba_variable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <functional>

namespace {

QString bench_dir()
{
    // The folder is created once per run under the system temp path and reused by every writer
    // benchmark.
    static QString dir = [] {
        QString d = QDir::tempPath() + "/halvaro-bench-lut";
        QDir().mkpath(d);
        return d;
    }();
    return dir;
}

const ks::lut_rgba_variable& table32()
{
    // The lattice run through calc_lut with a step that inverts its pixels; built once and shared
    // by all the writer benchmarks.
    static ks::lut_rgba_variable t = ks::calc_lut([](QImage& lattice) { lattice.invertPixels(); });
    return t;
}

// Seconds QFile takes to write `bytes` bytes to a file in the same folder.
double qfile_write_seconds(qint64 bytes)
{
    // The data is sized in an int, so `bytes` must fit in one.
    QByteArray data(int(bytes), 'x');
    QString path = bench_dir() + "/reference.bin";
    // Each sample opens, writes and closes the file, just as the writers do.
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
    // One untimed write first, both to check that the writer works and to learn the file size for
    // the reference.
    if (!write(path)) {
        state.SkipWithError("writer failed");
        return;
    }
    // The reference writes exactly as many bytes as the writer produced.
    double reference = qfile_write_seconds(QFileInfo(path).size());
    // Each iteration overwrites the same path.
    bench_support::run_with_ratio(state, [&] { benchmark::DoNotOptimize(write(path)); }, "x_qfile_write", reference);
}

// The lattice developed by the development kernel with a tint, gamma and level stretch.
void BM_calc_lut_32(benchmark::State& state)
{
    development_pipeline development;
    // Identity channel tables, so only the black and white points, gamma and tint change the
    // lattice.
    for (int i = 0; i < 256; ++i)
        development.table_red[i] = development.table_green[i] = development.table_blue[i] = uint8_t(i);
    development.black_point = 4000;
    development.white_point = 95000;
    development.slider_gamma.set_value(12.0f);
    development.tint = {200.0f, 0.4f, 0.6f};
    // 32768 = 32³ lattice points at 4 bytes each: a 131,072-byte memcpy.
    double reference = bench_support::memcpy_seconds(32768 * 4);
    bench_support::run_with_ratio(state, [&] {
        ks::lut_rgba_variable t = ks::calc_lut(development);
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
        // An empty title string, passed by reference.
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
