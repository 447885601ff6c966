#pragma once
#include <QString>

namespace ks {

// The text of a JavaScript string literal (without the quotes) that evaluates to `text`,
// whichever quote encloses it: nothing in a file name can end the literal and run as script.
QString js_string_content(const QString& text);

} // namespace ks
