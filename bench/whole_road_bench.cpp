#include "bench_support.h"

#include "development/development_pipeline.h"
#include "ks/image/exiftool_worker.h"
#include "ks/image/image_save.h"
#include "ks/image/image_unified.h"

#include <FreeImage.h>

#include <QFile>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <iostream>
#include <map>
#include <string>
#include <vector>

// The road of one scan in process, as the window takes it: open a 6000 x 4000 16-bit TIFF
// negative (decode, tags, colour profile, 32 bits per pixel), the first display update of a
// 1600 x 1000 view (working image, input histogram and automatic points, display development,
// output histogram), the full-resolution development and the save as an 8-bit TIFF. Each
// phase in milliseconds and as a ratio to plain FreeImage doing the same file: FreeImage_Load
// of it, and FreeImage_Save of a 6000 x 4000 32-bit bitmap with the save's flags. ExifTool's
// rewrite of the saved file is reported apart. The peak resident memory of the road comes from
// getrusage after the high-water mark is set back to the resident memory before it; run this
// benchmark alone for that figure (--benchmark_filter=whole_road).
namespace {

constexpr int width = 6000;
constexpr int height = 4000;

struct quiet_output {
    quiet_output() { std::cout.setstate(std::ios::failbit); }
    ~quiet_output() { std::cout.clear(); }
};

const QString& folder()
{
    static QTemporaryDir dir;
    return *new QString(dir.path());
}

// A colour negative as a scanner writes it: an orange mask over an inverted picture of soft
// gradients with grain, 16 bits per channel, uncompressed.
const QString& negative_file()
{
    static const QString path = [] {
        const QString p = folder() + "/negative.tif";
        ks::image_freeimage::init();
        FIBITMAP* bitmap = FreeImage_AllocateT(FIT_RGB16, width, height);
        uint32_t noise = 99;
        for (int y = 0; y < height; ++y) {
            auto* row = reinterpret_cast<FIRGB16*>(FreeImage_GetScanLine(bitmap, height - 1 - y));
            for (int x = 0; x < width; ++x) {
                noise = noise * 1103515245u + 12345u;
                const int grain = int((noise >> 16) & 511) - 256;
                const double scene = 0.5 + 0.4 * double(x) / width - 0.3 * double(y) / height;
                const int level = std::clamp(int((1.0 - scene) * 30000.0) + grain, 0, 40000);
                row[x] = FIRGB16{uint16_t(20000 + level), uint16_t(9000 + level * 3 / 4), uint16_t(4000 + level / 2)};
            }
        }
        FreeImage_Save(FIF_TIFF, bitmap, p.toUtf8().constData(), TIFF_NONE);
        FreeImage_Unload(bitmap);
        return p;
    }();
    return path;
}

double seconds_since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Plain FreeImage on the same work: decode of the negative, and the write of the developed
// picture (read back from the road's own file, so the encoder sees the same pixels) as an
// 8-bit TIFF with the save's flags.
struct reference_times {
    double load = 0;
    double save = 0;
};

double plain_load()
{
    const QByteArray file = negative_file().toUtf8();
    return bench_support::median_seconds([&] {
        FIBITMAP* bitmap = FreeImage_Load(FIF_TIFF, file.constData(), 0);
        benchmark::DoNotOptimize(bitmap);
        FreeImage_Unload(bitmap);
    }, 3);
}

double plain_save(const QString& developed)
{
    const QByteArray target = (folder() + "/plain.tif").toUtf8();
    FIBITMAP* bitmap = FreeImage_Load(FIF_TIFF, developed.toUtf8().constData(), 0);
    if (!bitmap)
        return 0;
    const double seconds = bench_support::median_seconds([&] {
        FreeImage_Save(FIF_TIFF, bitmap, target.constData(), ks::freeimage_save_flags(FIF_TIFF, -1));
    }, 3);
    FreeImage_Unload(bitmap);
    return seconds;
}

// Sets the process's peak resident memory back to what it holds now (Linux 4.0 and later).
void reset_peak_memory()
{
    QFile clear("/proc/self/clear_refs");
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

double peak_resident_mb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

double resident_mb()
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

struct road_times {
    double load = 0, display = 0, develop = 0, save = 0, tags = 0, total = 0;
};

road_times one_road(const QString& target)
{
    road_times t;
    quiet_output quiet;
    const auto start = std::chrono::steady_clock::now();
    development_pipeline::loaded_image loaded;
    loaded.load(negative_file(), false, false, true);
    loaded.impl.convert_to_32_bits();
    t.load = seconds_since(start);

    auto mark = std::chrono::steady_clock::now();
    development_pipeline pipeline;
    development_pipeline::working_image display;
    pipeline.update_image(loaded, {1600, 1000, QPointF(0, 0), QPointF(6000, 4000), 0.25}, display);
    t.display = seconds_since(mark);

    mark = std::chrono::steady_clock::now();
    QString error;
    if (!pipeline.save_image(loaded, target, -1, &error))
        std::cerr << "whole road: " << error.toStdString() << std::endl;
    const double save_all = seconds_since(mark);
    const ks::save_timings saved = ks::last_save_timings();
    t.tags = saved.tags;
    t.save = saved.total - saved.tags;
    t.develop = save_all - saved.total;
    t.total = seconds_since(start);
    return t;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

void whole_road_24mp(benchmark::State& state)
{
    negative_file();
    // ExifTool's worker is started once per program; the road finds it running. Its reading of
    // the tags is part of the load; how long it takes is shown apart.
    const double tag_read = bench_support::median_seconds([] {
        ks::exif_tag_map tags = ks::exiftool::read_tags(negative_file(), false, false);
        benchmark::DoNotOptimize(tags);
    }, 3);
    reference_times reference;
    reference.load = plain_load();

    const double before_mb = resident_mb();
    reset_peak_memory();
    std::vector<road_times> runs;
    const QString developed = folder() + "/developed.tif";
    for (auto _ : state)
        runs.push_back(one_road(developed));
    const double peak_mb = peak_resident_mb();
    reference.save = plain_save(developed);

    auto field = [&](double road_times::*member) {
        std::vector<double> values;
        for (const road_times& r : runs)
            values.push_back(r.*member);
        return median(values);
    };
    const double plain = reference.load + reference.save;
    auto report = [&](const std::string& name, double seconds, double reference_seconds) {
        state.counters[name + "_ms"] = seconds * 1e3;
        state.counters[name + "_x"] = reference_seconds > 0 ? seconds / reference_seconds : 0;
    };
    report("load", field(&road_times::load), reference.load);
    report("display", field(&road_times::display), plain);
    report("develop", field(&road_times::develop), plain);
    report("save", field(&road_times::save), reference.save);
    report("all", field(&road_times::total) - field(&road_times::tags), plain);
    state.counters["exiftool_tags_ms"] = field(&road_times::tags) * 1e3;
    state.counters["exiftool_read_in_load_ms"] = tag_read * 1e3;
    state.counters["plain_load_ms"] = reference.load * 1e3;
    state.counters["plain_save_ms"] = reference.save * 1e3;
    state.counters["first_all_ms"] = runs.empty() ? 0 : (runs.front().total - runs.front().tags) * 1e3;
    state.counters["rss_before_MB"] = before_mb;
    state.counters["peak_rss_MB"] = peak_mb;
}

} // namespace

BENCHMARK(whole_road_24mp)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
