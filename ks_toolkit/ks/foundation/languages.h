#pragma once
#include <QList>
#include <QLocale>
#include <QString>

class QCoreApplication;
class QWidget;

namespace ks {

// The languages the interface is offered in, each a language alone (any country). Starts with
// German and English; main adds the others it ships translations for.
extern QList<QLocale> supported_languages;

// The code of the locale's language ("en", "fr", "de", "kr" for Korean), or "" when the
// language has none.
QString get_lang_value_for_locale(const QLocale& locale);

// The interface language: the code stored under key when it is a plain code of two or three
// letters, else the system language's code when it has one and is offered, else "en".
QString get_language_suffix(const QString& key);

// After the settings dialog: when "lang" now differs from previous, offers to quit so the new
// language takes effect. True when the application was asked to quit.
bool ask_for_application_restart_if_language_changed(QWidget* parent, const QString& previous);

// Opens the help page of the current language (the English one when it has none) in the
// desktop's browser. path_template holds %1 for the code.
void open_help(const QString& path_template);

// Loads and installs Qt's own translation, then the application's and the toolkit's, for code.
// The translators belong to app; a missing file translates nothing.
void install_translators(QCoreApplication* app, const QString& code);

} // namespace ks
