/*
 * Builds JSON-like values, writes them out and reads them back. Writing recurses through
 * value::to_json, using itostr_signed for integers and a printf format for floating values.
 * Reading first strips whitespace outside quotes. interpret_value then guesses the type from up to
 * five characters with get_type and hands off to a reader that advances a shared position; arrays
 * and objects locate their closing bracket first and read members up to it. No reader reports an
 * error: malformed text yields whatever was read so far.
 */
#include "ks/foundation/json.h"

#include "ks/foundation/text_utils.h"

#include <charconv>
#include <limits>

namespace ks {

// Returns a pointer into a per-thread buffer that the next call on the same thread overwrites. The
// 24 bytes hold the 20 digits of the largest magnitude, a sign and the terminator.
const char* itostr_signed(int64_t n)
{
    static const char pairs[201] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    thread_local char buffer[24];
    // The magnitude in unsigned arithmetic, so the most negative number works too.
    uint64_t magnitude = n < 0 ? uint64_t(0) - uint64_t(n) : uint64_t(n);
    int digits = 1;
    for (uint64_t m = magnitude; m >= 10; m /= 10)
        ++digits;
    int sign = n < 0 ? 1 : 0;
    char* end = buffer + sign + digits;
    *end = '\0';
    char* p = end;
    while (magnitude >= 100) {
        // Digits are written from the end, two at a time from the pair table while 100 or more
        // remain, then one at a time. For -1234, the end is at buffer+5, 34 is written as a pair,
        // then 2 and 1 singly, and '-' fills buffer[0].
        unsigned pair = unsigned(magnitude % 100) * 2;
        magnitude /= 100;
        *--p = pairs[pair + 1];
        *--p = pairs[pair];
    }
    while (p > buffer + sign) {
        *--p = char('0' + magnitude % 10);
        magnitude /= 10;
    }
    if (sign)
        buffer[0] = '-';
    return buffer;
}

namespace json {

// The table is used both ways: writing replaces each listed character with its two-character
// sequence, and reading maps a sequence's second character back.
const std::vector<escape_character> escape_characters = {
    {'\\', {'\\', '\\'}},
    {'\'', {'\\', '\''}},
    {'"', {'\\', '"'}},
    {'\n', {'\\', 'n'}},
    {'\r', {'\\', 'r'}},
    {'\v', {'\\', 'v'}},
    {'\b', {'\\', 'b'}},
    {'\f', {'\\', 'f'}},
};

value value::make_object()
{
    value v;
    v.type = Object;
    return v;
}

value value::make_array()
{
    value v;
    v.type = Array;
    return v;
}

void value::add(std::string key, value v)
{
    // Members keep insertion order and a repeated key is stored again; find returns the first
    // match.
    object.emplace_back(std::move(key), std::move(v));
}

void value::push(value v)
{
    array.push_back(std::move(v));
}

const value* value::find(const std::string& key) const
{
    for (const auto& member : object)
        if (member.first == key)
            return &member.second;
    return nullptr;
}

namespace {

void append_escaped(std::string& out, const std::string& s)
{
    out += '"';
    for (char c : s) {
        const escape_character* escape = nullptr;
        for (const escape_character& e : escape_characters)
            if (e.character == c)
                escape = &e;
        // Characters not in the table, including other control characters and non-ASCII bytes, are
        // copied unchanged.
        if (escape)
            out.append(escape->sequence, 2);
        else
            out += c;
    }
    out += '"';
}

} // namespace

std::string value::to_json(bool pretty, int indent, const char* format) const
{
    // A negative indent is treated as 0.
    if (indent < 0)
        indent = 0;
    switch (type) {
    case Null:
        return "null";
    case Boolean:
        return boolean ? "true" : "false";
    case Integer:
        // The per-thread buffer is copied into the returned string at once, so later calls cannot
        // change the result.
        return itostr_signed(integer);
    case Floating: {
        std::string text = ks::snprintf(100, format, floating);
        // The user's locale may write a decimal comma; JSON needs the point.
        for (char& c : text)
            if (c == ',')
                c = '.';
        return text;
    }
    case String: {
        std::string out;
        append_escaped(out, string);
        return out;
    }
    case Array: {
        std::string out = "[";
        for (size_t i = 0; i < array.size(); ++i) {
            if (i)
                out += pretty ? ", " : ",";
            // Nested values are always written with "%f", whatever format the outer call got, so
            // 2.5 inside an array becomes 2.500000.
            out += array[i].to_json(pretty, indent, "%f");
        }
        return out + "]";
    }
    case Object: {
        std::string out;
        if (!pretty) {
            out = "{";
            for (size_t i = 0; i < object.size(); ++i) {
                if (i)
                    out += ",";
                out += '"' + object[i].first + "\":" + object[i].second.to_json(false, indent + 1, "%f");
            }
            return out + "}";
        }
        // A nested pretty object starts on its own line, indented four spaces per level.
        // {"a":{"b":1}} becomes "{\n    \"a\": \n    {\n        \"b\": 1\n    }\n}".
        if (indent != 0)
            out += "\n" + std::string(size_t(4) * indent, ' ');
        out += "{\n";
        std::string inner(size_t(4) * (indent + 1), ' ');
        for (size_t i = 0; i < object.size(); ++i) {
            out += inner + '"' + object[i].first + "\": " + object[i].second.to_json(true, indent + 1, "%f");
            if (i + 1 < object.size())
                out += ",";
            out += "\n";
        }
        out += std::string(size_t(4) * indent, ' ') + "}";
        return out;
    }
    }
    return "null";
}

namespace {

bool is_blank(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

// Blanks, line breaks and tabs outside quoted runs go; a backslash keeps the character after it.
std::string remove_whitespace(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    char quote = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // Escapes are honoured outside quotes too, so an escaped quote never opens or closes a
        // quoted run.
        if (c == '\\') {
            out += c;
            if (i + 1 < text.size())
                out += text[++i];
            continue;
        }
        // A run ends only at the quote character that opened it, so double quotes inside single
        // quotes stay plain text.
        if (quote) {
            if (c == quote)
                quote = 0;
            out += c;
        } else if (c == '"' || c == '\'') {
            quote = c;
            out += c;
        } else if (!is_blank(c)) {
            out += c;
        }
    }
    return out;
}

// Index of the first double quote at or after `from` that no backslash escapes, or the
// text's length when there is none.
unsigned long closing_quote(const view<char>& text, unsigned long from)
{
    for (unsigned long i = from; i < text.length; ++i) {
        // A backslash skips the next character, so an escaped quote never ends the string.
        if (text[i] == '\\')
            ++i;
        else if (text[i] == '"')
            return i;
    }
    return text.length;
}

// Index of the bracket that closes the one before `from`, skipping quoted strings, or the
// text's length when it is never closed.
unsigned long matching_close(const view<char>& text, unsigned long from, char open, char close)
{
    // depth counts the brackets opened after from; the first close that takes it below zero
    // belongs to the bracket before from. For [1,[2],3] with from 1, the inner ] brings depth back
    // to 0 and the last ] at index 8 is returned.
    long depth = 0;
    for (unsigned long i = from; i < text.length; ++i) {
        char c = text[i];
        // A quote jumps to its closing quote, so brackets inside strings are ignored.
        if (c == '"') {
            i = closing_quote(text, i + 1);
        } else if (c == open) {
            ++depth;
        } else if (c == close) {
            if (--depth < 0)
                return i;
        }
    }
    return text.length;
}

// Reads past the end return '\0', so lookahead needs no bounds check of its own.
char at(const view<char>& text, unsigned long i)
{
    return i < text.length ? text[i] : '\0';
}

bool is_number_char(char c)
{
    return c == '+' || c == '-' || c == '.' || (c >= '0' && c <= '9');
}

} // namespace

// Only the first character decides, except for booleans, and Floating is never returned. A leading
// minus or digit gives Integer even for 1.5, and the number reader then finds the point. Anything
// unrecognised, null included, gives Null.
value_type get_type(std::string text)
{
    auto trim = [](char c) { return c == ' ' || c == '\n' || c == '\r'; };
    size_t begin = 0, end = text.size();
    while (begin < end && trim(text[begin]))
        ++begin;
    while (end > begin && trim(text[end - 1]))
        --end;
    text = text.substr(begin, end - begin);
    if (text.empty())
        return Null;
    char c = text[0];
    if (c == '"')
        return String;
    if (c == '-' || (c >= '0' && c <= '9'))
        return Integer;
    if (c == '[')
        return Array;
    if (c == '{')
        return Object;
    // Fewer than four characters cannot hold true or false.
    if (text.size() < 4)
        return Null;
    if (text.compare(0, 4, "true") == 0 || text.compare(0, 5, "false") == 0)
        return Boolean;
    return Null;
}

value interpret_string(const view<char>& text, unsigned long& position)
{
    // position is on the opening quote, so the string's characters start one further on.
    unsigned long start = position + 1;
    if (start > text.length)
        start = text.length;
    unsigned long end = closing_quote(text, start);
    // An unterminated string runs to the end of the text and the reading ends there.
    position = end < text.length ? end + 1 : text.length;
    value result(std::string {});
    std::string& out = result.string;
    for (unsigned long i = start; i < end; ++i) {
        char c = text[i];
        if (c == '\\' && i + 1 < end) {
            char next = text[i + 1];
            bool decoded = false;
            for (const escape_character& e : escape_characters) {
                if (e.sequence[1] == next) {
                    out += e.character;
                    decoded = true;
                    break;
                }
            }
            if (!decoded) {
                out += c;
                out += next;
            }
            ++i;
            continue;
        }
        out += c;
    }
    return result;
}

value interpret_number(const view<char>& text, unsigned long& position)
{
    unsigned long start = position, end = position;
    bool point = false;
    // Signs, digits and points are consumed, so 1.5e3 stops before the 'e' and reads as 1.5.
    while (end < text.length && is_number_char(text[end])) {
        point = point || text[end] == '.';
        ++end;
    }
    position = end;
    const char* first = text.data + start;
    const char* last = text.data + end;
    // Any point makes the number a double; without one it is read as int64.
    if (point) {
        double d = 0;
        // from_chars reads like strtod in the C locale, whatever the user's locale says.
        std::from_chars(first, last, d);
        return value(d);
    }
    int64_t n = 0;
    auto result = std::from_chars(first, last, n);
    // Integers beyond int64 are clamped by sign, so -99999999999999999999 becomes the minimum.
    // Text from_chars cannot read, such as a lone '-', leaves 0.
    if (result.ec == std::errc::result_out_of_range)
        n = (start < text.length && text[start] == '-') ? std::numeric_limits<int64_t>::min()
                                                         : std::numeric_limits<int64_t>::max();
    return value(n);
}

value interpret_boolean(const view<char>& text, unsigned long& position)
{
    static const char word[] = "true";
    // Only "true", checked letter by letter, counts as true. Anything else is false, and five
    // characters, the length of false, are skipped.
    bool is_true = at(text, position) == 't';
    for (unsigned long i = 1; is_true && i < 4 && position + i < text.length; ++i)
        is_true = text[position + i] == word[i];
    position += is_true ? 4 : 5;
    return value(is_true);
}

value interpret_value(const view<char>& text, unsigned long& position)
{
    // Five characters are enough for get_type to tell "false" from shorter words.
    std::string head;
    for (unsigned long i = position; i < text.length && i < position + 5; ++i)
        head += text[i];
    switch (get_type(head)) {
    case Integer:
    case Floating:
        return interpret_number(text, position);
    case Boolean:
        return interpret_boolean(text, position);
    case String:
        return interpret_string(text, position);
    case Array: {
        // For an array, position stays on the '['; interpret_array steps over it and over each
        // comma. For "[1,2]" the closing index is 4 and position ends at 5.
        unsigned long closing = matching_close(text, position + 1, '[', ']');
        return interpret_array(text, position, closing);
    }
    case Object: {
        unsigned long closing = matching_close(text, position + 1, '{', '}');
        // For an object, position moves past the '{', so the first key's quote sits at position
        // itself.
        position += 1;
        return interpret_object(text, position, closing);
    }
    case Null:
        break;
    }
    // Anything unrecognised, null for example, becomes a null value that is four characters long.
    position += 4;
    return value();
}

value interpret_array(const view<char>& text, unsigned long& position, unsigned long closing)
{
    value result = value::make_array();
    while (position + 1 < closing) {
        position += 1;
        unsigned long before = position;
        result.push(interpret_value(text, position));
        if (position <= before) // cannot happen today; guards against a reader that stalls
            break;
    }
    // The closing bracket is skipped, whatever the loop consumed.
    position = closing + 1;
    return result;
}

value interpret_array(const view<char>& text, unsigned long& position)
{
    // Without a known closing bracket, the text's last character is taken as the closing one.
    return interpret_array(text, position, text.length ? text.length - 1 : 0);
}

value interpret_object(const view<char>& text, unsigned long& position, unsigned long closing)
{
    value result = value::make_object();
    // A closing of 0 means unknown and falls back to the last character.
    if (closing == 0)
        closing = text.length ? text.length - 1 : 0;
    if (at(text, position) == '{' || at(text, closing) == '}') {
        while (position + 1 < closing) {
            unsigned long key_start;
            // The first key starts right at position; later keys follow a comma and start one
            // further on. For {"a":1,"b":2} the keys start at 2 and 8.
            if (at(text, position + 1) == '"')
                key_start = position + 2;
            else if (at(text, position) == '"')
                key_start = position + 1;
            else
                break;
            unsigned long key_end = closing_quote(text, key_start);
            // A key with no closing quote or no colon after it ends the object; the members read
            // so far are kept.
            if (key_end >= text.length || at(text, key_end + 1) != ':')
                break;
            std::string key(text.data + key_start, key_end - key_start);
            position = key_end + 2;
            value v = interpret_value(text, position);
            result.add(std::move(key), std::move(v));
        }
    }
    position = closing + 1;
    return result;
}

value interpret_object(const view<char>& text, unsigned long& position)
{
    return interpret_object(text, position, text.length ? text.length - 1 : 0);
}

value interpret(ks::string text)
{
    // Whitespace is stripped first, so the readers can assume values, colons and commas touch. The
    // view points into compact, which lives for the whole read.
    std::string compact = remove_whitespace(text);
    view<char> v(compact.data(), compact.size());
    unsigned long position = 0;
    return interpret_value(v, position);
}

} // namespace json
} // namespace ks
