/*
 * Builds a credits dialog. The constructor lays out a heading and the Qt entry, add_library
 * appends one block per library built by library_block, and exec fixes the size only when the
 * dialog is shown, so entries added before exec fit.
 */
#include "ks/widgets/dialog_3rd_part_lib_info.h"

#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QTextEdit>

namespace ks {

dialog_3rd_part_lib_info::dialog_3rd_part_lib_info(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(tr("About 3rd party libraries"));
    setStyleSheet("QDialog{background-color:rgb(47,47,47); color:rgb(198,213,210);}");
    layout = new QVBoxLayout;
    layout->setContentsMargins(20, 10, 20, 10);
    layout->setSpacing(10);
    setLayout(layout);

    QLabel* heading = new QLabel(tr("%1 uses the following open source and/or 3rd party libraries:")
                                     .arg(QGuiApplication::applicationDisplayName()));
    heading->setStyleSheet("font-size:16px;");
    layout->addWidget(heading);

    // Qt is added here, so it comes before every entry the owner adds; it has no licence resource.
    add_library({QString("Qt ") + qVersion(),
                 tr("This software dynamically links to Qt which is licensed under the LGPL license.") + "\n" +
                     tr("The source code for Qt SDK can be found at %1.").arg("https://www.qt.io/download-open-source"),
                 QString()});
}

QLayout* dialog_3rd_part_lib_info::library_block(const library_entry& entry)
{
    QVBoxLayout* block = new QVBoxLayout;
    block->setContentsMargins(0, 0, 0, 0);
    block->setSpacing(5);
    QLabel* name = new QLabel(entry.name);
    name->setStyleSheet("font-size:14px; font-weight:bold;");
    block->addWidget(name);
    QLabel* text = new QLabel(entry.text);
    text->setStyleSheet("font-size:12px;");
    block->addWidget(text);
    // Without a resource path only the name and text are shown. A resource that cannot be opened
    // shows an error line in place of the licence.
    if (!entry.license_resource.isEmpty()) {
        QFile file(entry.license_resource);
        const QString license = file.open(QIODevice::ReadOnly)
                                    ? QString::fromUtf8(file.readAll())
                                    : "Could not open license text resource at " + entry.license_resource;
        QTextEdit* edit = new QTextEdit;
        edit->setReadOnly(true);
        edit->setPlainText(license);
        block->addWidget(edit);
    }
    return block;
}

int dialog_3rd_part_lib_info::exec()
{
    // Fixing the size stops the user from resizing the dialog.
    setFixedSize(sizeHint());
    return QDialog::exec();
}

} // namespace ks
