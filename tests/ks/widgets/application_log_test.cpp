/*
 * Tests the application log and its window. Each source gets its own tab, and the filter line both
 * filters the text and runs console commands on Return. Clearing asks first, a network report can
 * be shown, and saving writes a header and every log to a file on the desktop, with warnings when
 * that fails. The fixture initialises the log singleton on the application, opens its window and
 * deletes it afterwards, so each test starts empty. scratch_home points HOME at a scratch folder
 * so the desktop used by saving is one the test controls.
 */
#include "box_answerer.h"
#include "support/test_support.h"

#include "ks/foundation/application_log.h"
#include "ks/widgets/log_window.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QImage>
#include <gtest/gtest.h>

#include <iostream>
#include <sys/stat.h>

namespace {

class application_log_window : public testing::Test {
protected:
    void SetUp() override
    {
        QCoreApplication::setApplicationName("Halvaro");
        QCoreApplication::setApplicationVersion("1.0.0");
        // init must run before instance() is read.
        ks::application_log::init(qApp);
        log = ks::application_log::instance();
        log->open_log_window();
    }
    void TearDown() override { delete log; }

    QString view_text() { return log->view_of("Halvaro")->toPlainText(); }
    QLineEdit* filter() { return log->window()->filter_line(); }

    ks::application_log* log = nullptr;
};

// HOME points at a scratch folder for the test and back afterwards.
class scratch_home {
public:
    // old_ is declared before path, so the current HOME is read before the scratch folder is made
    // and HOME is replaced.
    explicit scratch_home(const QString& name) : old_(qgetenv("HOME")), path(test_support::scratch_dir(name))
    {
        qputenv("HOME", path.toLocal8Bit());
    }
    // Restores HOME on scope exit, including when an assertion returns early.
    ~scratch_home() { qputenv("HOME", old_); }

private:
    QByteArray old_;

public:
    QString path;
};

} // namespace

TEST_F(application_log_window, window_layout)
{
    ks::log_window* window = log->window();
    EXPECT_EQ(window->size(), QSize(800, 300));
    EXPECT_FALSE(window->testAttribute(Qt::WA_QuitOnClose));
    EXPECT_EQ(window->windowTitle(), "Application Log");
    EXPECT_EQ(filter()->placeholderText(), "Filter...");
    EXPECT_EQ(window->tabs()->count(), 1);
    EXPECT_EQ(window->tabs()->tabText(0), "Halvaro");
    // The tab bar hides while there is one tab; the first text from a new source adds a second tab
    // named after it.
    EXPECT_TRUE(window->tabs()->tabBarAutoHide());
    log->add_data("ExifTool", "trace\n");
    EXPECT_EQ(window->tabs()->count(), 2);
    EXPECT_EQ(window->tabs()->tabText(1), "ExifTool");
}

TEST_F(application_log_window, filter_keeps_matching_lines_and_drops_empty_ones)
{
    log->add_data("Halvaro", "one warn\n\nWarning: two\nthree\n");
    log->add_data("Halvaro", "four WARN\n");
    QTest::keyClicks(filter(), "warn");
    // Matching ignores case, so "Warning" and "WARN" both match "warn"; the empty line and "three"
    // are dropped.
    EXPECT_EQ(view_text(), "one warn\nWarning: two\nfour WARN\n");
    // Text arriving while the filter is set is filtered too.
    log->add_data("Halvaro", "five\nsix warn\n");
    EXPECT_EQ(view_text(), "one warn\nWarning: two\nfour WARN\nsix warn\n");
    filter()->clear();
    // Clearing the filter brings back every line, the empty one included.
    EXPECT_EQ(view_text(), "one warn\n\nWarning: two\nthree\nfour WARN\nfive\nsix warn\n");
}

TEST_F(application_log_window, captured_text_shows_as_plain_text)
{
    log->add_data("Halvaro", "Loading a<b>c.tif\nnext line");
    // Text like a<b> is shown literally, not as markup; the screenshot goes to a scratch folder.
    EXPECT_EQ(view_text(), "Loading a<b>c.tif\nnext line");
    const QImage shot = log->window()->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    EXPECT_TRUE(shot.save(test_support::scratch_dir("log_window") + "/plain_text.png"));
}

TEST_F(application_log_window, console_commands)
{
    QStringList calls;
    // The third argument hides a command from the help list; "set value" is hidden, as the help
    // check below shows.
    log->add_console_command("Set", [&](const QString& rest) { calls << "set:" + rest; }, false);
    log->add_console_command("set value", [&](const QString& rest) { calls << "set value:" + rest; }, true);
    log->add_console_command("HELP", [&](const QString&) { calls << "second help"; }, false);

    const struct {
        const char* typed;
        QString call;
        QString left_in_line;
    } rows[] = {
        {"SET Value 3", "set value: 3", ""},
        {"set  x ", "set:  x ", ""},
        {"setting", "set:ting", ""},
        {"nothing here", "", "nothing here"},
    };
    for (const auto& row : rows) {
        calls.clear();
        filter()->clear();
        QTest::keyClicks(filter(), row.typed);
        QTest::keyClick(filter(), Qt::Key_Return);
        EXPECT_EQ(calls, row.call.isEmpty() ? QStringList() : QStringList{row.call}) << row.typed;
        // A line that runs a command is cleared; text that matches no command stays in the line as
        // a filter.
        EXPECT_EQ(filter()->text(), row.left_in_line) << row.typed;
    }

    filter()->clear();
    QTest::keyClicks(filter(), "help");
    QTest::keyClick(filter(), Qt::Key_Return);
    EXPECT_EQ(filter()->text(), "");
    // The built-in help runs first, so the later HELP handler is never called.
    EXPECT_FALSE(calls.contains("second help"));
    std::cout.flush();
    // Flushing standard output and transferring pending text moves the help output into the log
    // before it is read.
    log->transfer_pending();
    // The hidden command is not listed; "help" registered first stays.
    EXPECT_TRUE(log->text_of("Halvaro").endsWith("List of commands:\n    help\n    set\n")) << log->text_of("Halvaro").toStdString();
}

TEST_F(application_log_window, clear_asks_first)
{
    log->add_data("Halvaro", "kept\n");
    log->add_data("ExifTool", "trace\n");
    {
        box_answerer no(QMessageBox::No);
        log->window()->clear_button()->click();
        ASSERT_EQ(no.titles, QStringList{"Clear application logs"});
        EXPECT_EQ(no.texts, QStringList{"Do you really want to clear the application logs?"});
        // Answering No leaves every log as it was; the question box is parented to the log window.
        EXPECT_EQ(no.parents.value(0), log->window());
    }
    EXPECT_EQ(log->text_of("Halvaro"), "kept\n");
    EXPECT_EQ(view_text(), "kept\n");
    {
        box_answerer yes(QMessageBox::Yes);
        log->window()->clear_button()->click();
        ASSERT_EQ(yes.titles.size(), 1);
    }
    // Answering Yes empties every source, not only the tab on show.
    EXPECT_EQ(log->text_of("Halvaro"), "");
    EXPECT_EQ(log->text_of("ExifTool"), "");
    EXPECT_EQ(view_text(), "");
}

TEST_F(application_log_window, network_report_lists_interfaces_with_flags)
{
    const QString report = ks::application_log::network_report();
    // Every machine has a loopback interface.
    const QRegularExpression loopback("^Interface: lo \\(lo\\) HW: [^\\n]*\\n\\tIsUp\\|IsRunning\\|IsLoopBack\\n",
                                      QRegularExpression::MultilineOption);
    EXPECT_TRUE(loopback.match(report).hasMatch()) << report.toStdString();
    EXPECT_TRUE(report.contains("\tAddress: 127.0.0.1/8\n")) << report.toStdString();

    log->window()->network_button()->click();
    // The report opens in a modal text view, found as the active modal widget.
    auto* shown = qobject_cast<QTextEdit*>(QApplication::activeModalWidget());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->windowTitle(), "Network report");
    EXPECT_EQ(shown->toPlainText(), report);
    EXPECT_EQ(shown->fontFamily(), "monospace");
    EXPECT_EQ(shown->lineWrapMode(), QTextEdit::NoWrap);
    shown->close();
}

TEST_F(application_log_window, save_makes_the_desktop_and_writes_header_and_logs)
{
    scratch_home home("log_save_ok");
    log->add_data("Halvaro", "main text\n");
    log->add_data("ExifTool", "trace\n");
    box_answerer ok(QMessageBox::Ok);
    log->window()->save_button()->click();

    const QStringList files = QDir(home.path + "/Desktop").entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    // Exactly one file is made, named after the application with a numeric part and a .log
    // extension.
    EXPECT_TRUE(QRegularExpression("^Halvaro Log \\d+\\.log$").match(files[0]).hasMatch()) << files[0].toStdString();
    EXPECT_EQ(ok.titles, QStringList{"Application logs saved"});
    EXPECT_EQ(ok.texts.value(0), "The application logs were saved to\n" + home.path + "/Desktop/" + files[0]);

    QFile file(home.path + "/Desktop/" + files[0]);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString content = QString::fromUtf8(file.readAll());
    // A rule of 80 dashes separates the header, the network report and the main log; each other
    // source follows under its own "Application:" line.
    const QString rule(80, '-');
    EXPECT_TRUE(content.startsWith("Application: Halvaro (1.0.0)\nInstalled at: " + QCoreApplication::applicationDirPath() + "\nDate: "));
    EXPECT_TRUE(content.contains("\n" + rule + "\n" + ks::application_log::network_report() + rule + "\n\nmain text\n"));
    EXPECT_TRUE(content.endsWith("main text\n\n\n" + rule + "\nApplication: ExifTool\ntrace\n"));
}

TEST_F(application_log_window, failed_saves_warn_and_leave_nothing)
{
    scratch_home home("log_save_fail");
    QFile desktop(home.path + "/Desktop");
    // A plain file named Desktop stops the folder from being made, so saving must fail.
    ASSERT_TRUE(desktop.open(QIODevice::WriteOnly));
    desktop.close();
    {
        box_answerer ok(QMessageBox::Ok);
        log->window()->save_button()->click();
        // No success box after the warning.
        ASSERT_EQ(ok.titles, QStringList{"Failed to save application logs"});
        EXPECT_TRUE(ok.texts.value(0).startsWith("Can't save the application logs to\n" + home.path + "/Desktop/Halvaro Log "));
    }
    EXPECT_TRUE(QFileInfo(home.path + "/Desktop").isFile());
    // After the failure the scratch home holds only that file and no partial log.
    EXPECT_EQ(QDir(home.path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"Desktop"});

    log->add_data("Halvaro", "text\n");
    {
        box_answerer ok(QMessageBox::Ok);
        // /dev/full opens for writing but refuses data; save_log_to gives an empty path and the
        // warning reports 0 of N bytes, N being the UTF-8 size of the full file content.
        EXPECT_EQ(log->save_log_to("/dev/full"), "");
        ASSERT_EQ(ok.titles, QStringList{"Failed to save application logs"});
        const int bytes = log->file_content().toUtf8().size();
        EXPECT_EQ(ok.texts.value(0), QString("Failed to write the complete application logs to\n/dev/full\n\n"
                                             "Could only write 0/%1 bytes. The disk might be full.").arg(bytes));
    }
    struct stat status {};
    ASSERT_EQ(stat("/dev/full", &status), 0);
    // The failed write must leave /dev/full a character device, not replace it with a regular
    // file.
    EXPECT_TRUE(S_ISCHR(status.st_mode));
}
