#include "ks/edge_finder/edge_rows.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

using namespace ks::edge_finder::rows;

// Every pair of bytes, laid out as rows of an odd number of pixels, so the sixteen-byte steps
// and the plain tail both see every value.
template <int Bytes>
void expect_edge_rows_equal()
{
    const int width = 16 * 257 / Bytes + 3;
    std::vector<unsigned char> a(size_t(width) * Bytes), b(a.size()), fast(a.size()), plain(a.size());
    int mismatches = 0, in_place_mismatches = 0;
    for (int first = 0; first < 256; ++first) {
        for (size_t i = 0; i < a.size(); ++i) {
            a[i] = (unsigned char)(first + i * 7);
            b[i] = (unsigned char)(i + i / 256);
        }
        edge_row_plain<Bytes>(a.data(), b.data(), plain.data(), width);
        edge_row<Bytes>(a.data(), b.data(), fast.data(), width);
        mismatches += fast != plain;
        std::vector<unsigned char> in_place = a;
        edge_row<Bytes>(in_place.data(), b.data(), in_place.data(), width);
        in_place_mismatches += in_place != plain;
    }
    EXPECT_EQ(mismatches, 0) << Bytes << " bytes";
    EXPECT_EQ(in_place_mismatches, 0) << Bytes << " bytes";
}

TEST(edge_rows, sixteen_byte_edge_rows_match_the_plain_rows)
{
    expect_edge_rows_equal<1>();
    expect_edge_rows_equal<4>();
    // The response itself on a few differences: cleared up to 1, 13 per level, 255 from 20 on.
    const struct {
        int a, b;
        unsigned char response;
    } table[] = {{10, 10, 0}, {10, 11, 0}, {10, 12, 26}, {0, 19, 247}, {0, 20, 255}, {200, 0, 0}, {0, 255, 255}};
    for (const auto& row : table)
        EXPECT_EQ(edge_response(row.a, row.b), row.response) << row.a << " " << row.b;
}

// Every byte through every curve of black and white points (equal ones included), against the
// plain row; alpha stays.
TEST(edge_rows, sixteen_byte_tone_rows_match_the_plain_rows)
{
    std::vector<unsigned char> in(256 * 4 + 12);
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = (unsigned char)(i * 5 + i / 4);
    const int width4 = int(in.size()) / 4, width1 = int(in.size());
    std::vector<unsigned char> fast(in.size()), plain(in.size());
    int mismatches = 0;
    for (int black = 0; black < 256; ++black) {
        for (int white = black; white < 256; ++white) {
            const float scale = white == black ? std::numeric_limits<float>::infinity() : 255.0f / float(white - black);
            tone_row_plain<4>(in.data(), plain.data(), width4, black, scale);
            tone_row<4>(in.data(), fast.data(), width4, black, scale);
            mismatches += fast != plain;
            tone_row_plain<1>(in.data(), plain.data(), width1, black, scale);
            tone_row<1>(in.data(), fast.data(), width1, black, scale);
            mismatches += fast != plain;
        }
    }
    EXPECT_EQ(mismatches, 0);
    tone_row_plain<4>(in.data(), plain.data(), width4, 10, 255.0f / 100.0f);
    for (int x = 0; x < width4; ++x)
        EXPECT_EQ(plain[size_t(x) * 4 + 3], in[size_t(x) * 4 + 3]) << "alpha of pixel " << x;
    EXPECT_EQ(tone(10, 10, 2.0f), 0);
    EXPECT_EQ(tone(50, 10, 2.0f), 80);
    EXPECT_EQ(tone(200, 10, 2.0f), 255);
}

} // namespace
