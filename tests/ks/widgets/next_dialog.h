#pragma once
#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

// Runs `action` on the next visible top-level Dialog, from a polling timer, so that the modal
// call under test can return.
template <class Dialog>
void on_next_dialog(std::function<void(Dialog&)> action)
{
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<Dialog*>(w);
            if (!dialog || !dialog->isVisible())
                continue;
            timer->stop();
            timer->deleteLater();
            action(*dialog);
            return;
        }
    });
    timer->start();
}
