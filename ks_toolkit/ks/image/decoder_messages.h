#pragma once
#include <string>
#include <vector>

namespace ks {

// Collects, for the thread that creates it and while it lives, what the decoders say during one
// load: FreeImage's messages, libtiff's errors (which FreeImage keeps to itself) and LibRaw's
// data errors. Decoders run on the loading thread, so loads on other threads never mix in.
// Collectors nest; the innermost one receives.
class decoder_messages {
public:
    decoder_messages();
    ~decoder_messages();
    decoder_messages(const decoder_messages&) = delete;
    decoder_messages& operator=(const decoder_messages&) = delete;

    // Hands a decoder's message to the thread's collector, if there is one.
    static void record(const std::string& text);

    const std::vector<std::string>& all() const { return messages; }
    // The first message that reports missing or corrupt data; empty when none does.
    std::string damage() const;
    // The last message, for a decoder that gave up without a word about damage.
    std::string last() const { return messages.empty() ? std::string() : messages.back(); }

private:
    std::vector<std::string> messages;
    decoder_messages* outer = nullptr;
};

// True when a decoder's message says its data is cut short or corrupt.
bool tells_of_damage(const std::string& text);

} // namespace ks
