#include "bench_support.h"
#include "folder_images.h"

#include "ks/widgets/widget_thumbnail.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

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

} // namespace

BENCHMARK(thumbnail_click_unchanged_2000_files)->UseRealTime()->Unit(benchmark::kMillisecond);
