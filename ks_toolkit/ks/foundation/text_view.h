#pragma once
#include <functional>
#include <string>
#include <vector>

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

// A run of elements: pointer and length, and whether this object owns (and on destruction
// releases) the storage. The text splitter hands out non-owning pieces of the caller's text.
template <class T>
struct array {
    T* data = nullptr;
    int length = 0;
    bool owner = false;

    array() = default;
    array(T* d, int n) : data(d), length(n) {}
    // Owns a fresh run of n value-initialised elements.
    explicit array(int n) : data(new T[n > 0 ? n : 0]()), length(n > 0 ? n : 0), owner(true) {}
    array(const array&) = delete;
    array& operator=(const array&) = delete;
    ~array()
    {
        if (owner)
            delete[] data;
    }
    T& operator[](int i) const { return data[i]; }
    T* begin() const { return data; }
    T* end() const { return data + length; }
};

// Calls `call` with each piece of the text between delimiters, as a view into the text. An empty
// text gives no call; the rest after the last delimiter used always comes last, even when empty.
// A positive max_splits stops after that many delimiters.
void for_each_piece(const std::string& text, char delimiter, const std::function<void(array<char>&)>& call,
                    int max_splits = 0);

// The pieces of for_each_piece as strings; an empty text gives one empty string.
std::vector<std::string> split(const std::string& text, char delimiter, int max_splits = 0);

} // namespace ks
