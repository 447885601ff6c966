#include "main_window.h"
#include "photoshop/photoshop_waiting_overlay.h"

#include "ks/widgets/button_combobox.h"
#include "lfgui/qt_hybrid.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QFileOpenEvent>
#include <QMimeData>
#include <QScrollArea>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <iostream>

MainWindow::~MainWindow()
{
    qApp->removeEventFilter(this);
    // Queued previews are dropped first: the pool's own destructor would run them after
    // thumbnail_results and its mutex are gone, and a big folder would keep the window waiting.
    thread_pool.drop_queued();
    while (thread_pool.has_work())
        QThread::usleep(100);
}

bool MainWindow::event(QEvent* e)
{
    if (e->type() == QEvent::FileOpen) {
        const QString path = static_cast<QFileOpenEvent*>(e)->file();
        try {
            load_image_file(path, load_request::Interactive);
        } catch (...) {
            qCritical("%s: loading \"%s\" failed", __PRETTY_FUNCTION__, qUtf8Printable(path));
        }
    }
    return ks::main_window::event(e);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* e)
{
    const QEvent::Type type = e->type();
    QWidget* focus = QApplication::focusWidget();
    const bool result = QObject::eventFilter(watched, e);
    if (type != QEvent::MouseButtonPress || !watched->isWidgetType())
        return result;
    // An open drop-down closes on a press anywhere but on itself and its panel: the one that
    // keeps the focus, and the top-bar ones even when the pressed widget takes the focus
    // (the image view does).
    auto* pressed = static_cast<QWidget*>(watched);
    std::vector<ks::button_combobox*> open;
    if (auto* box = qobject_cast<ks::button_combobox*>(focus))
        open.push_back(box);
    for (ks::button_combobox* box : {button_import, button_export})
        if (box && std::find(open.begin(), open.end(), box) == open.end())
            open.push_back(box);
    for (ks::button_combobox* box : open) {
        if (!box->panel || !box->panel->isVisible())
            continue;
        const bool inside = pressed == box || box->isAncestorOf(pressed) || pressed == box->panel ||
                            box->panel->isAncestorOf(pressed);
        if (inside && box != focus)
            continue;
        if (inside && box == focus && pressed == box)
            continue; // the drop-down's own click toggles its panel
        QPointer<ks::button_combobox> guarded(box);
        QTimer::singleShot(1, Qt::PreciseTimer, this, [guarded] {
            if (!guarded)
                return;
            if (guarded->panel)
                guarded->panel->hide();
            guarded->hidePopup();
            guarded->update();
        });
    }
    return result;
}

void MainWindow::resizeEvent(QResizeEvent* e)
{
    ks::main_window::resizeEvent(e);
    update();
    if (photoshop_overlay)
        photoshop_overlay->setFixedSize(size());
    const int new_height = std::max(height(), 838) - 207;
    if (sidebar_content && sidebar_section_index >= 0 &&
        sidebar_section_index < int(sidebar_content->embedded_widgets.size())) {
        lfgui::placement_rule& rule = sidebar_content->embedded_widgets[size_t(sidebar_section_index)].second;
        rule.size_offset[0] = 0;
        rule.size_offset[1] = new_height;
        rule.size_fraction[0] = 1;
        rule.size_fraction[1] = 0;
    }
    if (sidebar) {
        std::cout << "sidebar->minimumHeight()" << ": " << sidebar->minimumHeight() << " " << "new_height" << ": "
                  << new_height << " " << std::endl;
        sidebar_content->setFixedHeight(new_height);
        sidebar->setVerticalScrollBarPolicy(new_height < 632 ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    }
}

void MainWindow::closeEvent(QCloseEvent* e)
{
    save_settings();
    settings.setValue("window_geometry", saveGeometry());
    ks::main_window::closeEvent(e);
}

void MainWindow::dragEnterEvent(QDragEnterEvent* e)
{
    e->acceptProposedAction();
}

void MainWindow::dragMoveEvent(QDragMoveEvent* e)
{
    e->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* e)
{
    // The first local file that is not a folder is loaded, as the user asked for it.
    if (e->mimeData() && e->mimeData()->hasUrls()) {
        for (const QUrl& url : e->mimeData()->urls()) {
            if (!url.isLocalFile())
                continue;
            const QString path = url.toLocalFile();
            if (QFileInfo(path).isDir())
                continue;
            try {
                load_image_file(path, load_request::Interactive);
            } catch (...) {
                qCritical("%s: loading \"%s\" failed", __PRETTY_FUNCTION__, qUtf8Printable(path));
            }
            break;
        }
    }
    update();
}

void MainWindow::save_settings()
{
    // Every setting is written by its own handler when it changes.
}

void MainWindow::apply_watermark(ks::image_unified<ks::image_freeimage>&)
{
}
