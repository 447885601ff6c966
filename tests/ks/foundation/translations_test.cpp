/*
 * Checks that the de, fr, it and es translation files, two per language, are current and finished:
 * copies them to a scratch directory, runs the project's update script with Qt's lupdate on the
 * copies, then compares message counts and requires no unfinished translation. count_messages
 * reads a .ts file as XML and tallies message elements and unfinished translation elements.
 */
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

namespace {

struct ts_count {
    int messages = 0;
    int unfinished = 0;
};

ts_count count_messages(const QString& path)
{
    ts_count count;
    QFile file(path);
    // An unreadable file gives -1 counts, which fail the positive-count check below.
    if (!file.open(QIODevice::ReadOnly))
        return {-1, -1};
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("message"))
            ++count.messages;
        if (xml.name() == QLatin1String("translation")) {
            const bool open = !xml.attributes().value("type").isEmpty();
            // A translation counts as unfinished when it has a non-empty type attribute or no
            // text, text inside child elements included.
            if (open || xml.readElementText(QXmlStreamReader::IncludeChildElements).isEmpty())
                ++count.unfinished;
        }
    }
    return count;
}

} // namespace

// Running the update on a copy must change no count: every text in the sources is in the files,
// and every one of them is translated.
TEST(translations, files_are_current_and_finished)
{
    const QString source = test_support::source_dir();
    const QString copy = test_support::scratch_dir("translations");
    QStringList names;
    for (const char* lang : {"de", "fr", "it", "es"})
        names << QString("%1.ts").arg(lang) << QString("toolkit_%1.ts").arg(lang);
    for (const QString& name : names)
        ASSERT_TRUE(QFile::copy(source + "/resources/translations/" + name, copy + "/" + name)) << name.toStdString();

    QProcess update;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The script's environment gets LUPDATE pointing at lupdate in Qt's binaries directory.
    env.insert("LUPDATE", QLibraryInfo::location(QLibraryInfo::BinariesPath) + "/lupdate");
    update.setProcessEnvironment(env);
    update.start("bash", {source + "/tools/update_translations.sh", copy});
    // Waits up to 120 seconds; a timeout or a non-zero exit fails the test, printing the script's
    // standard error.
    ASSERT_TRUE(update.waitForFinished(120000));
    ASSERT_EQ(update.exitCode(), 0) << update.readAllStandardError().toStdString();

    for (const QString& name : names) {
        const ts_count before = count_messages(source + "/resources/translations/" + name);
        const ts_count after = count_messages(copy + "/" + name);
        EXPECT_GT(before.messages, 0) << name.toStdString();
        EXPECT_EQ(after.messages, before.messages) << name.toStdString();
        EXPECT_EQ(after.unfinished, 0) << name.toStdString();
    }
}
