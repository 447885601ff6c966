#pragma once
#include <QString>

#include <map>
#include <string>

class QWidget;

namespace ks::qt {

// Declarations name:value; parsed into a map and written back sorted by name, so that later
// declarations replace earlier ones of the same name. Everything parsed belongs to the empty
// selector; a selector block is not understood, only split at ";" and ":".
class stylesheet {
public:
    std::map<std::string, std::map<std::string, std::string>> selectors;

    explicit stylesheet(const QString& text);
    void set(const std::string& text);
    std::string get() const;
    void apply(QWidget* widget) const;
};

} // namespace ks::qt
