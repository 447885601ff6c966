/*
 * Exercises dialog_settings, whose Ok button writes the chosen language to the "lang" setting, and
 * dialog_saving, a fixed-size notice. The fixture clears "lang" and adds French to
 * supported_languages if it is missing. Afterwards it sets the default locale back to English,
 * clears "lang" again, and removes and deletes every translator that is a child of the
 * application, so the next test starts untranslated.
 */
#include "dialog_saving.h"
#include "dialog_settings.h"
#include "ks/foundation/languages.h"
#include "ks/widgets/button_dark.h"
#include "ks/widgets/combobox.h"
#include "support/test_support.h"

#include <QApplication>
#include <QLabel>
#include <QSettings>
#include <QTimer>
#include <QTranslator>

#include <gtest/gtest.h>

namespace {

// Runs the dialog, pressing "Ok" or closing its window from a timer.
int run(dialog_settings& dialog, bool press_ok)
{
    // A zero timeout runs the action only after exec has started the dialog's event loop; called
    // before exec, the dialog would then block unanswered.
    QTimer::singleShot(0, &dialog, [&] {
        if (press_ok)
            dialog.findChild<ks::button_dark*>()->click();
        else
            dialog.close();
    });
    return dialog.exec();
}

struct settings_dialog : ::testing::Test {
    void SetUp() override
    {
        QSettings().remove("lang");
        // Adds French only when it is absent, so repeated set-ups add no duplicates.
        if (!ks::supported_languages.contains(QLocale(QLocale::French)))
            ks::supported_languages << QLocale(QLocale::French);
    }
    void TearDown() override
    {
        QLocale::setDefault(QLocale(QLocale::English));
        QSettings().remove("lang");
        for (QTranslator* t : qApp->findChildren<QTranslator*>()) {
            QCoreApplication::removeTranslator(t);
            delete t;
        }
    }
};

TEST_F(settings_dialog, selects_the_system_language_when_offered)
{
    const struct {
        const char* name;
        QLocale::Language system;
        const char* selected;
    } cases[] = {{"german", QLocale::German, "Deutsch"}, {"french_not_offered", QLocale::French, "English"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QLocale::setDefault(QLocale(c.system));
        dialog_settings dialog;
        EXPECT_EQ(dialog.combobox->currentText(), c.selected);
        EXPECT_EQ(dialog.combobox->count(), 2);
    }
}

TEST_F(settings_dialog, ok_writes_the_language_and_closing_does_not)
{
    {
        dialog_settings dialog;
        dialog.combobox->setCurrentIndex(1);
        // Closing returns Rejected and must not write "lang", even after the selection changed.
        EXPECT_EQ(run(dialog, false), QDialog::Rejected);
    }
    EXPECT_FALSE(QSettings().contains("lang"));
    {
        dialog_settings dialog;
        EXPECT_EQ(dialog.combobox->currentText(), "English");
        EXPECT_EQ(run(dialog, true), QDialog::Accepted);
    }
    EXPECT_EQ(QSettings().value("lang").toString(), "en") << "unchanged selection is still written";
    {
        dialog_settings dialog;
        dialog.combobox->setCurrentIndex(1);
        EXPECT_EQ(run(dialog, true), QDialog::Accepted);
    }
    EXPECT_EQ(QSettings().value("lang").toString(), "de");

    // Installs translators for the stored suffix, so a dialog made now shows German text.
    ks::install_translators(qApp, ks::get_language_suffix("lang"));
    dialog_settings german;
    EXPECT_EQ(german.windowTitle(), "Einstellungen");
    EXPECT_EQ(german.combobox->currentText(), "Deutsch");
    german.grab().save(test_support::scratch_dir("dialogs") + "/settings_german.png");
}

TEST(saving_dialog, shows_a_fixed_notice)
{
    QWidget owner;
    dialog_saving dialog(&owner, Qt::ApplicationModal);
    EXPECT_TRUE(dialog.isVisible());
    // Shown already modal: a modality set after show would be ignored.
    EXPECT_EQ(QApplication::activeModalWidget(), &dialog);
    EXPECT_EQ(dialog.windowTitle(), "Saving...");
    EXPECT_EQ(dialog.size(), QSize(285, 70));
    // The resize is ignored, so the size is fixed.
    dialog.resize(500, 300);
    EXPECT_EQ(dialog.size(), QSize(285, 70));
    QLabel* text = dialog.findChild<QLabel*>();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), "Saving... please wait...");
    dialog.grab().save(test_support::scratch_dir("dialogs_saving") + "/saving.png");
    dialog.close();
}

} // namespace
