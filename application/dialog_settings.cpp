/*
 * Builds the settings dialog as a grid holding a language label, a combo box of language codes and
 * an Ok button. It preselects the stored language, then fixes the window size once all widgets are
 * in place.
 */
#include "dialog_settings.h"

#include "ks/foundation/languages.h"
#include "ks/widgets/button_dark.h"
#include "ks/widgets/combobox.h"

#include <QGridLayout>
#include <QLabel>

dialog_settings::dialog_settings(QWidget* parent)
    : QDialog(parent)
{
    setStyleSheet("QDialog{background-color:rgb(47,47,47);}*{color:rgb(198,213,210);border-color:rgb(99,99,99);"
                  "font-size: 12px;font-family: FreeSans, sans-serif;}");
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint);
    setWindowTitle(tr("Settings"));

    QGridLayout* grid = new QGridLayout;
    grid->setContentsMargins(10, 10, 10, 10);
    grid->setVerticalSpacing(5);
    grid->setHorizontalSpacing(5);
    grid->setColumnStretch(1, 1);
    setLayout(grid);

    grid->addWidget(new QLabel(tr("Language")), 0, 0);
    combobox = new ks::combobox(true);
    // Each entry carries its language code as user data. That code, not the displayed name, is
    // what gets stored and searched for.
    combobox->addItem("English", QString("en"));
    combobox->addItem("Deutsch", QString("de"));
    combobox->setEditable(false);
    grid->addWidget(combobox, 0, 1, 1, 3);

    ks::button_dark* ok = new ks::button_dark("Ok");
    ok->setDefault(true);
    ok->setMinimumHeight(22);
    grid->addWidget(ok, 1, 0, 1, 4);
    connect(ok, &QPushButton::clicked, this, [this] {
        settings.setValue("lang", combobox->currentData(Qt::UserRole).toString());
        accept();
    });

    // An unknown or missing stored code falls back to the "en" entry, so the box opens with a
    // selection.
    const QString code = ks::get_language_suffix("lang");
    int index = combobox->findData(code, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0)
        index = combobox->findData(QString("en"), Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
    combobox->setCurrentIndex(index);

    // Fixes the size from the finished layout: 20 % wider than its size hint, at the hint's
    // height.
    setFixedSize(int(float(sizeHint().width()) * 1.2f), sizeHint().height());
}
