#include "ks/image/decoder_messages.h"

#include <dlfcn.h>

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace ks {

namespace {

thread_local decoder_messages* current = nullptr;

// libtiff reports a corrupt or short strip through its error handlers only, and FreeImage
// silences the plain one. The extended handler is a separate slot that libtiff calls as well;
// it is looked up at run time because libtiff arrives with FreeImage, without headers.
using tiff_error_handler = void (*)(void*, const char*, const char*, va_list);
using tiff_set_error_handler = tiff_error_handler (*)(tiff_error_handler);

void tiff_error(void*, const char* module, const char* format, va_list arguments)
{
    if (!current)
        return;
    char text[512];
    std::vsnprintf(text, sizeof text, format, arguments);
    // FreeImage asks libtiff about EXIF tags it never registered; those complaints are noise.
    const std::string line = (module && *module ? std::string(module) + ": " : std::string()) + text;
    if (line.find("unknown tag") == std::string::npos)
        decoder_messages::record(line);
}

void install_tiff_handler()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (auto set = reinterpret_cast<tiff_set_error_handler>(dlsym(RTLD_DEFAULT, "TIFFSetErrorHandlerExt")))
            set(tiff_error);
        // The plain handlers print every complaint to standard error, among them a line for each
        // EXIF tag of an ordinary TIFF; what matters reaches the collector above.
        using plain_handler = void (*)(const char*, const char*, va_list);
        using set_plain_handler = plain_handler (*)(plain_handler);
        for (const char* name : {"TIFFSetErrorHandler", "TIFFSetWarningHandler"})
            if (auto set = reinterpret_cast<set_plain_handler>(dlsym(RTLD_DEFAULT, name)))
                set(nullptr);
    });
}

std::string lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

} // namespace

decoder_messages::decoder_messages() : outer(current)
{
    install_tiff_handler();
    current = this;
}

decoder_messages::~decoder_messages()
{
    current = outer;
}

void decoder_messages::record(const std::string& text)
{
    if (current && current->messages.size() < 64)
        current->messages.push_back(text);
}

bool tells_of_damage(const std::string& text)
{
    static const char* const words[] = {
        "premature end", "corrupt", "truncat", "unexpected end", "not enough data", "decoding error",
        "read error", "parsing error", "incomplete", "bad huffman", "bad adaptive filter", "crc error",
        "invalid distance", "incorrect data check", "too far back", "not enough image data", "extra compressed data",
    };
    const std::string text_lower = lower(text);
    for (const char* word : words) {
        if (text_lower.find(word) != std::string::npos)
            return true;
    }
    return false;
}

std::string decoder_messages::damage() const
{
    for (const std::string& text : messages) {
        if (tells_of_damage(text))
            return text;
    }
    return {};
}

} // namespace ks
