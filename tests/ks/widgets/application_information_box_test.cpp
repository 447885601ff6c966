/*
 * Tests the application information text. It holds OS, ABI and compiler lines, then application
 * name, version and build time, then each component with a seven hex digit git revision. Extra
 * key/value pairs are appended, sorted by key. The revisions must be real commits when the source
 * folder is a git checkout, and the Ctrl+Shift+G shortcut pressed in a secondary window opens the
 * box parented to the main window.
 */
#include "box_answerer.h"
#include "support/test_support.h"

#include "ks/foundation/git_version.h"
#include "ks/widgets/application_information_box.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

TEST(application_information_box, text_in_order)
{
    QCoreApplication::setApplicationName("Halvaro");
    QCoreApplication::setApplicationVersion("1.0.0");
    const QString components = QString::fromStdString(git_version::versions_formatted());
    // The pattern fixes the order of the sections and their blank lines, the quoted compiler
    // version, a build stamp like a three letter month, a space-padded day, the year and hh:mm:ss,
    // and the three components in this order.
    const QRegularExpression order(
        "^OS: [^\\n]*\\nABI: [^\\n]*\\nclang Version: \"[^\"\\n]+\"\\n\\nApplication: Halvaro\\nVersion: 1\\.0\\.0\\n"
        "Build: [A-Z][a-z]{2} [ 0-9]\\d \\d{4} \\d\\d:\\d\\d:\\d\\d\\n\\n"
        "Component: application\\tVersion: [0-9a-f]{7}\\nComponent: ks_infrastructure\\tVersion: [0-9a-f]{7}\\n"
        "Component: ks_toolkit\\tVersion: [0-9a-f]{7}\\n");
    const QString plain = ks::application_information_box::text({});
    EXPECT_TRUE(order.match(plain).hasMatch()) << plain.toStdString();
    // The component block built by git_version closes the text, so the two sources of the
    // revisions agree.
    EXPECT_TRUE(plain.endsWith(components));
    EXPECT_TRUE(plain.contains(QString("ABI: ") + QSysInfo::buildAbi() + "\n"));

    const QString extra = ks::application_information_box::text({{"Scanner", "X"}, {"Film", "Portra"}});
    // Extras come out sorted by key, Film before Scanner although given second; each is name,
    // colon, two tabs and value.
    EXPECT_EQ(extra, plain + "\nFilm:\t\tPortra\nScanner:\t\tX\n");
}

TEST(application_information_box, revisions_are_commits_of_this_checkout)
{
    const auto versions = git_version::versions();
    ASSERT_EQ(versions.size(), 3u);
    EXPECT_EQ(git_version::version(), versions.at("application"));
    const QString source = test_support::source_dir();
    const bool checkout = QDir(source).exists(".git");
    for (const auto& entry : versions) {
        const QString revision = QString::fromStdString(entry.second);
        EXPECT_TRUE(QRegularExpression("^[0-9a-f]{7}$").match(revision).hasMatch()) << entry.first;
        // Outside a checkout only the format can be checked.
        if (!checkout)
            continue;
        // Inside a checkout an all-zero revision is refused, then git cat-file -t must report that
        // the object is a commit; the wait is capped at 10 seconds.
        EXPECT_NE(revision, "0000000") << entry.first;
        QProcess git;
        git.setWorkingDirectory(source);
        git.start("git", {"cat-file", "-t", revision});
        ASSERT_TRUE(git.waitForFinished(10000));
        EXPECT_EQ(git.readAllStandardOutput().trimmed(), "commit") << entry.first;
    }
}

TEST(application_information_box, shortcut_from_a_secondary_window_parents_the_box_to_the_main_window)
{
    QWidget main_window;
    ks::application_information_box::install(&main_window, {});
    main_window.show();
    QWidget secondary;
    secondary.show();
    secondary.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&secondary));

    // Answers the next message box with Ok and records its title, parent and text.
    box_answerer ok(QMessageBox::Ok);
    QTest::keyClick(&secondary, Qt::Key_G, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_EQ(ok.titles, QStringList{"Application Information"});
    EXPECT_EQ(ok.parents.value(0), &main_window);
    EXPECT_EQ(ok.texts.value(0), ks::application_information_box::text({}));
}
