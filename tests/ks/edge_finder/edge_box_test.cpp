/*
 * Typed tests run the same checks on four image types: the bounding box that ks::calc_edges finds
 * around non-zero pixels, its warning when there are none, and the debug drawing operations
 * draw_rect_outline and paint_non_black_pixels. Images come from black_image and are reached byte
 * by byte through at(). message_capture collects logged lines. The helper drawn turns an outlined
 * image into rows of characters, so expected results read as small pictures.
 */
#include "edge_test_support.h"

#include "ks/edge_finder/edge_box.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The edge box and the two drawing operations of the debug image, on every image type.
namespace {

using namespace edge_test;

template <class Impl>
class edge_box : public ::testing::Test {};
using image_types = ::testing::Types<grey, plain4, ks::image_crossbreed, ks::image_freeimage>;
TYPED_TEST_SUITE(edge_box, image_types);

TYPED_TEST(edge_box, bounding_box_of_the_edge_pixels)
{
    using Impl = TypeParam;
    struct row {
        const char* name;
        std::vector<QPoint> pixels;
        QRect expected;
    };
    const int w = 23, h = 37; // more rows than bands, with a remainder
    const row rows[] = {
        {"one_pixel", {{7, 19}}, QRect(QPoint(7, 19), QPoint(7, 19))},
        {"two_bands_apart", {{20, 2}, {3, 33}}, QRect(QPoint(3, 2), QPoint(20, 33))},
        {"corners", {{0, 0}, {w - 1, h - 1}}, QRect(QPoint(0, 0), QPoint(w - 1, h - 1))},
        {"first_row_and_last_column", {{5, 0}, {w - 1, 4}}, QRect(QPoint(5, 0), QPoint(w - 1, 4))},
    };
    for (const row& r : rows) {
        auto image = black_image<Impl>(w, h, 255);
        // Setting the first byte to 1 shows that the smallest non-zero value already counts as an
        // edge.
        for (const QPoint& p : r.pixels)
            at(image, p.x(), p.y())[0] = 1;
        message_capture messages;
        // Both values of the flag must give the same inclusive box.
        EXPECT_EQ(ks::calc_edges(image, true), r.expected) << r.name;
        EXPECT_EQ(ks::calc_edges(image, false), r.expected) << r.name;
        // When edges are found, nothing is logged.
        EXPECT_TRUE(messages.lines().isEmpty()) << r.name;
    }
}

TYPED_TEST(edge_box, no_edges_warns_and_gives_the_whole_image)
{
    using Impl = TypeParam;
    auto image = black_image<Impl>(31, 17, 255); // alpha is no edge
    message_capture messages;
    EXPECT_EQ(ks::calc_edges(image, true), QRect(0, 0, 31, 17));
    EXPECT_EQ(messages.lines(), QStringList{"No edges found... 31 17 0 0"});
}

// Pixels as text: '.' background, 'k' keep colour, 'o' outline colour.
template <class Impl>
std::vector<std::string> drawn(const QRect& rect, const std::vector<QPoint>& keep_pixels, int w = 6, int h = 5)
{
    using pixel = typename Impl::pixel_type;
    pixel background, outline, keep;
    // Every byte of each pixel is filled with its own value (3, 200 or 127), so the three colours
    // stay distinct for any pixel size.
    std::memset((void*)&background, 3, sizeof(pixel));
    std::memset((void*)&outline, 200, sizeof(pixel));
    std::memset((void*)&keep, 127, sizeof(pixel));
    auto image = black_image<Impl>(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            std::memcpy(at(image, x, y), &background, sizeof(pixel));
    for (const QPoint& p : keep_pixels)
        std::memcpy(at(image, p.x(), p.y()), &keep, sizeof(pixel));
    ks::edge_finder::draw_rect_outline(image, rect, outline, keep);
    std::vector<std::string> rows;
    for (int y = 0; y < h; ++y) {
        std::string row;
        // Keep is tested first, so a kept pixel on the outline's path still reads 'k'.
        for (int x = 0; x < w; ++x)
            row += std::memcmp(at(image, x, y), &keep, sizeof(pixel)) == 0 ? 'k'
                : std::memcmp(at(image, x, y), &outline, sizeof(pixel)) == 0 ? 'o' : '.';
        rows.push_back(row);
    }
    return rows;
}

TYPED_TEST(edge_box, outline_is_clipped_and_spares_the_keep_colour)
{
    using Impl = TypeParam;
    using text = std::vector<std::string>;
    // (2, 1) lies on the top edge and stays 'k'. (3, 2) is inside the box and is untouched either
    // way.
    EXPECT_EQ(drawn<Impl>(QRect(QPoint(1, 1), QPoint(4, 3)), {{2, 1}, {3, 2}}),
        (text{"......", ".okoo.", ".o.ko.", ".oooo.", "......"}));
    EXPECT_EQ(drawn<Impl>(QRect(QPoint(1, 2), QPoint(4, 2)), {}), (text{"......", "......", ".oooo.", "......", "......"}))
        << "one row";
    // The box spans x -3 to 3 and y 2 to 9. Clipped to the 6 x 5 image, it becomes columns 0 to 3
    // and rows 2 to 4, with its cut sides drawn on the border.
    EXPECT_EQ(drawn<Impl>(QRect(QPoint(-3, 2), QPoint(3, 9)), {}), (text{"......", "......", "oooo..", "o..o..", "oooo.."}))
        << "clipped sides run along the image border";
    EXPECT_EQ(drawn<Impl>(QRect(QPoint(7, 0), QPoint(9, 4)), {}), (text{"......", "......", "......", "......", "......"}))
        << "outside";
}

TYPED_TEST(edge_box, paint_non_black_pixels_paints_every_byte)
{
    using Impl = TypeParam;
    using pixel = typename Impl::pixel_type;
    pixel yellow;
    std::memset((void*)&yellow, 0, sizeof(pixel));
    // Only the first two bytes, or the single byte of a one-byte pixel, are 255. The rest are
    // zero.
    std::memset((void*)&yellow, 255, std::min<size_t>(2, sizeof(pixel))); // blue and green, or the grey byte
    auto image = black_image<Impl>(3, 2, 9);
    at(image, 1, 0)[0] = 4;
    // A non-zero byte other than the first also makes a pixel non-black; grey images have only
    // byte 0.
    at(image, 2, 1)[std::min(2, bytes_of<Impl> - 1)] = 250;
    ks::edge_finder::paint_non_black_pixels(image, yellow);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            // Painted pixels must match yellow in every byte. The others must keep a zero first
            // byte.
            const bool edge = (x == 1 && y == 0) || (x == 2 && y == 1);
            if (edge)
                EXPECT_EQ(std::memcmp(at(image, x, y), &yellow, sizeof(pixel)), 0) << x << "," << y;
            else
                EXPECT_EQ(at(image, x, y)[0], 0) << x << "," << y;
        }
}

} // namespace
