#pragma once
#include "ks/foundation/text_view.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace ks {

// Decimal text of n. The pointer stays valid until the next call on the same thread.
const char* itostr_signed(int64_t n);

namespace json {

enum value_type : uint8_t {
    Null = 0,
    Integer = 1,
    Floating = 2,
    Object = 3,
    Boolean = 4,
    String = 5,
    Array = 6,
};

// A JSON value: test `type`, then use the member that belongs to it.
struct value {
    int64_t integer = 0;
    double floating = 0;
    bool boolean = false;
    std::string string;
    std::vector<std::pair<std::string, value>> object; // insertion order; keys may repeat
    std::vector<value> array;
    value_type type = Null;

    value() = default;
    value(int64_t v) : integer(v), type(Integer) {}
    value(int v) : integer(v), type(Integer) {}
    value(double v) : floating(v), type(Floating) {}
    value(bool v) : boolean(v), type(Boolean) {}
    value(std::string v) : string(std::move(v)), type(String) {}
    value(const char* v) : string(v), type(String) {}

    static value make_object();
    static value make_array();

    // Appends a member (objects) or an element (arrays).
    void add(std::string key, value v);
    void push(value v);
    // The first member named key, or null.
    const value* find(const std::string& key) const;

    // JSON text. Pretty output indents objects by four blanks per level starting at `indent`;
    // `format` (printf) applies when this value itself is floating, nested numbers use "%f".
    std::string to_json(bool pretty, int indent, const char* format) const;
};

// The two-character escape of each character the writer escapes, in the writer's order.
struct escape_character {
    char character;
    char sequence[2];
};
extern const std::vector<escape_character> escape_characters;

// The reader is lenient: unreadable text gives null values or ends an object early. Every
// function reads at `position` and moves it past what it read; nothing reads past the view.
value interpret(ks::string text);
value interpret_value(const view<char>& text, unsigned long& position);
value interpret_string(const view<char>& text, unsigned long& position);
value interpret_number(const view<char>& text, unsigned long& position);
value interpret_boolean(const view<char>& text, unsigned long& position);
value interpret_array(const view<char>& text, unsigned long& position, unsigned long closing);
value interpret_array(const view<char>& text, unsigned long& position);
value interpret_object(const view<char>& text, unsigned long& position, unsigned long closing);
value interpret_object(const view<char>& text, unsigned long& position);
value_type get_type(std::string text);

} // namespace json
} // namespace ks
