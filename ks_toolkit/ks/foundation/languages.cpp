/*
 * Works out the interface language code from the stored setting or the system locale, and uses it
 * to install translators, open the matching help page and offer a restart when the choice changed.
 * get_language_suffix is the common path: open_help and the restart check both read "lang" through
 * it. language_codes turns a language into its code, and supported_languages limits which system
 * languages count. Help pages are rewritten into a temporary folder that lasts until the process
 * ends, and the browser is pointed there.
 */
#include "ks/foundation/languages.h"

#include "ks/widgets/message_box.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDesktopServices>
#include <QFile>
#include <QLibraryInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTranslator>
#include <QUrl>
#include <QtGlobal>

#include <map>
#include <memory>

namespace ks {

// get_language_suffix takes the system language only when its language-only locale is in this
// list, so a language missing here falls back to "en" even if it has a code.
QList<QLocale> supported_languages = {QLocale(QLocale::German), QLocale(QLocale::English)};

namespace {

const std::map<QLocale::Language, QString> language_codes = {
    {QLocale::English, "en"},
    {QLocale::French, "fr"},
    {QLocale::German, "de"},
    // Korean's code is "kr", as the settings of earlier versions hold it.
    {QLocale::Korean, "kr"},
};

// A stored code becomes part of file paths: anything but a few letters counts as no choice.
bool is_plain_code(const QString& code)
{
    // Compiled once. "de" or "kor" passes; "en_US" or a path such as "../x" fails, and the system
    // language is used instead.
    static const QRegularExpression plain("^[A-Za-z]{2,3}$");
    return plain.match(code).hasMatch();
}

} // namespace

QString get_lang_value_for_locale(const QLocale& locale)
{
    auto found = language_codes.find(locale.language());
    return found == language_codes.end() ? QString() : found->second;
}

QString get_language_suffix(const QString& key)
{
    const QString stored = QSettings().value(key).toString();
    if (!stored.isEmpty() && is_plain_code(stored))
        return stored;

    // Reduced to the language alone, so a German system in any country yields "de" and equals the
    // German entry in supported_languages.
    const QLocale::Language language = QLocale().language();
    const QString code = get_lang_value_for_locale(QLocale(language));
    if (!code.isEmpty() && supported_languages.contains(QLocale(language)))
        return code;
    // English is always in the map, so at() finds it.
    return language_codes.at(QLocale::English);
}

bool ask_for_application_restart_if_language_changed(QWidget* parent, const QString& previous)
{
    // previous is the code read before the settings dialog; the same code means the running
    // translation already fits.
    if (get_language_suffix("lang") == previous)
        return false;
    const auto answer = message_box::question(parent,
        QCoreApplication::translate("QObject", "Application language changed"),
        QCoreApplication::translate("QObject",
            "The application language has been changed.\nThe application needs to be restarted to use the new language."),
        QCoreApplication::translate("QObject", "Continue working"),
        QCoreApplication::translate("QObject", "Quit now"), QMessageBox::Yes);
    // Only QMessageBox::No quits; any other answer keeps working and returns false.
    if (answer != QMessageBox::No)
        return false;
    QCoreApplication::quit();
    return true;
}

void open_help(const QString& path_template)
{
    QString code = get_language_suffix("lang");
    // arg puts the code in place of %1, e.g. "help_%1.html" with "fr" gives "help_fr.html";
    // without that file the English page is used.
    if (!QFile::exists(path_template.arg(code)))
        code = "en";
    const QString source_path = path_template.arg(code);
    QFile source(source_path);
    if (!source.open(QIODevice::ReadOnly)) {
        qWarning() << "Could not open help file for language" << code << "with template" << path_template
                   << "resulting in" << source_path;
        return;
    }
    QString page = QString::fromUtf8(source.readAll());
    // Pages mark the keys that must read "Ctrl"/"Strg" on every system; here the plain names stay.
    page.replace("CtXrl", "Ctrl").replace("StXrg", "Strg");

    // Private to this process and removed at exit, so no other user can swap the page.
    static std::unique_ptr<QTemporaryDir> folder;
    // Created on the first call and kept static, so it lives until exit; later calls reuse it and
    // overwrite the page of the same name.
    if (!folder)
        folder = std::make_unique<QTemporaryDir>();
    // E.g. "My App" with "fr" gives "myapp_help_fr.html".
    const QString name = QCoreApplication::applicationName().toLower().remove(' ');
    const QString target_path = folder->path() + QString("/%1_help_%2.html").arg(name, code);
    QFile target(target_path);
    const QByteArray bytes = page.toUtf8();
    // A failed open, short write or failed flush opens nothing, so the browser never shows a
    // partial page.
    if (!folder->isValid() || !target.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || target.write(bytes) != bytes.size() || !target.flush()) {
        qWarning("%s: Could not write the help page to %s.", __PRETTY_FUNCTION__, qUtf8Printable(target_path));
        return;
    }
    target.close();
    QDesktopServices::openUrl(QUrl::fromLocalFile(target_path));
}

void install_translators(QCoreApplication* app, const QString& code)
{
    const struct {
        QString file;
        QString folder;
    } files[] = {
        {"qt_" + code, QLibraryInfo::location(QLibraryInfo::TranslationsPath)},
        {":/translations/" + code, QString()},
        {":/translations/toolkit_" + code, QString()},
    };
    for (const auto& entry : files) {
        // Owned by app. Qt asks the most recently installed translator first, so the toolkit's
        // texts win over the application's and Qt's.
        auto* translator = new QTranslator(app);
        translator->load(entry.file, entry.folder);
        app->installTranslator(translator);
    }
}

} // namespace ks
