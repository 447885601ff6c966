/*
 * Builds a plain-text diagnostic report and shows it in an information message box. The box is
 * reached through Ctrl+Shift+G, which works in any window of the application.
 */
#include "ks/widgets/application_information_box.h"

#include "ks/foundation/git_version.h"
#include "ks/widgets/message_box.h"

#include <QCoreApplication>
#include <QKeySequence>
#include <QShortcut>
#include <QSysInfo>
#include <QWidget>

namespace ks {

void application_information_box::install(QWidget* parent, QMap<QString, QString> extras)
{
    // The shortcut is a child of parent, so Qt deletes it together with parent.
    auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_G), parent);
    shortcut->setContext(Qt::ApplicationShortcut);
    // extras is captured by value, so later changes to the caller's map do not reach the box.
    QObject::connect(shortcut, &QShortcut::activated, parent, [parent, extras] { show(parent, extras); });
}

QString application_information_box::text(const QMap<QString, QString>& extras)
{
    QString text = QString("OS: %1\n").arg(QSysInfo::prettyProductName());
    text += QString("ABI: %1\n").arg(QSysInfo::buildAbi());
    // The compiler version and the build date and time are fixed when this file is compiled.
    text += QString("clang Version: \"") + __VERSION__ + "\"\n";
    text += QString("\nApplication: %1\nVersion: %2\n")
                .arg(QCoreApplication::applicationName(), QCoreApplication::applicationVersion());
    text += QString("Build: ") + __DATE__ + " " + __TIME__ + "\n";
    text += "\n" + QString::fromStdString(git_version::versions_formatted());
    if (!extras.isEmpty()) {
        text += "\n";
        // QMap iterates in key order, so extras appear sorted by name.
        for (auto it = extras.cbegin(); it != extras.cend(); ++it)
            text += QString("%1:\t\t%2\n").arg(it.key(), it.value());
    }
    return text;
}

void application_information_box::show(QWidget* parent, const QMap<QString, QString>& extras)
{
    message_box::information(parent, "Application Information", text(extras), QMessageBox::Ok, QMessageBox::NoButton);
}

} // namespace ks
