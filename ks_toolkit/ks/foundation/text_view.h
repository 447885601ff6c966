#pragma once
#include <string>

namespace ks {

// A non-owning window on text (or any array) being read: pointer and length.
template <class T>
struct view {
    const T* data = nullptr;
    unsigned long length = 0;

    view() = default;
    view(const T* d, unsigned long n) : data(d), length(n) {}
    const T& operator[](unsigned long i) const { return data[i]; }
};

// The toolkit's string: std::string's contents and operations.
class string : public std::string {
public:
    using std::string::string;
    string() = default;
    string(const std::string& s) : std::string(s) {}
    string(std::string&& s) : std::string(std::move(s)) {}
};

} // namespace ks
