/*
 * Tests splitting text at a one-character delimiter, both through for_each_piece, which hands each
 * piece to a callback as a non-owning ks::array view, and through split, which returns copies.
 * max_splits caps the number of splits, leaving the rest whole, and a negative value means no cap.
 */
#include "ks/foundation/text_view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(text_split, pieces_between_delimiters)
{
    const struct {
        const char* name;
        std::string text;
        char delimiter;
        int max_splits;
        std::vector<std::string> pieces; // from for_each_piece
        std::vector<std::string> split;  // from split
    } cases[] = {
        {"empty text", "", ';', 0, {}, {""}},
        {"no delimiter", "abc", ';', 0, {"abc"}, {"abc"}},
        {"trailing delimiter gives an empty rest", "a;b;", ';', 0, {"a", "b", ""}, {"a", "b", ""}},
        {"only delimiters", ";;", ';', 0, {"", "", ""}, {"", "", ""}},
        {"one split keeps the rest whole", "a:b:c", ':', 1, {"a", "b:c"}, {"a", "b:c"}},
        {"two splits", "a:b:c:d", ':', 2, {"a", "b", "c:d"}, {"a", "b", "c:d"}},
        {"limit beyond the delimiters", "a:b", ':', 5, {"a", "b"}, {"a", "b"}},
        {"negative limit is no limit", "a:b:c", ':', -1, {"a", "b", "c"}, {"a", "b", "c"}},
    };
    // The two differ only on empty text: the callback sees no piece while split returns one empty
    // string.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> pieces;
        ks::for_each_piece(
            c.text, c.delimiter,
            [&](ks::array<char>& piece) {
                // A piece is a view into the text, not a copy.
                EXPECT_FALSE(piece.owner);
                // These bounds show the piece points into c.text itself.
                EXPECT_GE(piece.data, c.text.data());
                EXPECT_LE(piece.data + piece.length, c.text.data() + c.text.size());
                pieces.emplace_back(piece.data, piece.length);
            },
            c.max_splits);
        EXPECT_EQ(pieces, c.pieces);
        EXPECT_EQ(ks::split(c.text, c.delimiter, c.max_splits), c.split);
    }
}

TEST(text_split, owning_array_starts_zeroed)
{
    ks::array<char> owned(5);
    EXPECT_TRUE(owned.owner);
    ASSERT_EQ(owned.length, 5);
    // A length-only array owns its buffer and starts with every byte zero.
    EXPECT_EQ(std::string(owned.begin(), owned.end()), std::string(5, '\0'));
}
