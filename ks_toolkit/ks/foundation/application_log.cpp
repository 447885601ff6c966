/*
 * Keeps one process-wide diagnostic log. Standard output and standard error are copied into an
 * in-memory sink, and a 100 ms timer moves what the reader takes from it into a tab of the log
 * window, but only while that window is visible. Each named log keeps its full text and a view,
 * and the view shows either all of that text or only the lines that match the filter line. The
 * filter line also runs console commands on Return, choosing the command by longest name prefix.
 * Saving builds one file from a header, a network report and every named log.
 */
#include "ks/foundation/application_log.h"

#include "ks/foundation/log_capture.h"
#include "ks/widgets/log_window.h"
#include "ks/widgets/message_box.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QNetworkInterface>
#include <QPushButton>
#include <QStandardPaths>
#include <QStringList>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>

#include <iostream>

namespace ks {

namespace {

// Set by init, and cleared by the destructor only while it still points at the log being
// destroyed.
application_log* the_log = nullptr;
// One capture per process: a second log must not capture the first one's capture.
bool any_installed = false;

} // namespace

// Uses an unformatted write of the UTF-8 bytes, so the stream's width and fill settings do not
// apply.
std::ostream& operator<<(std::ostream& stream, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    return stream.write(bytes.constData(), bytes.size());
}

// A second call is ignored, even with another parent, and the first log stays.
void application_log::init(QObject* parent)
{
    if (the_log)
        return;
    the_log = new application_log(parent);
    the_log->install();
}

application_log* application_log::instance()
{
    return the_log;
}

// The window has no parent and is deleted by hand in the destructor. The reader is built over the
// sink, so the sink must come first in the member order, as it does.
application_log::application_log(QObject* parent)
    : QObject(parent)
    , window_(new log_window)
    , sink_(std::make_unique<log_capture_sink>())
    , reader_(std::make_unique<log_capture_reader>(*sink_))
    , timer_(new QTimer(this))
{
    timer_->setInterval(100);
    connect(timer_, &QTimer::timeout, this, [this] {
        // Nothing is moved while the window is hidden; transfer_pending can be called directly to
        // move the text anyway.
        if (window_->isVisible())
            transfer_pending();
    });
    timer_->start();

    // Each keystroke rebuilds only the current tab from its stored text; other tabs are rebuilt
    // when they become current.
    connect(window_->filter_line(), &QLineEdit::textChanged, this, [this] {
        if (window_->tabs()->currentIndex() >= 0)
            refresh_tab(window_->tabs()->currentIndex());
    });
    // Return runs the filter text as a command. A matching command then clears the line, which
    // fires textChanged and shows the tab unfiltered again.
    connect(window_->filter_line(), &QLineEdit::returnPressed, this, [this] {
        if (window_->tabs()->currentIndex() >= 0)
            run_console_command(window_->filter_line()->text());
    });
    connect(window_->save_button(), &QPushButton::clicked, this, &application_log::save_and_tell);
    connect(window_->clear_button(), &QPushButton::clicked, this, &application_log::ask_and_clear);
    connect(window_->network_button(), &QPushButton::clicked, this, &application_log::show_network_report);
    // currentChanged reports -1 when no tab is left, so only real indices refresh.
    connect(window_->tabs(), &QTabWidget::currentChanged, this, [this](int index) {
        if (index >= 0)
            refresh_tab(index);
    });

    // Creates the application's own tab first, so it takes index 0 and becomes current.
    log_named(QCoreApplication::applicationName());
}

application_log::~application_log()
{
    // Only the log that took the capture gives it back, and only then can another log install.
    if (installed_) {
        stdout_capture_.reset();
        stderr_capture_.reset();
        any_installed = false;
    }
    timer_->stop();
    // With the application object as parent this runs after QApplication has gone, when no
    // widget may be deleted any more; the window then goes with the process.
    if (QCoreApplication::instance())
        delete window_;
    // Clearing the pointer makes instance() return null and lets a later init create a new log.
    if (the_log == this)
        the_log = nullptr;
}

void application_log::install()
{
    // installed_ stops a repeat on this log and any_installed stops a second log, so "help" is
    // never registered twice.
    if (installed_ || any_installed)
        return;
    installed_ = true;
    any_installed = true;
    stdout_capture_ = std::make_unique<copy_streambuf>(std::cout, *sink_);
    stderr_capture_ = std::make_unique<copy_streambuf>(std::cerr, *sink_);

    // "help" lists every command not registered as hidden, itself included, in the map's sorted
    // order of lower-cased names. It writes to std::cout, so its text comes back into the log
    // through the capture.
    add_console_command("help", [this](const QString&) {
        std::string list = "List of commands:\n";
        for (const auto& entry : commands_) {
            if (!entry.second.hidden)
                list += "    " + entry.first.toStdString() + "\n";
        }
        std::cout << list;
        std::cout.flush();
    }, false);
}

void application_log::add_console_command(const QString& name, command_function function, bool hidden)
{
    // Names are lower-cased here and the typed line is lower-cased when run, so matching ignores
    // case while the argument keeps the case as typed.
    commands_.emplace(name.toLower(), console_command{std::move(function), hidden});
}

bool application_log::run_console_command(const QString& line)
{
    const QString lower = line.toLower();
    const console_command* best = nullptr;
    int best_length = -1;
    for (const auto& entry : commands_) {
        // The longest prefix wins. With "net" and "network" registered, "Network eth0" matches
        // both and runs "network" with " eth0" as its argument, leading space included.
        if (lower.startsWith(entry.first) && entry.first.size() > best_length) {
            best = &entry.second;
            best_length = entry.first.size();
        }
    }
    if (!best)
        return false;
    // Copied: the command may register or clear commands.
    command_function function = best->function;
    function(line.mid(best_length));
    // Only a matched command empties the line; unknown text stays there to be edited.
    window_->filter_line()->clear();
    return true;
}

void application_log::open_log_window()
{
    if (window_->isVisible()) {
        window_->raise();
        window_->activateWindow();
        return;
    }
    window_->show();
}

void application_log::transfer_pending()
{
    // Captured output always goes under the application's name; other names get text only through
    // add_data.
    const QString text = reader_->take();
    if (!text.isEmpty())
        add_data(QCoreApplication::applicationName(), text);
}

application_log::named_log& application_log::log_named(const QString& name)
{
    // Creates the tab on first use, so add_data and refresh_tab never meet a missing name.
    auto found = logs_.find(name);
    if (found != logs_.end())
        return found->second;
    named_log& entry = logs_[name];
    entry.name = name;
    entry.view = window_->make_view();
    // Adding the first tab makes it current, which refreshes it through this lookup: the entry
    // must be complete by then.
    entry.tab_index = window_->tabs()->addTab(entry.view, name);
    return entry;
}

void application_log::add_data(const QString& name, const QString& data)
{
    named_log& entry = log_named(name);
    // The full text is always kept. With a filter set, the whole view is rebuilt from the filtered
    // full text on every addition; without one, only the new chunk is appended.
    entry.text += data;
    if (!window_->filter_line()->text().isEmpty())
        log_window::set_view_text(entry.view, filtered(entry.text));
    else
        log_window::append_view_text(entry.view, data);
}

QString application_log::text_of(const QString& name) const
{
    auto found = logs_.find(name);
    return found == logs_.end() ? QString() : found->second.text;
}

QTextEdit* application_log::view_of(const QString& name)
{
    auto found = logs_.find(name);
    return found == logs_.end() ? nullptr : found->second.view;
}

QString application_log::filtered(const QString& text) const
{
    const QString filter = window_->filter_line()->text();
    if (filter.isEmpty())
        return text;
    QString result;
    // Empty lines are dropped and every kept line ends in a line feed. Filtering "err" over
    // "a\nerror x\n\nERR y" gives "error x\nERR y\n".
    for (const QString& line : text.split('\n', Qt::SkipEmptyParts)) {
        if (line.contains(filter, Qt::CaseInsensitive))
            result += line + '\n';
    }
    return result;
}

void application_log::refresh_tab(int index)
{
    // The tab's label is its log's name, which is how an index is mapped back to its entry.
    named_log& entry = log_named(window_->tabs()->tabText(index));
    log_window::set_view_text(entry.view, filtered(entry.text));
}

void application_log::clear_all()
{
    for (auto& entry : logs_) {
        entry.second.text.clear();
        // Entries and tabs stay; only their text and view contents go, so later data lands in the
        // same tabs.
        entry.second.view->clear();
    }
}

void application_log::ask_and_clear()
{
    const auto answer = message_box::question(window_, QCoreApplication::translate("ks::application_log", "Clear application logs"),
        QCoreApplication::translate("ks::application_log", "Do you really want to clear the application logs?"),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton);
    if (answer == QMessageBox::Yes)
        clear_all();
}

QString application_log::network_report()
{
    // Each flag the interface has is listed by name, in this table's order, and the names are
    // joined with '|'.
    static const struct {
        QNetworkInterface::InterfaceFlag flag;
        const char* name;
    } flag_names[] = {
        {QNetworkInterface::IsUp, "IsUp"},
        {QNetworkInterface::IsRunning, "IsRunning"},
        {QNetworkInterface::CanBroadcast, "CanBroadcast"},
        {QNetworkInterface::IsLoopBack, "IsLoopBack"},
        {QNetworkInterface::IsPointToPoint, "IsPointToPoint"},
        {QNetworkInterface::CanMulticast, "CanMulticast"},
    };
    QString report;
    for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces()) {
        report += "Interface: " + interface.name() + " (" + interface.humanReadableName() + ") HW: "
            + interface.hardwareAddress() + "\n";
        QStringList flags;
        for (const auto& row : flag_names) {
            if (interface.flags() & row.flag)
                flags << row.name;
        }
        report += "\t" + flags.join('|') + "\n";
        for (const QNetworkAddressEntry& address : interface.addressEntries())
            report += "\tAddress: " + address.ip().toString() + "/" + QString::number(address.prefixLength()) + "\n";
    }
    return report;
}

QWidget* application_log::show_network_report()
{
    // The window has no parent and deletes itself when closed. Being application-modal, it blocks
    // the rest of the application until then.
    auto* report = new QTextEdit;
    report->setWindowTitle(QCoreApplication::translate("ks::application_log", "Network report"));
    report->setReadOnly(true);
    report->setWindowModality(Qt::ApplicationModal);
    report->setAttribute(Qt::WA_DeleteOnClose);
    report->setLineWrapMode(QTextEdit::NoWrap);
    report->setFontFamily("monospace");
    report->setPlainText(network_report());
    report->setMinimumSize(report->sizeHint());
    report->show();
    return report;
}

QString application_log::file_content() const
{
    // A rule of 80 dashes separates the header, the network report and each log.
    const QString rule(80, '-');
    const QString main_name = QCoreApplication::applicationName();
    QString content = "Application: " + main_name + " (" + QCoreApplication::applicationVersion() + ")\n";
    content += "Installed at: " + QCoreApplication::applicationDirPath() + "\n";
    content += "Date: " + QDateTime::currentDateTime().toString(Qt::TextDate) + "\n";
    content += rule + "\n";
    content += network_report();
    content += rule + "\n\n";
    // The application's own log comes first. The loop then adds every other name, in the map's
    // sorted order, each under its own heading.
    content += text_of(main_name);
    for (const auto& entry : logs_) {
        if (entry.first != main_name)
            content += "\n\n" + rule + "\nApplication: " + entry.first + "\n" + entry.second.text;
    }
    return content;
}

QString application_log::save_log()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    // The seconds since the epoch give each save its own file name. Two saves in the same second
    // share a name, and the second one truncates the first.
    const QString path = folder + "/" + QCoreApplication::applicationName() + " Log "
        + QString::number(QDateTime::currentSecsSinceEpoch()) + ".log";
    // A fresh account may have no desktop folder yet; if it cannot be made, opening fails below.
    QDir().mkpath(folder);
    return save_log_to(path);
}

QString application_log::save_log_to(const QString& path)
{
    const QString title = QCoreApplication::translate("ks::application_log", "Failed to save application logs");
    const QByteArray bytes = file_content().toUtf8();

    QFile file(path);
    // Unbuffered, so write reports what reached the file and a full disk shows at once.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        message_box::warning(window_, title,
            QCoreApplication::translate("ks::application_log", "Can't save the application logs to\n%1\n\nYou might not have write permission or the disk might be full.")
                .arg(path),
            QMessageBox::Ok, QMessageBox::NoButton);
        return QString();
    }
    // Three things must all succeed: write must return the full size, flush must succeed, and
    // close must leave no error.
    const qint64 written = file.write(bytes);
    const bool flushed = file.flush();
    file.close();
    const bool closed = file.error() == QFileDevice::NoError;
    if (written == bytes.size() && flushed && closed)
        return path;

    // The count shown is what write returned, with -1 shown as 0.
    message_box::warning(window_, title,
        QCoreApplication::translate("ks::application_log", "Failed to write the complete application logs to\n%1\n\nCould only write %2/%3 bytes. The disk might be full.")
            .arg(path)
            .arg(written < 0 ? 0 : written)
            .arg(bytes.size()),
        QMessageBox::Ok, QMessageBox::NoButton);
    // An incomplete log is worse than none; a device such as /dev/full is never removed.
    if (QFileInfo(path).isFile())
        QFile::remove(path);
    return QString();
}

void application_log::save_and_tell()
{
    // save_log has already warned on failure, so only success is reported here.
    const QString path = save_log();
    if (!path.isEmpty()) {
        message_box::information(window_, QCoreApplication::translate("ks::application_log", "Application logs saved"),
            QCoreApplication::translate("ks::application_log", "The application logs were saved to\n%1").arg(path), QMessageBox::Ok, QMessageBox::NoButton);
    }
}

} // namespace ks
