#pragma once
#include <QRect>

class QTextEdit;
class QWidget;

namespace ks {
class dialog_about;
}

// The about box (with its "Changelog" link) and the changelog window. Each is created at its
// first use, has no parent and lives for the rest of the run; closing the main window still
// ends the application while one of them is open.

// Creates the box once, centres it over `over` when the centred box fits on the default screen
// (else it stays where it was), shows and raises it. Not modal.
ks::dialog_about* show_about_box(QWidget* over);

// Creates the changelog window once; shows and raises it.
QTextEdit* show_changelog_window();

// The box's geometry centred over the window, box size as given.
QRect centred_over(const QRect& window, const QRect& box);
