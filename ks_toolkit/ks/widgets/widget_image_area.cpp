/*
 * Hosts an image to edit, loaded from a file, the clipboard, a drop, a file-open event or memory.
 * It keeps the decoded source and its crossbreed original. It shows either the original, the
 * display image in image_display, or a blank placeholder in a view_widget with an optional button
 * bar. Each load that passes its input checks ends in take() on success or in refuse() on failure,
 * which emit signal_image_load or signal_image_load_failed. Thrown failures and lack of memory
 * become sentence reasons naming the file. The eye button's checked state chooses original over
 * display even when the bar is hidden.
 */
#include "ks/widgets/widget_image_area.h"

#include "ks/qt/layout.h"
#include "ks/widgets/button_dark.h"
#include "ks/widgets/graphics_view.h"
#include "ks/widgets/view_widget.h"
#include "ks/foundation/exception.h"
#include "ks/foundation/guarded_call.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileOpenEvent>
#include <QMimeData>
#include <QSettings>
#include <QStandardPaths>
#include <QUrl>

#include <new>
#include <string>

namespace ks {

namespace {

// Highlight and normal tint for every bar icon.
const pixel_argb icon_highlight = pixel_argb(0xFFF0F0F0u);
const pixel_argb icon_colour = pixel_argb(0xFF818885u);

// Reasons are whole sentences that name what could not be loaded, as the loader's do: the
// file's name, or "The image" for an image that came from no file. Consumers show them as
// they are, so no reason may rely on text around it.
QString too_large_reason(const QString& path)
{
    // An empty path stands for an image that did not come from a file.
    if (path.isEmpty())
        return widget_image_area::tr("The image is too large for the memory available");
    return widget_image_area::tr("%1 is too large for the memory available").arg(QFileInfo(path).fileName());
}

bool decode_image_file(image_unified<image_freeimage>& into, const QString& path, QString* reason)
{
    QString why;
    // When the loader fails without a reason, a generic sentence naming the file replaces it.
    if (into.load(path, false, false, true, &why))
        return true;
    *reason = why.isEmpty() ? widget_image_area::tr("%1 cannot be read").arg(QFileInfo(path).fileName()) : why;
    return false;
}

// Runs a load step of the image from path (empty: not from a file); a thrown toolkit failure
// becomes the reason.
template <class F>
bool guarded(F&& step, const QString& path, QString* reason)
{
    // std::bad_alloc becomes the too-large sentence. Any other exception becomes its trimmed
    // failure_text, wrapped with the file name or "The image".
    try {
        return step();
    } catch (const std::bad_alloc&) {
        *reason = too_large_reason(path);
    } catch (...) {
        const QString text = QString::fromStdString(failure_text(std::current_exception())).trimmed();
        *reason = path.isEmpty() ? widget_image_area::tr("The image cannot be read (%1)").arg(text)
                                 : widget_image_area::tr("%1 cannot be read (%2)").arg(QFileInfo(path).fileName(), text);
    }
    return false;
}

} // namespace

widget_image_area::widget_image_area(QWidget* parent, bool use_placeholder, bool original_only, bool hide_buttons)
    : QWidget(parent)
    , use_placeholder(use_placeholder)
    , original_only(original_only)
    , hide_buttons(hide_buttons)
{
    // Default dialog hook; load_image() reaches the dialog only through open_file_dialog, so the
    // owner may replace it.
    open_file_dialog = [](QWidget* owner, const QString& caption, const QString& start, const QString& filter) {
        return QFileDialog::getOpenFileName(owner, caption, start, filter);
    };

    qt::layout* grid = new qt::layout(1, false);
    setLayout(grid);
    // The view gets its button bar only when buttons are not hidden.
    view_widget = new ks::view_widget(this, !hide_buttons);
    view_widget->setStyleSheet("background-color:rgb(0,0,0);border-style:none;");
    grid->add(view_widget, qt::property::background_disable);

    // The first run starts in the user's pictures folder.
    last_image_load_path = QSettings()
                               .value("last_image_load_path", QStandardPaths::writableLocation(QStandardPaths::PicturesLocation))
                               .toString();
    setAcceptDrops(true);

    const bool bar = !hide_buttons;
    // Without the bar the eye button is never placed; it only holds the state the loads read.
    button_eye = new button_dark(bar ? nullptr : this);
    button_eye->setCheckable(true);
    button_eye->checked_while_held = true;
    if (bar) {
        button_eye->set_icon(":/images/icon_eye_active.png", -1, -1, icon_highlight, icon_colour);
        button_eye->set_multicolor_checked_icon(":/images/icon_eye_inactive.png", -1, -1, icon_highlight, icon_colour);
    } else {
        button_eye->hide();
    }
    button_eye->set_style(false, false, false, false);
    button_eye->setFixedSize(23, 22);
    button_eye->setToolTip(tr("Toggles the display between original and modified image.") + "\n" +
                           tr("Left mouse button just shows while holding it and right mouse button toggles view."));
    // Without a bar, no other buttons exist and nothing is connected.
    if (!bar)
        return;

    // Holding the right button on the view checks the eye, whose toggled handler then switches to
    // the original.
    view_widget->view->on_right_button = [this](bool pressed) {
        if (button_eye)
            button_eye->setChecked(pressed);
    };
    const auto make_button = [](const QString& icon, const QString& tip) {
        button_dark* b = new button_dark;
        b->setFixedSize(23, 22);
        b->set_icon(icon, -1, -1, icon_highlight, icon_colour);
        b->setToolTip(tip);
        return b;
    };
    button_paste = make_button(":/images/icon_paste.png", tr("Tries to read an image from the clipboard."));
    button_previous = make_button(":/images/icon_arrow_left.png",
                                  tr("Loads the previous image in the folder of the currently loaded image."));
    button_load = make_button(":/images/icon_load.png", tr("Opens a file load dialog."));
    button_next = make_button(":/images/icon_arrow_right.png",
                              tr("Loads the next image in the folder of the currently loaded image."));
    view_widget->add_button(button_paste, ks::view_widget::Left);
    view_widget->add_button(button_previous, ks::view_widget::Center);
    view_widget->add_button(button_load, ks::view_widget::Center);
    view_widget->add_button(button_next, ks::view_widget::Center);
    // With original_only, neither save nor eye enters the bar, so the eye keeps no parent and the
    // destructor deletes it.
    if (!original_only) {
        button_save = make_button(":/images/icon_save.png", tr("Opens a save file dialog to save the image."));
        view_widget->add_button(button_save, ks::view_widget::Center);
        view_widget->add_button(button_eye, ks::view_widget::Right);
    }

    // The owner's hooks run inside these loads: nothing they throw may reach the event loop.
    const auto guarded_slot = [this](void (widget_image_area::*action)()) {
        return [this, action] { guarded_call(__PRETTY_FUNCTION__, [this, action] { (this->*action)(); }); };
    };
    connect(button_paste, &QPushButton::clicked, this, guarded_slot(&widget_image_area::paste_from_clipboard));
    connect(button_previous, &QPushButton::clicked, this, guarded_slot(&widget_image_area::load_previous));
    connect(button_next, &QPushButton::clicked, this, guarded_slot(&widget_image_area::load_next));
    // The cast selects the no-argument load_image overload.
    connect(button_load, &QPushButton::clicked, this, guarded_slot(static_cast<void (widget_image_area::*)()>(&widget_image_area::load_image)));
    if (button_save) {
        connect(button_save, &QPushButton::clicked, this, [this] { emit signal_image_save(); });
        // Checked shows the original, unchecked the display image.
        connect(button_eye, &QPushButton::toggled, this,
                [this](bool checked) { guarded_call(__PRETTY_FUNCTION__, [&] { set_image(checked); }); });
    }
}

widget_image_area::~widget_image_area()
{
    // The scene item must not outlive the images it points at.
    view_widget->set_image(nullptr, false);
    if (!button_eye->parent())
        delete button_eye;
}

bool widget_image_area::refuse(const QString& reason)
{
    // Returns false so callers can end with return refuse(...).
    emit signal_image_load_failed(reason);
    return false;
}

bool widget_image_area::take(image_unified<image_freeimage>&& source, image_unified<image_crossbreed>&& original,
                             const QString& path)
{
    // Both images are stored before the signal is emitted. The view is refreshed and fitted after
    // it.
    image_source = std::move(source);
    image_original = std::move(original);
    emit signal_image_load(path);
    show_loaded();
    view_widget->fit_image(true);
    return true;
}

bool widget_image_area::load_image(const QString& path)
{
    // A missing or empty path returns false without any signal.
    if (path.isEmpty() || !QFileInfo(path).exists())
        return false;
    image_unified<image_freeimage> decoded;
    image_unified<image_crossbreed> original;
    QString reason;
    const bool ok = guarded(
        [&] {
            if (!decode_image_file(decoded, path, &reason))
                return false;
            // The conversion happens before to_crossbreed, so the original is built from the
            // converted pixels.
            if (force_32_bits)
                decoded.impl.convert_to_32_bits();
            original = decoded.to_crossbreed();
            // The out-of-memory message has been shown; the reason names the cause again.
            if (original.impl.isNull())
                reason = too_large_reason(path);
            return !original.impl.isNull();
        },
        path, &reason);
    if (!ok)
        return refuse(reason);
    // current_file is not changed here; load_image() and the folder walks depend on it.
    return take(std::move(decoded), std::move(original), path);
}

bool widget_image_area::load_image(const image_unified<image_freeimage>& image)
{
    // An image with no pixels is refused without copying.
    if (!bool(image.impl))
        return refuse(tr("The image holds no pixels"));
    image_unified<image_freeimage> copy;
    image_unified<image_crossbreed> original;
    QString reason;
    const bool ok = guarded(
        [&] {
            copy = image;
            original = image.to_crossbreed();
            return !original.impl.isNull();
        },
        QString(), &reason);
    // A step that fails without throwing leaves reason empty, and the failure is then reported as
    // too large.
    if (!ok)
        return refuse(reason.isEmpty() ? too_large_reason(QString()) : reason);
    // Clearing current_file makes the next folder step start from the folder's first file.
    current_file.clear();
    return take(std::move(copy), std::move(original), QString());
}

bool widget_image_area::load_image(const QImage& image)
{
    if (image.isNull())
        return refuse(tr("The image holds no pixels"));
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32, Qt::ColorOnly);
    // A null conversion result is treated as lack of memory for the given size.
    if (argb.isNull()) {
        show_out_of_memory_message(image.width(), image.height());
        return refuse(too_large_reason(QString()));
    }
    image_unified<image_crossbreed> original(argb);
    // The source is built from the original's pixels, so both start identical.
    image_unified<image_freeimage> source(original.impl);
    if (!bool(source.impl))
        return refuse(too_large_reason(QString()));
    current_file.clear();
    return take(std::move(source), std::move(original), QString());
}

const QStringList& widget_image_area::file_patterns()
{
    // Built once on first call; these patterns are offered by the open dialog only.
    static const QStringList patterns = {
        "*.png", "*.jpg", "*.jpeg", "*.jif", "*.jfif", "*.jfi", "*.jpe", "*.gif", "*.bmp", "*.tif", "*.tiff", "*.psd",
        "*.tga", "*.targa", "*.jp2", "*.j2k", "*.j2c", "*.ico", "*.hdr", "*.cut", "*.dds", "*.exr", "*.g3", "*.iff",
        "*.lbm", "*.jng", "*.jxr", "*.wdp", "*.hdp", "*.koa", "*.mng", "*.pbm", "*.pcd", "*.pcx", "*.pfm", "*.pgm",
        "*.pct", "*.pict", "*.pic", "*.ppm", "*.ras", "*.sgi", "*.wap", "*.wbmp", "*.wbm", "*.webp", "*.xbm", "*.xpm",
    };
    return patterns;
}

void widget_image_area::load_image()
{
    // Gives "All Supported Image Files (*.png *.jpg …)", the patterns joined by spaces.
    const QString filter = tr("All Supported Image Files") + QString(" (%1)").arg(file_patterns().join(" "));
    // Appending a file name makes the starting path point inside the last folder.
    const QString chosen = open_file_dialog(this, tr("Please select a file to open"), last_image_load_path + "/dummy.file", filter);
    if (chosen.isEmpty())
        return;
    const QFileInfo info(chosen);
    // The folder, name and setting are updated before loading, so they stay changed even when the
    // load fails.
    last_image_load_path = info.absolutePath();
    current_file = info.fileName();
    QSettings().setValue("last_image_load_path", last_image_load_path);
    load_image(chosen);
}

void widget_image_area::show_loaded()
{
    // set_image shows the original itself for an area that has no other picture.
    set_image(button_eye->isChecked());
}

void widget_image_area::set_image(bool show_original)
{
    // on_refresh takes priority over showing the original; without it, the original appears only
    // once a source exists.
    if (original_only || show_original) {
        if (on_refresh)
            on_refresh();
        else if (bool(image_source.impl))
            view_widget->set_image(&image_original.impl, false);
        update();
        return;
    }
    // With no display image yet, the view keeps whatever it showed.
    if (image_display.impl.isNull()) {
        update();
        return;
    }
    if (on_refresh)
        on_refresh();
    if (use_placeholder) {
        // The placeholder is rebuilt only when the source size changes, and filled with
        // pixel_argb(0).
        if (image_placeholder.width() != image_source.width() || image_placeholder.height() != image_source.height()) {
            image_placeholder = image_unified<image_crossbreed>(image_source.width(), image_source.height(), false);
            image_placeholder.fill(pixel_argb(0u));
        }
        view_widget->set_image(&image_placeholder.impl, false);
    } else {
        view_widget->set_image(&image_display.impl, false);
    }
    update();
}

void widget_image_area::paste_from_clipboard()
{
    const QMimeData* mime = QApplication::clipboard()->mimeData(QClipboard::Clipboard);
    if (!mime)
        return;
    // URLs win over image data, and only a first URL that is a local file is loaded.
    if (mime->hasUrls()) {
        const QList<QUrl> urls = mime->urls();
        if (!urls.isEmpty() && urls.first().isLocalFile())
            load_image(urls.first().toLocalFile());
        return;
    }
    if (!mime->hasImage())
        return;
    const QImage pasted = qvariant_cast<QImage>(mime->imageData());
    if (pasted.isNull()) {
        refuse(tr("The image holds no pixels"));
        return;
    }
    const QImage argb = pasted.convertToFormat(QImage::Format_ARGB32, Qt::ColorOnly);
    image_unified<image_freeimage> image(argb);
    if (!bool(image.impl)) {
        refuse(too_large_reason(QString()));
        return;
    }
    // The hook sees the pasted image before it is loaded.
    if (on_paste_image)
        on_paste_image(image);
    load_image(image);
}

QStringList widget_image_area::folder_files() const
{
    QStringList files;
    if (last_image_load_path.isEmpty())
        return files;
    QDir dir(last_image_load_path);
    dir.setFilter(QDir::Files | QDir::NoSymLinks);
    dir.setSorting(QDir::Name);
    // Only these six extensions count, fewer than file_patterns; files are sorted by name and
    // symlinks skipped.
    dir.setNameFilters({"*.jpg", "*.jpeg", "*.bmp", "*.png", "*.tiff", "*.tif"});
    for (const QFileInfo& info : dir.entryInfoList())
        files << info.filePath();
    return files;
}

void widget_image_area::load_previous()
{
    const QStringList files = folder_files();
    if (files.isEmpty())
        return;
    // A current file not found in the list gives -1, and then nothing is loaded.
    const int i = files.indexOf(last_image_load_path + "/" + current_file);
    if (i == 0)
        load_image(files.last());
    else if (i > 0)
        load_image(files[i - 1]);
}

void widget_image_area::load_next()
{
    const QStringList files = folder_files();
    if (files.isEmpty())
        return;
    const int i = files.indexOf(last_image_load_path + "/" + current_file);
    // With -1 or the last index, files[0] is loaded. For three files, i = 2 wraps to 0 and i = -1
    // gives 0.
    load_image(files[i == files.size() - 1 ? 0 : i + 1]);
}

bool widget_image_area::event(QEvent* e)
{
    if (e->type() == QEvent::FileOpen) {
        const QString path = static_cast<QFileOpenEvent*>(e)->file();
        // A directory is ignored, but the event is still consumed.
        if (!QFileInfo(path).isDir())
            guarded_call(__PRETTY_FUNCTION__, [&] { load_image(path); });
        return true;
    }
    return QWidget::event(e);
}

void widget_image_area::moveEvent(QMoveEvent* e)
{
    QWidget::moveEvent(e);
    // moved is emitted after the base handling.
    emit moved();
}

void widget_image_area::dragEnterEvent(QDragEnterEvent* e)
{
    // Every drag is accepted so that drops reach dropEvent.
    e->acceptProposedAction();
}

void widget_image_area::dropEvent(QDropEvent* e)
{
    guarded_call(__PRETTY_FUNCTION__, [&] {
        if (!e->mimeData()->hasUrls())
            return;
        const QList<QUrl> urls = e->mimeData()->urls();
        if (urls.isEmpty() || !urls.first().isLocalFile())
            return;
        const QString path = urls.first().toLocalFile();
        // QDir(path).exists() is true for a directory, so directories are skipped.
        if (!QDir(path).exists())
            load_image(path);
    });
}

} // namespace ks
