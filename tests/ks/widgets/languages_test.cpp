/*
 * Tests language handling: which suffix comes from the stored "lang" value and the system locale,
 * the restart question and whether it quits, opening help with a fall back to English, and that
 * German translators really translate both own and Qt strings. The fixture sets organization and
 * application names so QSettings uses a fixed place, and adds French, Italian and Spanish to
 * ks::supported_languages. Afterwards it removes the "lang" key and restores the system locale as
 * the default.
 */
#include "box_answerer.h"
#include "support/test_support.h"

#include "ks/foundation/application_log.h"
#include "ks/foundation/languages.h"
#include "ks/widgets/log_window.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QEventLoop>
#include <QFile>
#include <QPushButton>
#include <QSettings>
#include <QTextBrowser>
#include <QTimer>
#include <QTranslator>
#include <gtest/gtest.h>

namespace {

class languages : public testing::Test {
protected:
    void SetUp() override
    {
        QCoreApplication::setOrganizationName("Kestrova");
        QCoreApplication::setApplicationName("Halvaro");
        // The list main builds.
        for (QLocale::Language language : {QLocale::French, QLocale::Italian, QLocale::Spanish}) {
            // supported_languages outlives each test, so a language is only appended when absent
            // and repeated set-ups add no duplicates.
            if (!ks::supported_languages.contains(QLocale(language)))
                ks::supported_languages.append(QLocale(language));
        }
    }
    void TearDown() override
    {
        QSettings().remove("lang");
        QLocale::setDefault(QLocale::system());
    }
};

// QCoreApplication::quit leaves a flag that ends every later event loop at once; only
// QCoreApplication::exec clears it.
bool quit_was_requested()
{
    // A timer ends this short loop with code 0; the code takes a return of -1 as the sign of a
    // pending quit that ended the loop at once.
    QEventLoop loop;
    QTimer::singleShot(50, &loop, [&] { loop.exit(0); });
    const bool requested = loop.exec() == -1;
    // A quit is queued and exec is run, so the flag is consumed whether or not one was pending.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    QCoreApplication::exec();
    return requested;
}

} // namespace

TEST_F(languages, language_suffix)
{
    const struct {
        const char* stored;
        QLocale::Language system;
        const char* expected;
    } rows[] = {
        {"it", QLocale::German, "it"},
        {"kr", QLocale::English, "kr"},
        {"../x", QLocale::German, "de"},
        {"de_DE", QLocale::French, "fr"},
        {"", QLocale::German, "de"},
        {"", QLocale::French, "fr"},
        {"", QLocale::Korean, "en"},
        {"", QLocale::Italian, "en"},
        {"", QLocale::Spanish, "en"},
        {"", QLocale::Japanese, "en"},
    };
    // Stored "it" and "kr" are kept, while "../x" and "de_DE" fall back to the system language;
    // with nothing stored only German and French systems give their own suffix, and all others
    // give "en".
    for (const auto& row : rows) {
        QSettings().setValue("lang", row.stored);
        QLocale::setDefault(QLocale(row.system));
        EXPECT_EQ(ks::get_language_suffix("lang"), row.expected) << row.stored << " " << int(row.system);
    }
    // Korean maps to "kr" while Italian maps to an empty value.
    EXPECT_EQ(ks::get_lang_value_for_locale(QLocale(QLocale::Korean)), "kr");
    EXPECT_EQ(ks::get_lang_value_for_locale(QLocale(QLocale::Italian)), "");
}

TEST_F(languages, restart_question)
{
    QSettings().setValue("lang", "de");
    {
        // The stored language is "de", so passing "de" asks nothing and returns false.
        box_answerer quit("Quit now");
        EXPECT_FALSE(ks::ask_for_application_restart_if_language_changed(nullptr, "de"));
        EXPECT_TRUE(quit.titles.isEmpty());
    }
    {
        // A different language shows the question; answering "Continue working" returns false and
        // requests no quit.
        box_answerer keep("Continue working");
        EXPECT_FALSE(ks::ask_for_application_restart_if_language_changed(nullptr, "en"));
        EXPECT_EQ(keep.titles, QStringList{"Application language changed"});
        EXPECT_FALSE(quit_was_requested());
    }
    {
        // Answering "Quit now" returns true; the quit it asks for is checked once the answerer is
        // gone.
        box_answerer quit("Quit now");
        EXPECT_TRUE(ks::ask_for_application_restart_if_language_changed(nullptr, "en"));
        EXPECT_EQ(quit.texts, QStringList{"The application language has been changed.\n"
                                          "The application needs to be restarted to use the new language."});
    }
    EXPECT_TRUE(quit_was_requested());
}

TEST_F(languages, help_opens_the_english_page_when_the_language_has_none)
{
    // Only an English page exists while the stored language is German, so open_help must fall
    // back.
    const QString folder = test_support::scratch_dir("help");
    QFile page(folder + "/help_en.html");
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write("<p>Press CtXrl+S, StXrg+S, Ctrl+Z or Strg+Z.</p>");
    page.close();
    QSettings().setValue("lang", "de");

    // Any object with a slot taking a URL can stand in for the browser.
    QTextBrowser browser;
    // The browser's setSource slot receives the file URL that open_help asks the desktop services
    // to open.
    QDesktopServices::setUrlHandler("file", &browser, "setSource");
    ks::open_help(folder + "/help_%1.html");
    QDesktopServices::unsetUrlHandler("file");

    const QUrl opened = browser.source();
    ASSERT_TRUE(opened.isLocalFile()) << opened.toString().toStdString();
    // The page opened is a copy under a new name, not in the temp folder itself, and its text
    // shows the inserted X letters removed.
    EXPECT_TRUE(opened.toLocalFile().endsWith("/halvaro_help_en.html"));
    EXPECT_NE(QFileInfo(opened.toLocalFile()).absolutePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
    EXPECT_EQ(browser.toPlainText(), "Press Ctrl+S, Strg+S, Ctrl+Z or Strg+Z.");

    // No page at all: nothing opens.
    QTextBrowser none;
    QDesktopServices::setUrlHandler("file", &none, "setSource");
    // With no page in any language, the browser's source stays empty.
    ks::open_help(folder + "/missing_%1.html");
    QDesktopServices::unsetUrlHandler("file");
    EXPECT_TRUE(none.source().isEmpty());
}

TEST_F(languages, german_is_really_loaded)
{
    // German translators are installed before the log window is made, so its captions come out
    // translated.
    ks::install_translators(qApp, "de");
    ks::application_log::init(qApp);
    ks::log_window* window = ks::application_log::instance()->window();
    EXPECT_EQ(window->save_button()->text(), QString::fromUtf8("Auf Datenträger speichern"));
    EXPECT_EQ(window->clear_button()->text(), QString::fromUtf8("Protokoll leeren"));
    EXPECT_EQ(window->network_button()->text(), QString::fromUtf8("Netzwerkbericht"));
    EXPECT_EQ(window->windowTitle(), QString::fromUtf8("Anwendungsprotokoll"));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Abbrechen");
    EXPECT_EQ(QCoreApplication::translate("QObject", "Quit now"), QString::fromUtf8("Jetzt beenden"));
    // Deleting the log instance and removing each translator owned by qApp brings back the
    // untranslated texts, as the last check confirms.
    delete ks::application_log::instance();
    for (QTranslator* translator : qApp->findChildren<QTranslator*>()) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Cancel");
}
