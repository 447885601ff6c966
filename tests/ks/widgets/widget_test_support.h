#pragma once
#include "support/test_support.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPixmap>
#include <QWidget>
#include <QtTest/qtestspontaneevent.h>

namespace widget_test {

// Grabs are written here, one folder per test executable run, to be looked at by eye.
inline QString grabs_dir()
{
    static const QString dir = test_support::scratch_dir("grabs");
    return dir;
}

inline QImage save_grab(const QImage& image, const QString& name)
{
    image.save(grabs_dir() + "/" + name + ".png");
    return image;
}

inline QImage save_grab(const QPixmap& pixmap, const QString& name)
{
    return save_grab(pixmap.toImage(), name);
}

// A mouse event delivered as if it came from the window system, so that Qt records the
// buttons and modifiers it carries.
inline void send_mouse(QWidget* target, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons,
                       Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QMouseEvent event(type, QPointF(pos), QPointF(target->mapToGlobal(pos)), button, buttons, modifiers);
    QSpontaneKeyEvent::setSpontaneous(&event);
    qApp->notify(target, &event);
}

inline QImage solid_image(int width, int height, QRgb colour)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

} // namespace widget_test
