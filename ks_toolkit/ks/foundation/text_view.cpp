/*
 * Splits text at one delimiter character: for_each_piece walks it once and passes each piece to
 * the callback as a non-owning view into the caller's string, and split copies those views into
 * strings.
 */
#include "ks/foundation/text_view.h"

namespace ks {

void for_each_piece(const std::string& text, char delimiter, const std::function<void(array<char>&)>& call,
                    int max_splits)
{
    if (text.empty())
        return;
    // The pieces are read-only views; array<char> is the splitter's one piece type.
    char* base = const_cast<char*>(text.data());
    const int length = static_cast<int>(text.size());
    int start = 0;
    int splits = 0;
    for (int i = 0; i < length; ++i) {
        if (text[i] != delimiter)
            continue;
        array<char> piece(base + start, i - start);
        call(piece);
        start = i + 1;
        // With max_splits 2, "a,b,c,d" gives "a", "b" and then the rest "c,d".
        if (max_splits > 0 && ++splits == max_splits)
            break;
    }
    array<char> rest(base + start, length - start);
    call(rest);
}

std::vector<std::string> split(const std::string& text, char delimiter, int max_splits)
{
    std::vector<std::string> pieces;
    // for_each_piece makes no call on empty text, so this branch is what gives split("") its
    // single empty piece.
    if (text.empty()) {
        pieces.emplace_back();
        return pieces;
    }
    for_each_piece(
        text, delimiter, [&](array<char>& piece) { pieces.emplace_back(piece.data, piece.length); }, max_splits);
    return pieces;
}

} // namespace ks
