/*
 * Paints the import and export drop-down buttons with icons cached per resource path, opens the
 * settings and photo-open dialogs, cleans percentage input and gathers image files from a folder.
 * Each drop-down's custom_paint lambda fetches its icon pair through dropdown_icon and hands it to
 * draw_button_combobox, which picks pen colour and picture from the widget's enabled, hover and
 * pop-up state. The photo dialog remembers its last pick in the path_images setting.
 */
#include "main_window.h"
#include "dialog_settings.h"

#include "ks/foundation/languages.h"
#include "ks/foundation/scope_timer.h"
#include "ks/image/image_crossbreed.h"
#include "ks/widgets/button_combobox.h"
#include "ks/widgets/button_dark.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QScreen>
#include <QStandardPaths>

namespace {

struct icon_pair {
    QImage plain;
    QImage tinted;
};

// Each path is loaded once into a function-local map and reused by every later paint; the returned
// reference stays valid because std::map never moves its nodes on insertion. A path that fails to
// load is cached too, with both images null, so it is not retried.
const icon_pair& dropdown_icon(const QString& path)
{
    static std::map<QString, icon_pair> icons;
    auto found = icons.find(path);
    if (found == icons.end()) {
        icon_pair pair;
        pair.plain = QImage(path);
        if (!pair.plain.isNull())
            pair.tinted = pair.plain * QColor(146, 152, 148);
        found = icons.emplace(path, pair).first;
    }
    return found->second;
}

} // namespace

void draw_button_combobox(QPainter& painter, const QImage& normal_image, const QImage& highlight_image, QWidget* widget,
                          int icon_height)
{
    const QImage* image = &normal_image;
    auto* combobox = qobject_cast<ks::button_combobox*>(widget);
    // Disabled wins over hover; a combobox with skip_next_popup set is drawn as hovered, in white
    // with the highlight image.
    if (!widget->isEnabled()) {
        painter.setOpacity(0.5);
        painter.setPen(QColor(146, 152, 148));
    } else if (widget->underMouse() || (combobox && combobox->skip_next_popup)) {
        painter.setPen(QColor(255, 255, 255));
        image = &highlight_image;
    } else {
        painter.setPen(QColor(146, 152, 148));
    }

    // A missing picture draws no icon (and its zero height divides nothing).
    if (!image->isNull() && image->height() > 0 && icon_height > 0) {
        // Example: a 44x22 picture with icon_height 22 gives sw 44 and r_i 2, the picture's own
        // aspect ratio up to integer truncation. In a 100x40 widget the area is 85x25 with r_a
        // 3.4, so the height limits: the icon is 25 high and 50 wide, drawn from x 5 and y 20 - 12
        // = 8.
        const int sw = image->width() * icon_height / image->height();
        const int w_a = widget->width() - 15, h_a = widget->height() - 15;
        const double r_i = double(sw) / icon_height;
        const double r_a = h_a != 0 ? double(w_a) / h_a : 0.0;
        double iw, ih;
        if (r_i > r_a) {
            iw = w_a;
            ih = w_a / r_i;
        } else {
            ih = h_a;
            iw = h_a * r_i;
        }
        const int tw = int(iw), th = int(ih);
        painter.drawImage(QRect(5, widget->height() / 2 - th / 2, tw, th), *image);
    }

    painter.setFont(widget->font());
    QString text;
    if (auto* button = qobject_cast<ks::button_dark*>(widget))
        text = button->text();
    else if (combobox)
        text = combobox->text;
    // The caption starts half the normal image's width plus 10 pixels from the left, whatever size
    // the icon was drawn at.
    painter.drawText(QRect(normal_image.width() / 2 + 10, 0, widget->width() - widget->height(), widget->height()),
                     Qt::AlignLeft | Qt::AlignVCenter, text);
}

void MainWindow::install_dropdown_painters()
{
    // The tinted image is passed as the resting picture and the plain one as the highlight, so the
    // button brightens under the mouse.
    button_import->custom_paint = [this](QPainter& painter) {
        const icon_pair& icon = dropdown_icon(":/images/load.png");
        draw_button_combobox(painter, icon.tinted, icon.plain, button_import, 22);
    };
    button_export->custom_paint = [this](QPainter& painter) {
        const icon_pair& icon = dropdown_icon(":/images/icon_export.png");
        draw_button_combobox(painter, icon.tinted, icon.plain, button_export, 42);
    };
}

void MainWindow::open_settings_dialog()
{
    // Read before the dialog runs, so the call after exec can tell whether the language was
    // changed.
    const QString language = ks::get_language_suffix("lang");
    dialog_settings dialog(this);
    const QRect window = geometry();
    const QRect own = dialog.geometry();
    // Example: a window from x 100 to 1099 and a 400-wide dialog give 599 - 199 = 400. The centred
    // place is used only when it lies wholly on the primary screen; otherwise the dialog keeps its
    // own geometry.
    const QRect centred((window.left() + window.right()) / 2 - (own.width() - 1) / 2,
                        (window.top() + window.bottom()) / 2 - (own.height() - 1) / 2, own.width(), own.height());
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        if (screen->geometry().contains(centred))
            dialog.setGeometry(centred);
    }
    dialog.exec();
    ks::ask_for_application_restart_if_language_changed(this, language);
}

void MainWindow::open_image_file_dialog()
{
    const QString fallback =
        QStandardPaths::writableLocation(QStandardPaths::PicturesLocation) + "/" + "dummy.file";
    const QString start = settings.value("path_images", fallback).toString();
    const QStringList files = dialogs.open_files(this, tr("Open Photos"), start,
                                                 tr("Image Files (*.png *.jpg *.jpeg *.bmp *.tif *.tiff)"));
    QCoreApplication::processEvents();
    if (files.isEmpty())
        return;
    // Only the first chosen file is loaded, though the dialog returns a list.
    settings.setValue("path_images", QDir(files.first()).path());
    ks::scope_timer timer("open image");
    load_image_file(files.first(), load_request::Interactive);
    update_thumbnails();
}

QValidator::State validator_numbers_percent::validate(QString& input, int&) const
{
    fixup(input);
    return Acceptable;
}

void validator_numbers_percent::fixup(QString& input) const
{
    // Example: " 12,5 %" is trimmed to "12,5 %", keeps only 1, 2 and 5, and gets its trailing
    // percent sign back as "125%". A percent sign anywhere but last is dropped.
    const QString trimmed = input.trimmed();
    const bool percent = trimmed.endsWith('%');
    QString kept;
    for (QChar c : trimmed)
        if ((c >= '0' && c <= '9') || c == '.')
            kept += c;
    if (percent)
        kept += '%';
    input = kept;
}

QStringList scan_dir(const QString& folder, bool recursive)
{
    QStringList result;
    QDir dir(folder);
    if (!dir.exists())
        return result;
    QDir::Filters filters = QDir::Files | QDir::NoSymLinks | QDir::Readable | QDir::NoDotAndDotDot;
    if (recursive)
        filters |= QDir::AllDirs; // subfolders whatever their names
    // NoSymLinks keeps links out, so recursion does not follow them; NoSort keeps the file
    // system's order, and each subfolder's results are spliced in where the folder was listed.
    const QFileInfoList entries = dir.entryInfoList({"*.bmp", "*.jpg", "*.png", "*.jpeg", "*.tiff", "*.tif"}, filters,
                                                    QDir::NoSort);
    for (const QFileInfo& entry : entries) {
        if (entry.isDir())
            result += scan_dir(entry.absoluteFilePath(), recursive);
        else
            result += entry.absoluteFilePath();
    }
    return result;
}
