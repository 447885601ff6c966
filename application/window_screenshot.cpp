/*
 * Builds a main window whose argument list names the image, sizes and shows it, and fails with an
 * error message if the image did not become the current file. It then pumps events and worker
 * checks until the pending work is done, and returns the grabbed window.
 */
#include "window_screenshot.h"
#include "main_window.h"

#include "ks/widgets/widget_image_area.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>

QImage capture_main_window(const QString& image_path, const QSize& size, QString* error)
{
    MainWindow window(nullptr, QStringList{QCoreApplication::applicationFilePath(), image_path});
    window.resize(size);
    window.show();
    if (window.size() != size)
        window.resize(size);
    if (!image_path.isEmpty() && window.widget_image_area->current_file != image_path) {
        if (error)
            *error = QStringLiteral("The image \"%1\" could not be loaded.").arg(image_path);
        return QImage();
    }
    // Let the layout settle, previews arrive and the view develop what it shows.
    QElapsedTimer clock;
    clock.start();
    // Runs at least 300 ms, then until the pool and thumbnail jobs are idle, but stops at 20 s and
    // still grabs whatever is shown.
    do {
        QApplication::processEvents(QEventLoop::AllEvents, 50);
        window.check_workers();
        QThread::msleep(5);
    } while ((window.thread_pool.has_work() || window.thumbnail_jobs_pending.load() > 0 || clock.elapsed() < 300) &&
             clock.elapsed() < 20000);
    window.update_image();
    QApplication::processEvents();
    return window.grab().toImage();
}
