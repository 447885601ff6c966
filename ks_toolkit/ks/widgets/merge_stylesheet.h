#pragma once
#include <QString>

class QWidget;

namespace ks {

// Merges declarations "name:value;" into the widget's style sheet: a new name is appended, a
// known one replaced in place. A name counts only where a declaration starts (sheet start, after
// ";", "{" or a blank), so "color:" never matches inside "background-color:". When a declaration
// is already present as given, the call stops and the sheet stays as it was.
void merge_stylesheet(QWidget* widget, QString declarations);

} // namespace ks
