/*
 * Keeps one about box and one changelog window, each held in a function-local static pointer and
 * built on the first call, so later calls only place, show and raise the same widget. The about
 * box's Changelog link leads to show_changelog_window, and show_about_box places the box with
 * centred_over before showing it. Neither function needs a call to the other first.
 */
#include "about_box.h"

#include "ks/widgets/clickable_label.h"
#include "ks/widgets/dialog_about.h"
#include "ks/widgets/style_scrollbars.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTextEdit>
#include <QVBoxLayout>

QRect centred_over(const QRect& window, const QRect& box)
{
    // QRect's right() is left() + width() - 1, so dw and dh are one less than the size, and
    // rebuilding from two corners keeps the size. Example: window (0,0)-(999,799) and a box with
    // dw 199 give left = 499 - 99 = 400 and right 599.
    const int dw = box.right() - box.left();
    const int dh = box.bottom() - box.top();
    const int left = (window.left() + window.right()) / 2 - dw / 2;
    const int top = (window.top() + window.bottom()) / 2 - dh / 2;
    return QRect(QPoint(left, top), QPoint(left + dw, top + dh));
}

ks::dialog_about* show_about_box(QWidget* over)
{
    // Created once, never deleted and without a parent, so it outlives every window it is shown
    // over.
    static ks::dialog_about* about_box = nullptr;
    if (!about_box) {
        about_box = new ks::dialog_about(nullptr, true, "#logobg{ background-image:url(:/images/Head.png);}", 97, 10);
        about_box->default_3rdparty_libs(true, true);
        auto* link = new ks::clickable_label("<span style=\"color:#728a84; text-decoration:underline;\">"
                                                 + QCoreApplication::translate("MainWindow", "Changelog") + "</span><br>",
                                             true);
        link->setCursor(Qt::PointingHandCursor);
        link->setAlignment(Qt::AlignHCenter);
        // The about box is the connection's context, so the link stops working only if the box is
        // destroyed.
        QObject::connect(link, &ks::clickable_label::clicked, about_box, [] { show_changelog_window(); });
        about_box->layout->addWidget(link);
        // Fixed only after the link is in the layout, so its height counts; the width gets 20 %
        // extra, so a hint of 400 gives 480.
        about_box->setFixedHeight(about_box->sizeHint().height());
        about_box->setFixedWidth(int(about_box->sizeHint().width() * 1.2));
    }
    // A null `over` skips placement, and the box opens wherever it last was.
    if (over) {
        const QRect target = centred_over(over->geometry(), about_box->geometry());
        const QScreen* screen = QGuiApplication::primaryScreen();
        if (screen && screen->geometry().contains(target))
            about_box->setGeometry(target);
    }
    // Set again on every call, not only when the box is built.
    about_box->setAttribute(Qt::WA_QuitOnClose, false);
    about_box->show();
    about_box->raise();
    return about_box;
}

QTextEdit* show_changelog_window()
{
    static QTextEdit* changelog_window = nullptr;
    if (!changelog_window) {
        changelog_window = new QTextEdit(QCoreApplication::translate(
            "MainWindow",
            "<div style=\"margin:2em;\"><h1>Halvaro Changelog</h1><h3>1.0.0</h3><ul>  <li>First version</li></ul></div>"));
        changelog_window->setWindowTitle(QCoreApplication::translate("MainWindow", "Changelog"));
        // The start size applies only at creation; a size the user chooses later stays across
        // calls because the same window is reused.
        changelog_window->resize(700, 700);
        changelog_window->setMinimumSize(200, 100);
        changelog_window->setReadOnly(true);
        ks::style_scrollbars<QTextEdit>(changelog_window);
    }
    // Reapplied on every call, unlike the content and size set at creation.
    changelog_window->setStyleSheet(
        "color:rgb(184,196,191);border-color:rgb(99,99,99);font-size:12px;background-color:rgb(47,47,47);");
    changelog_window->setAttribute(Qt::WA_QuitOnClose, false);
    changelog_window->show();
    changelog_window->raise();
    return changelog_window;
}
