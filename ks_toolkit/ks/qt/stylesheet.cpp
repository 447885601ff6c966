/*
 * Parses semicolon-separated name:value declarations into the map of the empty selector, and
 * writes them back as text for Qt's setStyleSheet.
 */
#include "ks/qt/stylesheet.h"

#include "ks/foundation/text_view.h"

#include <QWidget>

namespace ks::qt {

stylesheet::stylesheet(const QString& text)
{
    // Creates the empty selector, so set can use selectors.begin(); the empty string sorts before
    // every other key, so begin() is always this entry.
    selectors[std::string()];
    set(text.toStdString());
}

void stylesheet::set(const std::string& text)
{
    auto& declarations = selectors.begin()->second;
    ks::for_each_piece(text, ';', [&](ks::array<char>& piece) {
        // Only the first ":" separates, so a value such as url(:/gui/a.png) stays whole.
        std::vector<std::string> parts = ks::split(std::string(piece.data, piece.length), ':', 1);
        // A piece with no colon, or with an empty name or value, is dropped.
        if (parts.size() == 2 && !parts[0].empty() && !parts[1].empty())
            declarations[parts[0]] = parts[1];
    });
}

std::string stylesheet::get() const
{
    std::string text;
    for (const auto& [selector, declarations] : selectors) {
        if (declarations.empty())
            continue;
        // The empty selector is written bare; any other selector wraps its declarations in braces.
        if (!selector.empty())
            text += selector + "{";
        for (const auto& [name, value] : declarations)
            text += name + ":" + value + ";";
        if (!selector.empty())
            text += "}\n";
    }
    return text;
}

void stylesheet::apply(QWidget* widget) const { widget->setStyleSheet(QString::fromStdString(get())); }

} // namespace ks::qt
