#pragma once
#include "ks/image/image_unified.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

namespace ks {

class button_dark;
class view_widget;

// The image panel of a window: loads a file (or takes an image from the clipboard or its
// owner), keeps it in full quality with a 32-bit display copy, and shows either that original
// or a modified image the owner provides. A load that cannot give pixels changes nothing and
// says why through signal_image_load_failed: a sentence that names the file (or "The image"
// for one from no file) and says what is wrong, shown as it stands; like the loader's reasons
// it may lack the final full stop.
class widget_image_area : public QWidget {
    Q_OBJECT
public:
    widget_image_area(QWidget* parent, bool use_placeholder, bool original_only, bool hide_buttons);
    ~widget_image_area() override;

    // Each returns whether the image was loaded and is shown.
    bool load_image(const QString& path);
    bool load_image(const image_unified<image_freeimage>& image);
    bool load_image(const QImage& image);
    // The area's file dialog.
    void load_image();
    void set_image(bool show_original);

    void paste_from_clipboard();
    void load_previous();
    void load_next();
    // Files of last_image_load_path that previous and next walk through, sorted by name.
    QStringList folder_files() const;
    // The dialog's 48 name patterns, built once.
    static const QStringList& file_patterns();

    bool use_placeholder;
    bool original_only;
    bool hide_buttons;
    ks::view_widget* view_widget = nullptr;
    button_dark* button_paste = nullptr;
    button_dark* button_previous = nullptr;
    button_dark* button_load = nullptr;
    button_dark* button_next = nullptr;
    button_dark* button_save = nullptr;
    button_dark* button_eye = nullptr;
    image_unified<image_freeimage> image_source;
    image_unified<image_crossbreed> image_original;
    image_unified<image_crossbreed> image_display;
    image_unified<image_crossbreed> image_extra;
    image_unified<image_crossbreed> image_placeholder;
    QString last_image_load_path;
    QString current_file;
    std::function<void()> on_refresh;
    bool force_32_bits = true;
    std::function<void(image_unified<image_freeimage>&)> on_paste_image;
    // The open-file dialog (QFileDialog::getOpenFileName unless replaced): parent, caption,
    // start path, filter; an empty answer means cancelled.
    std::function<QString(QWidget*, const QString&, const QString&, const QString&)> open_file_dialog;

signals:
    void signal_image_load(QString filename);
    void signal_image_load_failed(QString reason);
    void signal_image_save();
    void moved();

protected:
    bool event(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool take(image_unified<image_freeimage>&& source, image_unified<image_crossbreed>&& original, const QString& path);
    bool refuse(const QString& reason);
    void show_loaded();
};

} // namespace ks
