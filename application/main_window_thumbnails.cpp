#include "main_window.h"
#include "folder_images.h"
#include "thumbnail_preview.h"

#include "ks/foundation/guarded_call.h"
#include "ks/foundation/scope_timer.h"
#include "ks/widgets/clickable_label.h"
#include "ks/widgets/label.h"
#include "ks/widgets/widget_box_scrollable.h"
#include "ks/widgets/widget_image_area.h"
#include "ks/widgets/widget_thumbnail.h"

#include <QBoxLayout>
#include <QFontMetrics>

// The thumbnail strip of the current folder: one tile per image file in natural order, the
// previews decoded one at a time on the window's worker and handed back through
// thumbnail_results, which check_workers empties on the GUI thread.

namespace {

const char* const tile_style_plain = "*{background:none;} #widget_thumbnail{border:none;}";
const char* const tile_style_selected = "*{background:none;} #widget_thumbnail{border:2px solid white;border-radius:10px;}";

ks::widget_thumbnail* tile_at(ks::widget_box_scrollable* box, size_t i)
{
    return i < box->items.size() ? static_cast<ks::widget_thumbnail*>(box->items[i]) : nullptr;
}

} // namespace

void MainWindow::update_thumbnails()
{
    ks::scope_timer timer("update_thumbnails");
    if (append_folder_images(current_dir, folder_files))
        thumbnails.clear();
    if (folder_files.empty() || tiles_show_paths(thumbnail_box->items, folder_files))
        return;

    {
        std::lock_guard<std::mutex> lock(thumbnail_results_mutex);
        // Later, not now: the tile whose click led here may still be delivering its signal.
        for (QWidget* item : thumbnail_box->items) {
            thumbnail_box->content_layout->removeWidget(item);
            item->hide();
            item->deleteLater();
        }
        thumbnail_box->items.clear();
    }
    widget_image_area->update();

    for (size_t i = 0; i < folder_files.size(); ++i) {
        const QString& path = folder_files[i];
        auto* tile = new ks::widget_thumbnail(120, 120);
        thumbnail_box->add_widget(tile);
        const QString name = path.mid(path.lastIndexOf('/') + 1);
        tile->label_caption->setText(tile->label_caption->fontMetrics().elidedText(name, Qt::ElideLeft, 110));
        tile->path = path;
        const int index = int(i);
        connect(tile->label_image, &ks::clickable_label::clicked, this,
                [this, index, path] { ks::guarded_call(__PRETTY_FUNCTION__, [&] { on_thumbnail_clicked(index, path); }); });
    }

    for (size_t i = 0; i < folder_files.size(); ++i) {
        const QString path = folder_files[i];
        const auto cached = thumbnails.find(path);
        if (cached != thumbnails.end()) {
            ks::widget_thumbnail* tile = tile_at(thumbnail_box, i);
            tile->image = cached->second;
            tile->update();
            continue;
        }
        thread_pool.enqueue([this, path](ks::thread&) {
            const QImage preview = make_preview(path);
            try {
                std::lock_guard<std::mutex> lock(thumbnail_results_mutex);
                thumbnail_results.push_back([this, path, preview] { on_preview_ready(path, preview); });
                ++thumbnail_jobs_pending;
            } catch (...) {
                // No room to hand it back: the tile stays empty.
            }
        });
    }
}

void MainWindow::on_preview_ready(const QString& path, const QImage& preview)
{
    thumbnails.emplace(path, preview.copy());
    for (QWidget* item : thumbnail_box->items) {
        auto* tile = static_cast<ks::widget_thumbnail*>(item);
        if (tile->path == path) {
            tile->image = preview;
            tile->update();
            break;
        }
    }
}

void MainWindow::on_thumbnail_clicked(int index, const QString& path)
{
    thumbnail_index = index;
    // Loading may rebuild the row; from here on only the tile that now stands at the index is used.
    load_image_file(path, load_request::Interactive);
    mark_thumbnail(index, path);
    update_thumbnails();
}

void MainWindow::mark_thumbnail(int index, const QString& path)
{
    for (QWidget* item : thumbnail_box->items)
        item->setStyleSheet(tile_style_plain);
    ks::widget_thumbnail* tile = index >= 0 ? tile_at(thumbnail_box, size_t(index)) : nullptr;
    if (tile && tile->path == path)
        tile->setStyleSheet(tile_style_selected);
}
