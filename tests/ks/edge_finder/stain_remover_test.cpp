/*
 * Checks the edge-finder stain remover on small text pictures and on random masks, for four image
 * types. Text pictures go in through picture and come back through text_of, so a table of before
 * and after rows can be compared directly. remove_stains is checked against model_change, which
 * labels whole four-connected components by breadth-first search and then builds the expected
 * change mask value by value. Each check runs the threaded and the sequential path on the same
 * input and expects the same result.
 */
#include "edge_test_support.h"

#include "ks/edge_finder/stain_remover.h"

#include <gtest/gtest.h>

#include <deque>
#include <random>
#include <string>
#include <vector>

// The stain remover: small groups of edge pixels are cleared, everything else stays; the
// change mask against a plain flood-fill model, in parallel and in sequence.
namespace {

using namespace edge_test;
using ks::edge_finder::mask_image;

// Draws a picture given as text rows ('#' an edge pixel, '.' black) into an image of the type.
template <class Impl>
ks::image_unified<Impl> picture(const std::vector<std::string>& rows, unsigned char alpha = 200)
{
    // alpha fills the fourth byte of four-byte types, so later checks can tell whether the remover
    // touched it. rows[0] sets the width, so every row must have the same length.
    auto image = black_image<Impl>(int(rows[0].size()), int(rows.size()), alpha);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (rows[size_t(y)][size_t(x)] == '#')
                set_grey(image, x, y, 180);
    return image;
}

template <class Impl>
std::vector<std::string> text_of(const ks::image_unified<Impl>& image)
{
    std::vector<std::string> rows;
    for (int y = 0; y < image.height(); ++y) {
        std::string row;
        for (int x = 0; x < image.width(); ++x) {
            const unsigned char* p = at(image, x, y);
            // For one-byte types min(1, 0) and min(2, 0) are 0, so p[0] is read three times. For
            // four-byte types only the three colour bytes count, so a pixel whose only non-zero
            // byte is alpha reads as '.'.
            row += (p[0] | p[std::min(1, bytes_of<Impl> - 1)] | p[std::min(2, bytes_of<Impl> - 1)]) ? '#' : '.';
        }
        rows.push_back(row);
    }
    return rows;
}

// radius is passed as the size limit, and a group of fewer than radius edge pixels is cleared. The
// table shows this: one pixel goes at radius 2 but stays at 1, and four pixels stay at 4 but go at
// 5.
struct stain_case {
    const char* name;
    int radius;
    std::vector<std::string> before, after;
};

// Groups are four-connected, so diagonal neighbours are separate groups of one. In
// hole_is_not_filled the ring of 8 pixels stays at radius 6 and the black pixel it encloses stays
// black.
const stain_case stain_cases[] = {
    {"single_pixel_radius_2", 2, {".....", "..#..", "....."}, {".....", ".....", "....."}},
    {"single_pixel_radius_1", 1, {".....", "..#..", "....."}, {".....", "..#..", "....."}},
    {"group_of_radius_size_stays", 4, {"......", ".###..", "..#..."}, {"......", ".###..", "..#..."}},
    {"group_one_below_radius_goes", 5, {"......", ".###..", "..#..."}, {"......", "......", "......"}},
    {"diagonal_pixels_are_separate", 2, {"#.....", ".#....", "..#..."}, {"......", "......", "......"}},
    {"diagonal_line_goes_straight_line_stays", 3, {"#..##.", ".#..#.", "..#..."}, {"...##.", "....#.", "......"}},
    {"hole_is_not_filled", 6, {"###...", "#.#...", "###..#"}, {"###...", "#.#...", "###..."}},
    {"border_groups_like_any_other", 3, {"###..#", "......", "#....#"}, {"###...", "......", "......"}},
    {"u_shape_joined_below", 7, {"#.#.#.", "#.#.#.", "###.#."}, {"#.#...", "#.#...", "###..."}},
    {"radius_0_clears_nothing", 0, {"#.#", "...", "#.#"}, {"#.#", "...", "#.#"}},
};

template <class Impl>
class stain_remover : public ::testing::Test {};
using image_types = ::testing::Types<grey, plain4, ks::image_crossbreed, ks::image_freeimage>;
TYPED_TEST_SUITE(stain_remover, image_types);

TYPED_TEST(stain_remover, clears_small_groups_only)
{
    for (const stain_case& c : stain_cases)
        for (bool threads : {true, false}) {
            // The picture is drawn afresh for each case and mode because the remover writes into
            // the image.
            auto image = picture<TypeParam>(c.before);
            ks::edge_finder::apply_stain_remover(image, c.radius, threads, false, QString());
            EXPECT_EQ(text_of(image), c.after) << c.name << (threads ? " parallel" : " sequence");
        }
}

TYPED_TEST(stain_remover, cleared_pixels_keep_alpha_and_alpha_alone_is_black)
{
    using Impl = TypeParam;
    if (bytes_of<Impl> != 4)
        GTEST_SKIP() << "no alpha";
    auto image = picture<Impl>({"#..##", "....#"}, 77);
    at(image, 1, 0)[3] = 255; // alpha only: black, so (0,0) stays a group of one
    ks::edge_finder::apply_stain_remover(image, 2, true, false, QString());
    EXPECT_EQ(text_of(image), (std::vector<std::string>{"...##", "....#"}));
    // The cleared pixel at (0,0) keeps the alpha 77 it was drawn with. The group of three at
    // (3,0), (4,0) and (4,1) keeps its grey 180.
    EXPECT_EQ(at(image, 0, 0)[3], 77);
    EXPECT_EQ(at(image, 3, 0)[0], 180);
}

// The change mask as the search defines it, computed by labelling whole components.
mask_image model_change(const mask_image& mask, QRect area, int dark_limit, int bright_limit)
{
    const int w = mask.width(), h = mask.height();
    // An empty area means the whole mask. The tests pass an area already clipped to the mask.
    if (area.width() <= 0 || area.height() <= 0)
        area = QRect(0, 0, w, h);
    auto value = [&](int x, int y) { return mask.impl.data_row(y)[x]; };
    // target holds 129 where a pixel is unvisited. It holds 127 at a barrier or in a group of
    // limit pixels or more. A smaller group gets 255 in the dark search and 0 in the bright one.
    // Dark groups are pixels below 255 and bright groups pixels above 0, so with a mask of only 0
    // and 255 each search's barriers are the other's region.
    auto search = [&](bool dark, int limit) {
        std::vector<int> target(size_t(w) * h, 129);
        auto region = [&](int x, int y) { return dark ? value(x, y) < 255 : value(x, y) > 0; };
        std::vector<int> component(size_t(w) * h, -1);
        std::vector<std::vector<int>> members;
        // Components are labelled over the whole mask, not only the area, so a group that reaches
        // out of the area is sized and labelled in full.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                if (!region(x, y) || component[size_t(y) * w + x] >= 0)
                    continue;
                const int id = int(members.size());
                members.emplace_back();
                std::deque<std::pair<int, int>> queue{{x, y}};
                component[size_t(y) * w + x] = id;
                while (!queue.empty()) {
                    auto [px, py] = queue.front();
                    queue.pop_front();
                    members.back().push_back(py * w + px);
                    const int nx[] = {px - 1, px + 1, px, px}, ny[] = {py, py, py - 1, py + 1};
                    for (int k = 0; k < 4; ++k)
                        if (nx[k] >= 0 && nx[k] < w && ny[k] >= 0 && ny[k] < h && region(nx[k], ny[k])
                            && component[size_t(ny[k]) * w + nx[k]] < 0) {
                            component[size_t(ny[k]) * w + nx[k]] = id;
                            queue.push_back({nx[k], ny[k]});
                        }
                }
            }
        // Only pixels inside the area start labelling. A group is labelled once, through its first
        // pixel met in row order, and the 129 test skips its later pixels.
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                const int id = component[size_t(y) * w + x];
                if (id < 0) {
                    target[size_t(y) * w + x] = 127;
                    continue;
                }
                if (target[size_t(y) * w + x] != 129)
                    continue;
                // A limit of 0 or below never labels a group as small, so that search then changes
                // no group.
                const int label = int64_t(members[size_t(id)].size()) < limit ? (dark ? 255 : 0) : 127;
                for (int i : members[size_t(id)]) {
                    target[size_t(i)] = label;
                    // Spans end at barrier pixels left and right of the group and decide them.
                    const int px = i % w;
                    if (px > 0 && component[size_t(i) - 1] < 0)
                        target[size_t(i) - 1] = 127;
                    if (px + 1 < w && component[size_t(i) + 1] < 0)
                        target[size_t(i) + 1] = 127;
                }
            }
        return target;
    };
    // The merge adds both labels about 127. A bright group of 3 under limit 4 gives 0 + 127 - 127
    // = 0. A pixel unvisited by both searches gives 129 + 129 - 127 = 131.
    const std::vector<int> dark = search(true, dark_limit), bright = search(false, bright_limit);
    mask_image change(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            change.impl.data_row(y)[x] = (unsigned char)std::clamp(dark[size_t(y) * w + x] + bright[size_t(y) * w + x] - 127, 0, 255);
    return change;
}

mask_image random_mask(int w, int h, int percent, unsigned seed)
{
    // A fixed seed makes every run draw the same mask; each pixel is 255 with chance percent in
    // 100, else 0.
    std::mt19937 random(seed);
    mask_image mask(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            mask.impl.data_row(y)[x] = int(random() % 100) < percent ? 255 : 0;
    return mask;
}

void expect_same(const mask_image& got, const mask_image& want, const std::string& name)
{
    // ASSERT_EQ stops at the first difference, so a wrong case reports one position instead of
    // every pixel.
    ASSERT_EQ(got.width(), want.width());
    ASSERT_EQ(got.height(), want.height());
    for (int y = 0; y < got.height(); ++y)
        for (int x = 0; x < got.width(); ++x)
            ASSERT_EQ(int(got.impl.data_row(y)[x]), int(want.impl.data_row(y)[x])) << name << " at " << x << "," << y;
}

TEST(remove_stains, parallel_and_sequence_match_the_component_model)
{
    struct row {
        const char* name;
        int w, h, percent, dark_limit, bright_limit;
        QRect area;
    };
    // A rectangle from (0,0) to (-1,-1) has width and height 0, which the model and remove_stains
    // both take as the whole mask.
    const QRect whole(QPoint(0, 0), QPoint(-1, -1));
    const row rows[] = {
        {"sparse_whole", 83, 61, 20, 0, 4, whole},
        {"dense_whole", 83, 61, 55, 0, 9, whole},
        {"both_limits", 64, 64, 45, 6, 6, whole},
        {"bright_limit_0", 64, 40, 45, 6, 0, whole},
        {"both_limits_0", 50, 30, 45, 0, 0, whole},
        {"wide_rows_vector_blocks", 200, 9, 8, 0, 3, whole},
        {"partial_rectangle", 70, 50, 40, 3, 7, QRect(QPoint(20, 11), QPoint(44, 30))},
        {"single_column_rectangle", 40, 40, 50, 0, 5, QRect(QPoint(17, 0), QPoint(17, 39))},
        {"rectangle_past_the_mask", 30, 20, 50, 0, 5, QRect(QPoint(10, 10), QPoint(60, 60))},
    };
    // The seed rises per row, so each row gets its own mask.
    unsigned seed = 1;
    for (const row& r : rows) {
        const mask_image mask = random_mask(r.w, r.h, r.percent, seed++);
        // The model gets the area clipped to the mask while remove_stains gets the raw rectangle,
        // so rectangle_past_the_mask checks that remove_stains clips by itself.
        const mask_image want = model_change(mask, r.area.intersected(QRect(0, 0, r.w, r.h)), r.dark_limit, r.bright_limit);
        expect_same(ks::edge_finder::remove_stains(mask, r.area, r.dark_limit, r.bright_limit, true, false), want,
            std::string(r.name) + " parallel");
        expect_same(ks::edge_finder::remove_stains(mask, r.area, r.dark_limit, r.bright_limit, false, false), want,
            std::string(r.name) + " sequence");
    }
}

// Pictures wider than the sixteen-pixel steps of the mask and of the clearing, with edge pixels
// of every brightness, against the model's change mask.
TYPED_TEST(stain_remover, wide_pictures_match_the_component_model)
{
    using Impl = TypeParam;
    const int w = 67, h = 23;
    std::mt19937 random(9);
    auto image = black_image<Impl>(w, h, 90);
    mask_image mask(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool edge = random() % 100 < 40;
            if (edge)
                at(image, x, y)[random() % std::min(3, bytes_of<Impl>)] = (unsigned char)(1 + random() % 255);
            mask.impl.data_row(y)[x] = edge ? 255 : 0;
        }
    // A dark limit of 0 leaves dark groups alone, so only bright groups under 4 pixels change,
    // matching radius 4 below.
    const mask_image change = model_change(mask, QRect(0, 0, w, h), 0, 4);
    std::vector<std::string> want = text_of(image);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (change.impl.data_row(y)[x] == ks::edge_finder::stain_clear)
                want[size_t(y)][size_t(x)] = '.';
    for (bool threads : {true, false}) {
        // Each mode cleans its own copy, so the second mode still starts from the uncleaned image.
        // The image_crossbreed copy is detached before it is cleaned.
        auto cleaned = image;
        if constexpr (std::is_same<Impl, ks::image_crossbreed>::value)
            cleaned.impl.detach_pixels();
        ks::edge_finder::apply_stain_remover(cleaned, 4, threads, false, QString());
        EXPECT_EQ(text_of(cleaned), want) << (threads ? "parallel" : "sequence");
        // Alpha was drawn as 90 everywhere and must stay 90 in every pixel.
        if constexpr (bytes_of<Impl> == 4) {
            int alpha_changed = 0;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    alpha_changed += at(cleaned, x, y)[3] != 90;
            EXPECT_EQ(alpha_changed, 0);
        }
    }
}

TEST(remove_stains, partial_rectangle_follows_groups_out_and_leaves_the_rest)
{
    // Rectangle: column 2 only. The left group reaches into it and the bright search labels it
    // whole (0), but outside the rectangle the dark search left 129 there, so the merge gives 2;
    // the right group lies outside and stays unvisited (129 + 129 - 127).
    const std::vector<std::string> rows = {"###..##", "..#..#."};
    mask_image mask(7, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 7; ++x)
            mask.impl.data_row(y)[x] = rows[size_t(y)][size_t(x)] == '#' ? 255 : 0;
    const mask_image change = ks::edge_finder::remove_stains(mask, QRect(QPoint(2, 0), QPoint(2, 1)), 0, 5, true, false);
    // (3,0), (1,1) and (3,1) get 127 from the bright search as barriers beside the group in column
    // 2. They get 129 from the dark search, so the merge gives 129.
    const int expected[2][7] = {{2, 2, 0, 129, 131, 131, 131}, {131, 129, 0, 129, 131, 131, 131}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 7; ++x)
            EXPECT_EQ(int(change.impl.data_row(y)[x]), expected[y][x]) << x << "," << y;
}

TEST(remove_stains, a_large_group_grows_the_seed_list)
{
    // A comb: every tooth gives the fill new seeds, more than any small fixed list would hold.
    const int w = 1001, h = 301;
    mask_image mask(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            mask.impl.data_row(y)[x] = (y == 0 || x % 2 == 0) ? 255 : 0;
    // The comb is row 0 of 1001 pixels plus 501 even columns of 300 pixels each. That makes 1001 +
    // 501 * 300 = 151301 pixels in one group.
    const int pixels = w + 501 * (h - 1);
    // At a limit equal to the size the group stays at 127. One more and it is cleared to 0. The
    // odd column at x = 1 is a dark group, and with dark limit 0 it stays at 127.
    for (int limit : {pixels, pixels + 1}) {
        const mask_image change = ks::edge_finder::remove_stains(mask, QRect(), 0, limit, true, false);
        EXPECT_EQ(int(change.impl.data_row(h - 1)[0]), limit > pixels ? 0 : 127) << limit;
        EXPECT_EQ(int(change.impl.data_row(h - 1)[1]), 127) << limit;
    }
}

TEST(remove_stains, empty_mask)
{
    // A 0 by 0 mask with the empty default rectangle must still return, giving an empty change
    // mask.
    const mask_image change = ks::edge_finder::remove_stains(mask_image(0, 0), QRect(), 0, 5, true, false);
    EXPECT_TRUE(change.empty());
}

} // namespace
