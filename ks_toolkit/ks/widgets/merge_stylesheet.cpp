/*
 * Merges semicolon-separated declarations into a widget's style sheet one at a time. Each
 * declaration's key is its name up to and including the colon. The key is looked for at a
 * declaration boundary, appended when absent and replaced up to its ';' when present. The sheet is
 * written back once, at the end.
 */
#include "ks/widgets/merge_stylesheet.h"

#include <QWidget>

namespace ks {

namespace {

// Returns the first match preceded by ';', '{', whitespace, or nothing at the sheet start. For key
// "color:" in "background-color:red;color:blue;" it skips index 11 (preceded by '-') and returns
// 21.
int find_declaration_start(const QString& sheet, const QString& key)
{
    for (int at = sheet.indexOf(key); at >= 0; at = sheet.indexOf(key, at + 1)) {
        const QChar before = at > 0 ? sheet.at(at - 1) : QChar(';');
        if (before == ';' || before == '{' || before.isSpace())
            return at;
    }
    return -1;
}

} // namespace

void merge_stylesheet(QWidget* widget, QString declarations)
{
    if (declarations.isEmpty())
        return;
    if (!declarations.endsWith(';'))
        declarations += ';';
    QString sheet = widget->styleSheet();
    for (int from = 0; from < declarations.size();) {
        const int end = declarations.indexOf(';', from);
        const QString declaration = declarations.mid(from, end - from + 1);
        const int colon = declaration.indexOf(':');
        // Without a colon, the whole declaration, ';' included, serves as the key.
        const QString key = colon < 0 ? declaration : declaration.left(colon + 1);
        from = end + 1;

        const int at = find_declaration_start(sheet, key);
        if (at < 0) {
            sheet += declaration;
            continue;
        }
        const int stop = sheet.indexOf(';', at);
        // A last declaration without ';' runs to the sheet end and takes the ';' of its
        // replacement.
        const int length = stop < 0 ? sheet.size() - at : stop - at + 1;
        if (sheet.midRef(at, length) == declaration)
            return;
        sheet.replace(at, length, declaration);
    }
    widget->setStyleSheet(sheet);
}

} // namespace ks
