#include "bench_support.h"
#include "folder_images.h"
#include "thumbnail_preview.h"

#include "ks/image/image_unified.h"
#include "ks/widgets/widget_thumbnail.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <memory>

// A tile click with nothing changed in a folder of 2000 pictures: the strip lists the folder
// again, sorts it naturally with what it had, and compares the result with its row of tiles.
// Reference: QDir::entryInfoList of the same folder with the same filters.
namespace {

struct strip_folder {
    strip_folder()
    {
        for (int i = 1; i <= 2000; ++i) {
            QFile file(dir.path() + QString("/scan_%1.png").arg(i));
            file.open(QIODevice::WriteOnly);
        }
        append_folder_images(dir.path(), files);
        for (const QString& path : files) {
            auto* tile = new ks::widget_thumbnail(120, 120);
            tile->path = path;
            tiles.push_back(tile);
        }
    }
    ~strip_folder()
    {
        for (QWidget* tile : tiles)
            delete tile;
    }
    QTemporaryDir dir;
    std::vector<QString> files;
    std::vector<QWidget*> tiles;
};

void thumbnail_click_unchanged_2000_files(benchmark::State& state)
{
    static strip_folder folder;
    const QString path = folder.dir.path();
    const double reference = bench_support::median_seconds([&] {
        QFileInfoList entries =
            QDir(path).entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot, QDir::NoSort);
        benchmark::DoNotOptimize(entries);
    }, 7);
    bool unchanged = true;
    bench_support::run_with_ratio(state, [&] {
        std::vector<QString> files = folder.files;
        append_folder_images(path, files);
        unchanged = unchanged && tiles_show_paths(folder.tiles, files);
        benchmark::DoNotOptimize(files);
    }, "ratio_to_entryInfoList", reference);
    if (!unchanged)
        state.SkipWithError("the row did not match the folder");
    state.counters["files"] = double(folder.files.size());
}

// The preview of a 24-megapixel JPEG (6000 x 4000, photograph-like: gradients with grain).
// Reference: the whole picture decoded by Qt and scaled with scaled_fast, as previews were made
// before they were decoded at a fraction of their size inside the decoder.
struct preview_jpeg {
    preview_jpeg()
    {
        QImage picture(6000, 4000, QImage::Format_RGB32);
        uint32_t noise = 12345;
        for (int y = 0; y < picture.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
            for (int x = 0; x < picture.width(); ++x) {
                noise = noise * 1103515245u + 12345u;
                const int grain = int((noise >> 16) & 7) - 4;
                row[x] = qRgb(std::clamp(255 * x / picture.width() + grain, 0, 255),
                              std::clamp(int(127.5 + 127.5 * std::sin(y / 300.0)) + grain, 0, 255),
                              std::clamp(255 * (x + y) / (picture.width() + picture.height()) + grain, 0, 255));
            }
        }
        written = picture.save(path, "JPEG", 90);
    }
    QTemporaryDir dir;
    QString path = dir.path() + "/photo.jpg";
    bool written = false;
};

void thumbnail_preview_24mp_jpeg(benchmark::State& state)
{
    static preview_jpeg file;
    if (!file.written) {
        state.SkipWithError("the JPEG could not be written");
        return;
    }
    QSize before_size;
    const double reference = bench_support::median_seconds([&] {
        ks::image_unified<ks::image_crossbreed> full;
        full.impl = QImage(file.path).convertToFormat(QImage::Format_ARGB32);
        const QSize size = preview_size(full.width(), full.height());
        const ks::image_unified<ks::image_crossbreed> preview = full.scaled_fast(size.width(), size.height());
        before_size = preview.impl.size();
        benchmark::DoNotOptimize(preview);
    }, 5);
    QSize size;
    bench_support::run_with_ratio(state, [&] {
        const QImage preview = make_preview(file.path);
        size = preview.size();
        benchmark::DoNotOptimize(preview);
    }, "ratio_to_full_decode", reference);
    if (size != before_size || size != preview_size(6000, 4000))
        state.SkipWithError("the preview's size differs from a full decode's");
}

} // namespace

BENCHMARK(thumbnail_click_unchanged_2000_files)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(thumbnail_preview_24mp_jpeg)->UseRealTime()->Unit(benchmark::kMillisecond);
