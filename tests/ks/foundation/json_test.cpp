/*
 * Exercises the ks::json writer and reader: byte-exact pretty and compact output, numbers under a
 * caller-supplied float format, and a decimal point that ignores the locale. It also covers the
 * escape table and how the reader treats numbers, booleans, containers, whitespace and broken
 * input. Values are built with make_object, make_array, add and push and rendered with
 * to_json(pretty, 0, format). The output is often fed back through parse to check the round trip.
 */
#include "ks/foundation/json.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <limits>

using ks::json::value;

namespace {

value parse(const std::string& text)
{
    // interpret takes a ks::string, so every reader test goes through this wrapper.
    return ks::json::interpret(ks::string(text));
}

} // namespace

TEST(json_writer, pretty_sample_byte_for_byte)
{
    value root = value::make_object();
    root.add("a", value(1));
    value b = value::make_array();
    b.push(value(1.5));
    b.push(value("x"));
    root.add("b", b);
    value c = value::make_object();
    c.add("d", value(true));
    root.add("c", c);
    // Pretty mode indents members by four spaces and keeps an array on one line with ", " between
    // items. A nested object opens on the line after its key, leaving a trailing space after "c":.
    EXPECT_EQ(root.to_json(true, 0, "%f"),
        "{\n"
        "    \"a\": 1,\n"
        "    \"b\": [1.500000, \"x\"],\n"
        "    \"c\": \n"
        "    {\n"
        "        \"d\": true\n"
        "    }\n"
        "}");
    // Compact mode drops every space and newline; the float format shapes 1.5 but not the integer
    // 1.
    EXPECT_EQ(root.to_json(false, 0, "%f"), "{\"a\":1,\"b\":[1.500000,\"x\"],\"c\":{\"d\":true}}");
}

TEST(json_writer, integers_and_floats)
{
    struct row {
        const char* name;
        value v;
        const char* format;
        const char* expected;
    } rows[] = {
        {"zero", value(int64_t(0)), "%f", "0"},
        {"negative", value(int64_t(-42)), "%f", "-42"},
        {"most negative", value(std::numeric_limits<int64_t>::min()), "%f", "-9223372036854775808"},
        {"large", value(int64_t(1234567890123)), "%f", "1234567890123"},
        {"float own format", value(2.5), "%.2f", "2.50"},
        // Longer than the nominal 100 characters: the output grows instead of overflowing.
        {"huge float", value(1e120), "%f", nullptr},
        {"null", value(), "%f", "null"},
        {"false", value(false), "%f", "false"},
    };
    for (const row& r : rows) {
        // Integers ignore the format, as the "%f" rows show; only Floating values go through it.
        std::string out = r.v.to_json(true, 0, r.format);
        if (r.expected)
            EXPECT_EQ(out, r.expected) << r.name;
        else
            EXPECT_GT(out.size(), 120u) << r.name;
    }
}

// Makes de_DE.UTF-8, which writes a decimal comma, the environment's numeric locale and the
// process's while it lives: a writer may take its locale from either. Restores both.
class comma_locale {
public:
    // Saves both variables, then unsets LC_ALL because it would override LC_NUMERIC. setlocale
    // with an empty name loads the numeric locale from the environment and returns null if
    // de_DE.UTF-8 is not installed.
    comma_locale()
    {
        for (auto& v : saved)
            if (const char* value = std::getenv(v.name))
                v.value = value, v.set = true;
        // The text setlocale returns may be overwritten by later calls, so it is copied; a null
        // result falls back to "C".
        const char* process = std::setlocale(LC_NUMERIC, nullptr);
        saved_process = process ? process : "C";
        unsetenv("LC_ALL");
        setenv("LC_NUMERIC", "de_DE.UTF-8", 1);
        installed = std::setlocale(LC_NUMERIC, "") != nullptr;
    }
    // Each variable goes back to its old value, or is unset if it was absent, and then the process
    // locale is restored by name.
    ~comma_locale()
    {
        for (const auto& v : saved)
            v.set ? setenv(v.name, v.value.c_str(), 1) : unsetenv(v.name);
        std::setlocale(LC_NUMERIC, saved_process.c_str());
    }
    bool installed = false;

private:
    // One record per environment variable the constructor changes, noting whether it existed and
    // its text.
    struct variable {
        const char* name;
        std::string value;
        bool set = false;
    } saved[2] = {{"LC_ALL", {}}, {"LC_NUMERIC", {}}};
    std::string saved_process;
};

TEST(json_writer, decimal_point_in_a_comma_locale)
{
    comma_locale comma;
    ASSERT_TRUE(comma.installed) << "the de_DE.UTF-8 locale is missing: tools/install-deps.sh generates it";
    // Without a comma from printf here the test would check nothing.
    char plain[32];
    std::snprintf(plain, sizeof plain, "%f", 2.5);
    ASSERT_STREQ(plain, "2,500000");

    // The writer emits a point whatever the locale, in pretty and compact mode and at any
    // precision.
    EXPECT_EQ(value(2.5).to_json(true, 0, "%f"), "2.500000");
    EXPECT_EQ(value(-0.125).to_json(false, 0, "%.3f"), "-0.125");
    value nested = value::make_object();
    value numbers = value::make_array();
    numbers.push(value(1.5));
    nested.add("n", numbers);
    EXPECT_EQ(nested.to_json(false, 0, "%f"), "{\"n\":[1.500000]}");
    // The reader also takes "1.5" as one and a half under the comma locale.
    EXPECT_EQ(parse("[1.5]").array.at(0).floating, 1.5);
}

TEST(json_escapes, table_and_round_trip)
{
    // The table order is fixed: backslash, single quote, double quote, newline, carriage return,
    // vertical tab, backspace, form feed.
    const char expected[][3] = {"\\\\", "\\'", "\\\"", "\\n", "\\r", "\\v", "\\b", "\\f"};
    const char characters[] = {'\\', '\'', '"', '\n', '\r', '\v', '\b', '\f'};
    ASSERT_EQ(ks::json::escape_characters.size(), 8u);
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(ks::json::escape_characters[i].character, characters[i]);
        EXPECT_EQ(std::string(ks::json::escape_characters[i].sequence, 2), expected[i]);
        // A one-character string serializes as its quoted two-character escape.
        EXPECT_EQ(value(std::string(1, characters[i])).to_json(false, 0, "%f"), std::string("\"") + expected[i] + "\"");
    }
    // Tab is not in the table, so it is written raw and must still survive; the doubled and
    // trailing backslashes check that escapes pair up correctly on reading.
    std::string nasty = "a\\b\"c'd\ne\rf\vg\bh\fi\tj \\\\ end\\";
    value o = value::make_object();
    o.add("k", value(nasty));
    value back = parse(o.to_json(true, 0, "%f"));
    ASSERT_EQ(back.type, ks::json::Object);
    ASSERT_EQ(back.object.size(), 1u);
    EXPECT_EQ(back.object[0].second.string, nasty);
    // An escape that is not in the table stays as its two characters; keys are not decoded.
    value odd = parse("{\"k\\n\":\"x\\ty\"}");
    ASSERT_EQ(odd.object.size(), 1u);
    EXPECT_EQ(odd.object[0].first, "k\\n");
    EXPECT_EQ(odd.object[0].second.string, "x\\ty");
}

TEST(json_reader, values)
{
    struct row {
        const char* name;
        const char* text;
        ks::json::value_type type;
        int64_t integer;
        double floating;
        bool boolean;
    } rows[] = {
        {"float", "1.5", ks::json::Floating, 0, 1.5, false},
        {"negative integer", "-7", ks::json::Integer, -7, 0, false},
        {"64-bit integer", "12345678901234", ks::json::Integer, 12345678901234, 0, false},
        {"too large clamps", "99999999999999999999999", ks::json::Integer, std::numeric_limits<int64_t>::max(), 0, false},
        {"too small clamps", "-99999999999999999999999", ks::json::Integer, std::numeric_limits<int64_t>::min(), 0, false},
        {"plus sign is not a number", "+5", ks::json::Null, 0, 0, false},
        {"true", "true", ks::json::Boolean, 0, 0, true},
        {"true with letters after", "trueish", ks::json::Boolean, 0, 0, true},
        {"false", "false", ks::json::Boolean, 0, 0, false},
        {"fals alone", "fals", ks::json::Null, 0, 0, false},
        {"empty", "", ks::json::Null, 0, 0, false},
    };
    // Fields a type does not use must read zero or false, so the reader leaves them at their
    // defaults.
    for (const row& r : rows) {
        value v = parse(r.text);
        EXPECT_EQ(v.type, r.type) << r.name;
        EXPECT_EQ(v.integer, r.integer) << r.name;
        EXPECT_EQ(v.floating, r.floating) << r.name;
        EXPECT_EQ(v.boolean, r.boolean) << r.name;
    }
    std::string t = "trueX";
    ks::view<char> view(t.data(), t.size());
    unsigned long position = 0;
    // Only the four letters of true are consumed, leaving position on the X; trailing letters are
    // no error, which is why "trueish" reads as true.
    EXPECT_TRUE(ks::json::interpret_boolean(view, position).boolean);
    EXPECT_EQ(position, 4u);
    t = "false";
    view = ks::view<char>(t.data(), t.size());
    position = 0;
    EXPECT_FALSE(ks::json::interpret_boolean(view, position).boolean);
    // false advances five characters.
    EXPECT_EQ(position, 5u);
}

TEST(json_reader, containers_and_whitespace)
{
    EXPECT_EQ(parse("[]").type, ks::json::Array);
    EXPECT_TRUE(parse("[]").array.empty());
    EXPECT_EQ(parse("{}").type, ks::json::Object);
    EXPECT_TRUE(parse("{}").object.empty());
    // A trailing comma is accepted and adds no element.
    value trailing = parse("[1,2,]");
    ASSERT_EQ(trailing.array.size(), 2u);
    EXPECT_EQ(trailing.array[1].integer, 2);

    // Space, tab, newline and carriage return are all skipped around keys, colons and values.
    for (const char* text : {"{\"a\":1}", " { \"a\" :\t1 } ", "{\n\r\t\"a\"\n:\n1\n}\n"}) {
        value v = parse(text);
        ASSERT_EQ(v.object.size(), 1u) << text;
        EXPECT_EQ(v.object[0].first, "a");
        EXPECT_EQ(v.object[0].second.integer, 1);
    }
    value spaced = parse("{\"s\": \" a \\t b\\n \"}");
    // The unknown escape \t stays as two characters while \n becomes a newline, and the inner
    // spaces are kept.
    EXPECT_EQ(spaced.object.at(0).second.string, " a \\t b\n ");

    // Brackets inside strings do not end the array; a key without a colon ends the object.
    value tricky = parse("[\"a]\", {\"b\":[1,\"}\"]}, 3]");
    ASSERT_EQ(tricky.array.size(), 3u);
    EXPECT_EQ(tricky.array[0].string, "a]");
    EXPECT_EQ(tricky.array[1].find("b")->array.at(1).string, "}");
    EXPECT_EQ(tricky.array[2].integer, 3);
    value cut = parse("{\"a\":1,\"b\"2,\"c\":3}");
    // Reading stops at "b", which has no colon, so only the first member survives and "c" is never
    // read.
    ASSERT_EQ(cut.object.size(), 1u);
}

TEST(json_reader, malformed_text_ends_promptly)
{
    // Unterminated strings and containers, stray words: each must end without reading past
    // the text (the sanitizer build and the test timeout catch either).
    const char* texts[] = {"\"abc", "[\"abc", "[\"a\\", "{\"key", "{\"key\":\"val", "[1,[2,[3", "[[[[[[", "{{{{",
        "[nul,nul,", "\"\\", "-", "[-.,.-]", "{\"a\":{\"b\":", "]]]]", "}"};
    for (const char* text : texts) {
        value v = parse(text);
        // None of these may come out as a number; the lone "-" and the dashes and points inside
        // the array are not taken as floats.
        EXPECT_NE(v.type, ks::json::Floating) << text;
    }
    value v = parse("[\"abc");
    // An unterminated string inside an array still yields one element holding the characters read
    // so far.
    ASSERT_EQ(v.array.size(), 1u);
    EXPECT_EQ(v.array[0].string, "abc");
}
