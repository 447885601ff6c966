/*
 * Tests text helpers: date parsing and formatting, conversion between code points and UTF-8 or
 * UTF-16, natural ordering of QStrings, a self-sizing snprintf, 32-bit MurmurHash3, directory
 * listing, the working directory and sleeping. Date tests run in the utc_zone fixture, which sets
 * TZ to UTC before each test and restores the earlier setting afterwards.
 */
#include "ks/foundation/natural_compare.h"
#include "ks/foundation/text_utils.h"

#include "support/test_support.h"

#include <QFile>
#include <QString>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

namespace {

// Dates are local time: pin the zone so the expected values hold everywhere.
class utc_zone : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* tz = std::getenv("TZ");
        had_tz = tz != nullptr;
        if (had_tz)
            old_tz = tz;
        setenv("TZ", "UTC", 1);
        // tzset makes the C library reread TZ; without it local-time conversion could keep the
        // earlier zone.
        tzset();
    }
    void TearDown() override
    {
        // An absent TZ is unset again rather than set to an empty string, leaving the environment
        // as it was.
        if (had_tz)
            setenv("TZ", old_tz.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    bool had_tz = false;
    std::string old_tz;
};

} // namespace

TEST_F(utc_zone, date_text_forms)
{
    const time_t may_17_2023 = 1684285200; // 2023-05-17 01:00:00 UTC
    struct row {
        const char* text;
        time_t expected;
    } rows[] = {
        {"2023-05-17", may_17_2023},
        {"17.05.2023", may_17_2023},
        {"05/17/2023", may_17_2023},
        {"23-05-17", may_17_2023},
        {"17.05.23", may_17_2023},
        {"05/17/23", may_17_2023},
        {"17.05.69", 3135978000}, // 2069-05-17 01:00
        {"17.05.70", 11754000},   // 1970-05-17 01:00
    };
    // Each form parses to 01:00 on the day; the two-digit year 69 reads as 2069 and 70 as 1970.
    for (const row& r : rows)
        EXPECT_EQ(ks::timestamp_conversion(std::string(r.text)), r.expected) << r.text;

    EXPECT_EQ(ks::timestamp_conversion(time_t(may_17_2023), "%Y-%m-%d %H:%M:%S"), "2023-05-17 01:00:00");
    // A time of 0 is formatted as the current time, so its year matches that of now.
    std::string now_year = ks::timestamp_conversion(time_t(0), "%Y");
    time_t now = time(nullptr);
    EXPECT_EQ(now_year, ks::timestamp_conversion(now, "%Y"));
}

TEST(text_utils, utf16_and_utf8_tables)
{
    struct row16 {
        uint32_t cp;
        wchar_t a, b;
    } rows16[] = {
        {0x41, 0x41, 0}, {0xFFFF, 0xFFFF, 0}, {0x10000, 0xD800, 0xDC00}, {0x10FFFF, 0xDBFF, 0xDFFF},
        {0xD800, 0, 0}, {0x110000, 0, 0},
    };
    // Code points up to FFFF take one unit, higher ones a surrogate pair such as D800 DC00 for
    // 10000, and surrogates or values past 10FFFF give two zeros; decoding moves the cursor past
    // the units it used.
    for (const row16& r : rows16) {
        auto u = ks::unicode_character_to_utf16(r.cp);
        EXPECT_EQ(u[0], r.a) << std::hex << r.cp;
        EXPECT_EQ(u[1], r.b) << std::hex << r.cp;
        if (r.a) {
            wchar_t* cursor = u.data();
            EXPECT_EQ(ks::utf16_to_unicode_character(cursor, r.b ? 2 : 1), r.cp);
            EXPECT_EQ(cursor, u.data() + (r.b ? 2 : 1));
        }
    }
    struct row8 {
        uint32_t cp;
        std::array<unsigned char, 4> bytes;
        size_t length;
    } rows8[] = {
        {0x24, {0x24, 0, 0, 0}, 1}, {0xA2, {0xC2, 0xA2, 0, 0}, 2}, {0x20AC, {0xE2, 0x82, 0xAC, 0}, 3},
        {0x1F600, {0xF0, 0x9F, 0x98, 0x80}, 4}, {0x110000, {0, 0, 0, 0}, 0},
    };
    // UTF-8 takes one to four bytes, A2 becoming C2 A2, and 110000 gives all zeros; decoding moves
    // the cursor by the byte count.
    for (const row8& r : rows8) {
        EXPECT_EQ(ks::unicode_character_to_utf8(r.cp), r.bytes) << std::hex << r.cp;
        if (r.length) {
            char text[4];
            std::copy(r.bytes.begin(), r.bytes.end(), text);
            char* cursor = text;
            EXPECT_EQ(ks::utf8_to_unicode_character(cursor, r.length), r.cp);
            EXPECT_EQ(cursor, text + r.length);
        }
    }
    // Nothing readable: 0 and the cursor stays.
    char lone[] = {char(0xE2), 'x'};
    char* cursor = lone;
    EXPECT_EQ(ks::utf8_to_unicode_character(cursor, 1), 0u);
    EXPECT_EQ(cursor, lone);
    char continuation[] = {char(0x82), 'x'};
    cursor = continuation;
    EXPECT_EQ(ks::utf8_to_unicode_character(cursor, 2), 0u);
    EXPECT_EQ(cursor, continuation);
    wchar_t high[] = {0xD800, 0x41};
    wchar_t* wcursor = high;
    EXPECT_EQ(ks::utf16_to_unicode_character(wcursor, 1), 0u);
    EXPECT_EQ(wcursor, high);
    // A high surrogate followed by a unit that is not a low surrogate throws a std::string instead
    // of returning 0.
    EXPECT_THROW(ks::utf16_to_unicode_character(wcursor, 2), std::string);
    wchar_t low[] = {0xDC00};
    wcursor = low;
    // A lone low surrogate is returned as its own value.
    EXPECT_EQ(ks::utf16_to_unicode_character(wcursor, 1), 0xDC00u);
}

TEST(text_utils, natural_compare)
{
    struct row {
        const char* a;
        const char* b;
        bool a_first;
        bool b_first;
    } rows[] = {
        {"file2", "file10", true, false},
        {"a07x", "a7y", true, false},
        {"a07", "a7", false, false},
        {"1x", "x", true, false},
        {"abc", "abcd", true, false},
        {"B", "a", true, false},
        {"same", "same", false, false},
        {"", "a", true, false},
        // Runs longer than a 64-bit integer still compare by value.
        {"n99999999999999999999999", "n100000000000000000000000", true, false},
        {"n123456789012345678901234567890", "n123456789012345678901234567891", true, false},
        {"n000000000000000000000000000001", "n2", true, false},
    };
    // Both orders are checked: for equal strings, or digit runs equal in value such as 07 and 7,
    // neither comes first, and the next characters decide, as x before y in a07x and a7y; digits
    // sort before letters and B before a.
    for (const row& r : rows) {
        EXPECT_EQ(ks::compare_qstring_naturally(QString(r.a), QString(r.b)), r.a_first) << r.a << " < " << r.b;
        EXPECT_EQ(ks::compare_qstring_naturally(QString(r.b), QString(r.a)), r.b_first) << r.b << " < " << r.a;
    }
    // Arabic-Indic digits are digits too.
    EXPECT_TRUE(ks::compare_qstring_naturally(QString::fromUtf8("x\u0662"), QString::fromUtf8("x10")));
}

TEST(text_utils, snprintf_sizes_its_output)
{
    // The first argument is a size guess: a 501-character result is returned whole past a guess of
    // 10, and a guess of 0 still works.
    EXPECT_EQ(ks::snprintf(100, "%d-%s", 42, "x"), "42-x");
    std::string wide(500, 'w');
    EXPECT_EQ(ks::snprintf(10, "%s!", wide.c_str()), wide + "!");
    EXPECT_EQ(ks::snprintf(0, "%s", ""), "");
}

TEST(text_utils, murmur3_known_values)
{
    struct row {
        const char* text;
        unsigned seed;
        uint32_t hash;
    } rows[] = {
        {"", 0, 0},
        {"", 1, 0x514E28B7},
        {"test", 0, 0xBA6BD213},
        {"Hello, world!", 1234, 0xFAF6CDB3},
        {"The quick brown fox jumps over the lazy dog", 0x9747b28c, 0x2FA826CD},
    };
    // Empty input hashes to 0 with seed 0 but not with seed 1, so the seed enters even when there
    // is no data.
    for (const row& r : rows)
        EXPECT_EQ(ks::hash_murmur3_32(reinterpret_cast<const unsigned char*>(r.text), strlen(r.text), r.seed), r.hash) << r.text;
}

TEST(text_utils, directories_and_sleep)
{
    QString dir = test_support::scratch_dir("read_dir");
    QDir(dir).mkdir("sub");
    QFile f(dir + "/file.txt");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    std::string path = dir.toStdString();
    auto plain = ks::read_dir(path);
    auto slashed = ks::read_dir(path + "/");
    // read_dir gives no order, so both listings are sorted by name; a size of 2 also shows that .
    // and .. are left out.
    auto by_name = [](const ks::directory_entry& a, const ks::directory_entry& b) { return a.name < b.name; };
    std::sort(plain.begin(), plain.end(), by_name);
    std::sort(slashed.begin(), slashed.end(), by_name);
    ASSERT_EQ(plain.size(), 2u);
    EXPECT_EQ(plain[0].name, "file.txt");
    EXPECT_EQ(plain[0].path, path + "/file.txt");
    EXPECT_FALSE(plain[0].is_directory);
    EXPECT_EQ(plain[1].name, "sub");
    EXPECT_TRUE(plain[1].is_directory);
    ASSERT_EQ(slashed.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        // A trailing slash on the directory makes no difference to the joined paths.
        EXPECT_EQ(slashed[i].path, plain[i].path);
        EXPECT_EQ(slashed[i].is_directory, plain[i].is_directory);
    }
    EXPECT_TRUE(ks::read_dir(path + "/missing").empty());
    // Entries of the root are joined without a doubled slash.
    for (const auto& e : ks::read_dir("/"))
        EXPECT_EQ(e.path, "/" + e.name);

    EXPECT_EQ(ks::current_working_dir(), QDir::currentPath().toStdString());

    auto start = std::chrono::steady_clock::now();
    ks::sleep_double(0.5);
    ks::sleep_double(-3);
    // The bounds show only whole seconds are slept: 0.5 and -3 return at once, and 1.9 keeps the
    // total between 1 s and 1.8 s, so its fraction is dropped too.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(400));
    ks::sleep_double(1.9);
    auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_GE(elapsed, std::chrono::milliseconds(1000));
    EXPECT_LT(elapsed, std::chrono::milliseconds(1800));
}
