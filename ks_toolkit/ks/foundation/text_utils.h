#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace ks {

// Sleeps for the whole seconds of `seconds` (fraction dropped); returns at once for less than one.
void sleep_double(double seconds);

// 01:00:00 local standard time on the date written as yyyy-mm-dd, dd.mm.yyyy, mm/dd/yyyy or
// the same with two-digit years (below 70 means 20xx).
time_t timestamp_conversion(const std::string& date_text);
// The local time (0 means now) formatted with a strftime format.
std::string timestamp_conversion(const time_t& time, const std::string& format);

// Positions a code point does not need are zero; a code point that cannot be encoded gives
// all zeros.
std::array<wchar_t, 2> unicode_character_to_utf16(uint32_t code_point);
std::array<unsigned char, 4> unicode_character_to_utf8(uint32_t code_point);

// Both decoders return 0 and leave the cursor where it was when they could read nothing,
// so a caller looping over text must stop on that.
uint32_t utf8_to_unicode_character(char*& cursor, size_t available);
uint32_t utf16_to_unicode_character(wchar_t*& cursor, size_t available);

// The current directory, or "" when it cannot be read.
std::string current_working_dir();

struct directory_entry {
    std::string name;
    std::string path;
    bool is_directory = false;
};
// The entries except "." and "..", unsorted; an entry whose status cannot be read counts as
// not a directory; a folder that cannot be opened gives an empty list.
std::vector<directory_entry> read_dir(std::string path);

// printf into a std::string. The output is sized to what the format produces; n is only
// the expected size.
std::string snprintf(unsigned long n, const char* format, ...) __attribute__((format(printf, 2, 3)));

uint32_t hash_murmur3_32(const unsigned char* data, unsigned long length, unsigned int seed);

} // namespace ks
