/*
 * Small independent helpers: sleeping, turning short date strings into local timestamps and
 * timestamps into text, converting single code points between Unicode, UTF-8 and UTF-16, reading
 * the working directory and a directory's entries, printf-style formatting into a std::string, and
 * a 32-bit hash of bytes. The decoders move the caller's cursor only past what they consumed.
 */
#include "ks/foundation/text_utils.h"

#include "ks/foundation/exception.h"

#include <cstdarg>
#include <cstdio>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace ks {

void sleep_double(double seconds)
{
    long long whole = static_cast<long long>(seconds);
    if (whole > 0)
        std::this_thread::sleep_for(std::chrono::seconds(whole));
}

namespace {

// Everything but digits and minus signs becomes a blank; a field without any reads as 0.
int date_field(const std::string& text, size_t from, size_t to)
{
    // to is inclusive. After the blanking, std::stoi skips leading blanks and stops at the next
    // blank, so "a7" reads as 7 and "08" as 8 in base 10.
    std::string field = text.substr(from, to - from + 1);
    bool any = false;
    for (char& c : field) {
        if ((c >= '0' && c <= '9') || c == '-')
            any = true;
        else
            c = ' ';
    }
    return any ? std::stoi(field, nullptr, 10) : 0;
}

} // namespace

time_t timestamp_conversion(const std::string& text)
{
    struct form {
        size_t length;
        char separator;
        size_t first_separator, second_separator;
        size_t day, month, year; // start positions
        size_t year_digits;
    };
    // Each form gives the length, the separator and its two positions, and where day, month and
    // year start. By row: yy-mm-dd, dd.mm.yy, mm/dd/yy, yyyy-mm-dd, dd.mm.yyyy, mm/dd/yyyy.
    static const form forms[] = {
        {8, '-', 2, 5, 6, 3, 0, 2},
        {8, '.', 2, 5, 0, 3, 6, 2},
        {8, '/', 2, 5, 3, 0, 6, 2},
        {10, '-', 4, 7, 8, 5, 0, 4},
        {10, '.', 2, 5, 0, 3, 6, 4},
        {10, '/', 2, 5, 3, 0, 6, 4},
    };
    int day = 0, month = 0, year = 0;
    if (text.size() == 8)
        year = 2000; // text of eight characters that matches no form
    for (const form& f : forms) {
        // The first form whose length and both separator positions match is used; text of any
        // other length keeps every field at 0.
        if (text.size() != f.length || text[f.first_separator] != f.separator || text[f.second_separator] != f.separator)
            continue;
        day = date_field(text, f.day, f.day + 1);
        month = date_field(text, f.month, f.month + 1);
        year = date_field(text, f.year, f.year + f.year_digits - 1);
        // Two-digit years pivot at 70: "24-03-15" gives 15 March 2024, while a year of 70 gives
        // 1970.
        if (f.year_digits == 2)
            year += year < 70 ? 2000 : 1900;
        break;
    }
    struct tm broken {};
    broken.tm_year = year - 1900;
    broken.tm_mon = month - 1;
    broken.tm_mday = day;
    // mktime reads the fields as local time at 01:00 with daylight saving off, and normalises
    // out-of-range fields such as a day of 0.
    broken.tm_hour = 1;
    broken.tm_isdst = 0;
    return mktime(&broken);
}

std::string timestamp_conversion(const time_t& time, const std::string& format)
{
    time_t t = time == 0 ? ::time(nullptr) : time;
    struct tm broken {};
    localtime_r(&t, &broken);
    char buffer[100];
    // strftime returns 0 when the result would not fit in 100 bytes, which gives an empty string.
    size_t n = strftime(buffer, sizeof buffer, format.c_str(), &broken);
    return std::string(buffer, n);
}

std::array<wchar_t, 2> unicode_character_to_utf16(uint32_t cp)
{
    std::array<wchar_t, 2> out {0, 0};
    // Code points in the surrogate range 0xD800–0xDFFF, and those above 0x10FFFF, leave both units
    // at 0.
    if (cp < 0xD800 || (cp >= 0xE000 && cp <= 0xFFFF)) {
        out[0] = static_cast<wchar_t>(cp);
    } else if (cp >= 0x10000 && cp <= 0x10FFFF) {
        // Example: U+1F600 minus 0x10000 is 0xF600, giving a high unit of 0xD800 + 0x3D = 0xD83D
        // and a low unit of 0xDC00 + 0x200 = 0xDE00.
        out[0] = static_cast<wchar_t>(0xD800 + ((cp - 0x10000) >> 10));
        out[1] = static_cast<wchar_t>(0xDC00 + (cp & 0x3FF));
    }
    return out;
}

std::array<unsigned char, 4> unicode_character_to_utf8(uint32_t cp)
{
    std::array<unsigned char, 4> out {0, 0, 0, 0};
    // Unused trailing bytes stay 0; U+20AC takes the three-byte branch as E2 82 AC.
    if (cp < 0x80) {
        out[0] = static_cast<unsigned char>(cp);
    } else if (cp < 0x800) {
        out[0] = static_cast<unsigned char>(0xC0 | (cp >> 6));
        out[1] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
    } else if (cp <= 0xFFFF) {
        out[0] = static_cast<unsigned char>(0xE0 | (cp >> 12));
        out[1] = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
        out[2] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
    } else if (cp <= 0x10FFFF) {
        out[0] = static_cast<unsigned char>(0xF0 | (cp >> 18));
        out[1] = static_cast<unsigned char>(0x80 | ((cp >> 12) & 0x3F));
        out[2] = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
        out[3] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
    }
    return out;
}

uint32_t utf8_to_unicode_character(char*& cursor, size_t available)
{
    // A result of 0 with the cursor unmoved means nothing was decoded: empty input, a lead byte
    // that cannot start a sequence, or fewer bytes left than the lead announces.
    if (available == 0)
        return 0;
    unsigned char lead = static_cast<unsigned char>(cursor[0]);
    if (lead < 0x80) {
        ++cursor;
        return lead;
    }
    size_t length;
    uint32_t value;
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        value = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        value = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        value = lead & 0x07;
    } else {
        return 0; // a continuation byte or 11111xxx cannot start a sequence
    }
    if (available < length)
        return 0;
    for (size_t i = 1; i < length; ++i)
        value = value * 64 + (static_cast<unsigned char>(cursor[i]) & 0x7F);
    cursor += length;
    return value;
}

uint32_t utf16_to_unicode_character(wchar_t*& cursor, size_t available)
{
    // As in the UTF-8 reader, 0 with an unmoved cursor means no input or a high surrogate without
    // its second unit; any other unit, a lone low surrogate included, is returned as it is.
    if (available == 0)
        return 0;
    wchar_t* ptr = cursor;
    uint32_t high = static_cast<uint32_t>(ptr[0]);
    if (high < 0xD800 || high > 0xDBFF) {
        ++cursor;
        return high;
    }
    if (available < 2)
        return 0;
    ::ks::assert_condition(0xDC00 <= ptr[1] && ptr[1] <= 0xDFFF, __FILE__, __LINE__, __PRETTY_FUNCTION__,
        "0xDC00<=ptr[1]&&ptr[1]<=0xDFFF");
    uint32_t low = static_cast<uint32_t>(ptr[1]);
    cursor += 2;
    // Example: 0xD83D, 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    return 0x10000 + ((high & 0x3FF) << 10) + (low & 0x3FF);
}

std::string current_working_dir()
{
    std::vector<char> buffer(1024);
    for (;;) {
        // getcwd fails with ERANGE while the path is longer than the buffer. The size doubles from
        // 1024, with 2 MiB the last size tried; past that, or on any other error, the result is
        // empty.
        if (getcwd(buffer.data(), buffer.size()))
            return std::string(buffer.data());
        if (errno != ERANGE || buffer.size() > (1u << 20))
            return std::string();
        buffer.resize(buffer.size() * 2);
    }
}

std::vector<directory_entry> read_dir(std::string path)
{
    std::vector<directory_entry> entries;
    // A trailing slash is dropped except on "/" itself, whose prefix is empty, so its children
    // read as "/name" rather than "//name".
    if (!path.empty() && path.back() == '/' && path.size() > 1)
        path.pop_back();
    DIR* dir = opendir(path.c_str());
    if (!dir)
        return entries;
    std::string prefix = path == "/" ? std::string() : path;
    while (struct dirent* e = readdir(dir)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0)
            continue;
        directory_entry entry;
        entry.name = e->d_name;
        entry.path = prefix + "/" + entry.name;
        struct stat status {};
        // stat follows symbolic links, so a link to a directory counts as one; a failed stat
        // counts as not a directory.
        entry.is_directory = stat(entry.path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
        for (char& c : entry.path)
            if (c == '\\')
                c = '/';
        entries.push_back(std::move(entry));
    }
    closedir(dir);
    return entries;
}

std::string snprintf(unsigned long n, const char* format, ...)
{
    // The string holds n characters and vsnprintf gets n + 1, so its terminating null lands on the
    // string's own terminator.
    std::string out(n, '\0');
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    int produced = std::vsnprintf(&out[0], out.size() + 1, format, args);
    va_end(args);
    if (produced < 0) {
        va_end(again);
        return std::string();
    }
    // Longer output is formatted again at its full size from the copied list: with n = 4, "%d" of
    // 123456 reports 6, so the string grows to 6 and is filled anew. Shorter output is trimmed to
    // its length by the resize below.
    if (static_cast<unsigned long>(produced) > n) {
        out.assign(static_cast<size_t>(produced), '\0');
        std::vsnprintf(&out[0], out.size() + 1, format, again);
    }
    va_end(again);
    out.resize(static_cast<size_t>(produced));
    return out;
}

uint32_t hash_murmur3_32(const unsigned char* data, unsigned long length, unsigned int seed)
{
    const uint32_t c1 = 0xcc9e2d51, c2 = 0x1b873593;
    auto rotl = [](uint32_t x, int r) { return (x << r) | (x >> (32 - r)); };
    uint32_t h = seed;
    // Whole 4-byte blocks are assembled little-endian byte by byte, so the hash does not depend on
    // the machine's byte order; 7 bytes give one block and a tail of 3.
    unsigned long blocks = length / 4;
    for (unsigned long i = 0; i < blocks; ++i) {
        const unsigned char* p = data + i * 4;
        uint32_t k = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
        k *= c1;
        k = rotl(k, 15);
        k *= c2;
        h ^= k;
        h = rotl(h, 13);
        h = h * 5 + 0xe6546b64;
    }
    const unsigned char* tail = data + blocks * 4;
    uint32_t k = 0;
    // The cases fall through, so a tail of 3 mixes all three bytes, and the tail is folded into h
    // without the rotate and add that a full block gets.
    switch (length & 3) {
    case 3:
        k ^= uint32_t(tail[2]) << 16;
        [[fallthrough]];
    case 2:
        k ^= uint32_t(tail[1]) << 8;
        [[fallthrough]];
    case 1:
        k ^= tail[0];
        k *= c1;
        k = rotl(k, 15);
        k *= c2;
        h ^= k;
    }
    h ^= static_cast<uint32_t>(length);
    h ^= h >> 16;
    h *= 0x85ebca6b;
    h ^= h >> 13;
    h *= 0xc2b2ae35;
    h ^= h >> 16;
    return h;
}

} // namespace ks
