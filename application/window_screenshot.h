#pragma once
#include <QImage>
#include <QSize>
#include <QString>

// A picture of the whole main window with an image loaded and developed: the window is
// built (offscreen when there is no display), given the size, the image is loaded and the
// pending work (previews, the first development) is let in before the window is grabbed.
// Uses the settings of the running process; the caller chooses where they live.
QImage capture_main_window(const QString& image_path, const QSize& size, QString* error);
