/*
 * Builds the log window's widgets and provides helpers that fill and scroll its read-only text
 * views; the text itself comes from outside. The constructor puts the filter line and three
 * buttons in one row with the tab widget below. make_view creates views parented to the window for
 * those tabs.
 */
#include "ks/widgets/log_window.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QIcon>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTextCursor>
#include <QTextEdit>

namespace ks {

log_window::log_window()
    : QWidget(nullptr)
{
    // Closing this window does not count toward Qt quitting when the last window closes.
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(QCoreApplication::translate("ks::application_log", "Application Log"));
    resize(800, 300);

    auto* grid = new QGridLayout(this);
    filter_ = new QLineEdit(this);
    filter_->setObjectName("filter");
    filter_->setPlaceholderText("Filter...");
    filter_->setClearButtonEnabled(true);
    save_ = new QPushButton(QIcon::fromTheme("document-save"), QCoreApplication::translate("ks::application_log", "Save to disk"), this);
    save_->setObjectName("save");
    clear_ = new QPushButton(QIcon::fromTheme("edit-delete"), QCoreApplication::translate("ks::application_log", "Clear log"), this);
    clear_->setObjectName("clear");
    network_ = new QPushButton(QCoreApplication::translate("ks::application_log", "Network report"), this);
    network_->setObjectName("network");
    tabs_ = new QTabWidget(this);
    // The tab bar hides itself while there is only one tab.
    tabs_->setTabBarAutoHide(true);

    // Column 1 stays empty between the filter and the buttons; the tabs span all five columns.
    grid->addWidget(filter_, 0, 0);
    grid->addWidget(save_, 0, 2);
    grid->addWidget(clear_, 0, 3);
    grid->addWidget(network_, 0, 4);
    grid->addWidget(tabs_, 1, 0, 1, 5);
}

QTextEdit* log_window::make_view()
{
    auto* view = new QTextEdit(this);
    // Rich text from a paste or drop is not accepted, so views hold only plain text.
    view->setReadOnly(true);
    view->setAcceptRichText(false);
    return view;
}

void log_window::set_view_text(QTextEdit* view, const QString& text)
{
    view->setPlainText(text);
    scroll_to_end(view);
}

void log_window::append_view_text(QTextEdit* view, const QString& text)
{
    // Captured text is never markup: a tag in a file name must show as written.
    QTextCursor cursor(view->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text);
    // A focused view is not scrolled, so a reader who has clicked into it keeps their place.
    if (!view->hasFocus())
        scroll_to_end(view);
}

void log_window::scroll_to_end(QTextEdit* view)
{
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
}

} // namespace ks
