/*
 * Implements the toolkit's styled message box. Each static helper goes through run(), which builds
 * a box with no buttons and lets add_standard_buttons add the requested ones and pick the default.
 * run() then applies any caller labels and hands the box to exec_box. exec_box runs the modal loop
 * and maps the clicked button back to a StandardButton, turning a close without a click into
 * Cancel. The verbose flag is shared by all boxes and only adds a debug line.
 */
#include "ks/widgets/message_box.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QtGlobal>

#include <initializer_list>
#include <utility>

namespace ks {

// Off by default; it is process-wide and read on each exec_box call.
bool message_box::verbose = false;

namespace {

// Sheet set on every message_box at construction; the button rules take their border images from
// the :/gui/button resources.
const char* const box_style =
    "* {background-color: rgb(47,47,47);color: rgb(198,213,210); }/*QAbstractButton { background-color: "
    "rgb(36,36,36);background-image: none;border-image: none; }*/QAbstractButton{padding-left:0.5em; "
    "padding-top: 0.5ex; padding-right: 0.5em; padding-bottom: 0.25ex; "
    "border-style:none;border-width:3px;border-image:url(:/gui/button/dark_normal.png) 3 "
    "stretch;}QAbstractButton::pressed{border-style:none;border-width:3px;border-image:url(:/gui/button/"
    "dark_pressed.png) 3 stretch;}QAbstractButton::hover{color:#f0f0f0;}QAbstractButton::disabled{color:rgba(129,"
    "136,133,50%);}";

// Applied by add_standard_buttons to the icon label, when that label is found by its Qt object
// name.
const char* const icon_label_style = "background: none; background-color: rgb(47,47,47); color: rgb(184,196,191);";

using relabel = std::initializer_list<std::pair<QMessageBox::StandardButton, const QString*>>;

// The box starts with NoButton so that add_standard_buttons adds every button and chooses the
// default itself. The pointers in texts refer to the caller's strings, which outlive the call.
QMessageBox::StandardButton run(QMessageBox::Icon icon, QWidget* parent, const QString& title, const QString& text,
                                QMessageBox::StandardButtons buttons, QMessageBox::StandardButton default_button,
                                relabel texts = {})
{
    message_box box(icon, title, text, QMessageBox::NoButton, parent);
    message_box::add_standard_buttons(box, buttons, default_button);
    for (const auto& [button, label] : texts)
        box.setButtonText(button, *label);
    return message_box::exec_box(box);
}

} // namespace

message_box::message_box(QMessageBox::Icon icon, const QString& title, const QString& text,
                         QMessageBox::StandardButtons buttons, QWidget* parent)
    : QMessageBox(icon, title, text, buttons, parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    setStyleSheet(box_style);
}

void message_box::add_standard_buttons(QMessageBox& box, StandardButtons buttons, StandardButton default_button)
{
    // If no label has this name, the icon simply keeps the box's style.
    if (QLabel* icon_label = box.findChild<QLabel*>("qt_msgboxex_icon_label"))
        icon_label->setStyleSheet(icon_label_style);
    // May be null; then no button can become default by accept role.
    QDialogButtonBox* button_box = box.findChild<QDialogButtonBox*>();

    // Walks single-bit flags from Ok upward, so buttons are added in flag order whatever order the
    // caller listed them. Bits outside Ok..RestoreDefaults are never looked at.
    for (unsigned flag = Ok; flag <= RestoreDefaults; flag <<= 1) {
        if (!(buttons & flag))
            continue;
        QPushButton* button = box.addButton(StandardButton(flag));
        // The first button made default keeps that place; later buttons are only added.
        if (box.defaultButton())
            continue;
        // A requested default that is not among the buttons is never set. Without a request, the
        // first AcceptRole button wins: Ok|Cancel makes Ok the default.
        const bool requested = default_button != NoButton && default_button == StandardButton(flag);
        const bool accepting = default_button == NoButton && button_box
                               && button_box->buttonRole(button) == QDialogButtonBox::AcceptRole;
        if (requested || accepting)
            box.setDefaultButton(button);
    }
}

QMessageBox::StandardButton message_box::exec_box(QMessageBox& box)
{
    const int result = box.exec();
    // reject() closes the box with no clicked button (exec gives 0): that is a cancel too.
    QAbstractButton* clicked = box.clickedButton();
    const bool cancelled = result == -1 || !clicked;
    // The texts go through UTF-8 to fit qDebug's %s.
    if (verbose)
        qDebug("MessageBox \"%s\" \"%s\": %s", box.windowTitle().toUtf8().constData(),
               box.text().toUtf8().constData(),
               cancelled ? "Cancel" : clicked->text().toUtf8().constData());
    // standardButton maps the clicked button back to its flag, so a relabelled Yes still answers
    // Yes.
    return cancelled ? Cancel : box.standardButton(clicked);
}

QMessageBox::StandardButton message_box::information(QWidget* parent, const QString& title, const QString& text,
                                                     StandardButtons buttons, StandardButton default_button)
{
    return run(Information, parent, title, text, buttons, default_button);
}

QMessageBox::StandardButton message_box::question(QWidget* parent, const QString& title, const QString& text,
                                                  StandardButtons buttons, StandardButton default_button)
{
    return run(Question, parent, title, text, buttons, default_button);
}

QMessageBox::StandardButton message_box::question(QWidget* parent, const QString& title, const QString& text,
                                                  const QString& yes_text, const QString& no_text,
                                                  StandardButton default_button)
{
    // Only the labels change; the answer is still Yes or No.
    return run(Question, parent, title, text, Yes | No, default_button, {{Yes, &yes_text}, {No, &no_text}});
}

QMessageBox::StandardButton message_box::question(QWidget* parent, const QString& title, const QString& text,
                                                  const QString& yes_text, const QString& no_text,
                                                  const QString& cancel_text, StandardButton default_button)
{
    // A click on the relabelled Cancel and a close without a click both answer Cancel, so a caller
    // cannot tell them apart.
    return run(Question, parent, title, text, Yes | No | Cancel, default_button,
               {{Yes, &yes_text}, {No, &no_text}, {Cancel, &cancel_text}});
}

QMessageBox::StandardButton message_box::question(QWidget* parent, const QString& title, const QString& text,
                                                  const QString& yes_text, const QString& no_text,
                                                  const QString& yes_to_all_text, const QString& no_to_all_text,
                                                  StandardButton default_button)
{
    // The buttons are added in flag order Yes, YesToAll, No, NoToAll, whatever order is listed
    // here.
    return run(Question, parent, title, text, Yes | No | YesToAll | NoToAll, default_button,
               {{Yes, &yes_text}, {No, &no_text}, {YesToAll, &yes_to_all_text}, {NoToAll, &no_to_all_text}});
}

QMessageBox::StandardButton message_box::warning(QWidget* parent, const QString& title, const QString& text,
                                                 StandardButtons buttons, StandardButton default_button)
{
    return run(Warning, parent, title, text, buttons, default_button);
}

QMessageBox::StandardButton message_box::critical(QWidget* parent, const QString& title, const QString& text,
                                                  StandardButtons buttons, StandardButton default_button)
{
    return run(Critical, parent, title, text, buttons, default_button);
}

QMessageBox::StandardButton message_box::critical(QWidget* parent, const QString& title, const QString& text,
                                                  const QString& yes_text, const QString& no_text,
                                                  StandardButton default_button)
{
    // Same relabelling as the two-text question, with the critical icon.
    return run(Critical, parent, title, text, Yes | No, default_button, {{Yes, &yes_text}, {No, &no_text}});
}

} // namespace ks
