/*
 * Tests the two side checks of the edge finder, cluster_test and interval_test, with thresholds
 * set in align_options. cluster_test counts runs of lit pixels along a side and changes the
 * touching flag only when there are at most max_clusters runs: it sets the flag when they cover at
 * least min_cluster_fraction of the side and clears it otherwise. interval_test adds the side's
 * grey levels into a histogram and clears the flag when some window of interval_window levels
 * holds at least min_interval_fraction of the side. Every case installs message_capture and checks
 * the log lines against the verdict.
 */
#include "edge_test_support.h"

#include "ks/edge_finder/side_tests.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

// The two border tests with the automatic alignment's thresholds, and their log lines.
namespace {

using namespace edge_test;
using ks::pixel_argb;

ks::edge_finder_options align_options()
{
    // Value-initialised options with only the four thresholds the side tests read set.
    ks::edge_finder_options o{};
    o.max_clusters = 2;
    o.min_cluster_fraction = 0.2f;
    o.interval_window = 8;
    o.min_interval_fraction = 0.92f;
    return o;
}

// A side of `length` black pixels with the runs [first, first + count) lit.
std::vector<pixel_argb> side_with_runs(int length, std::vector<std::pair<int, int>> runs)
{
    // Opaque black pixels; any run listed is overwritten with a barely lit pixel.
    std::vector<pixel_argb> side(size_t(length), pixel_argb(0xFF000000u));
    for (auto [first, count] : runs)
        for (int i = first; i < first + count; ++i)
            side[size_t(i)] = pixel_argb(0xFF000100u); // green 1 is enough
    return side;
}

TEST(cluster_test, verdict_from_the_runs)
{
    struct row {
        const char* name;
        std::vector<std::pair<int, int>> runs;
        bool before, after;
        int log_lines;
    };
    // 20 lit pixels of 100 are 20 %, exactly the 0.2 minimum, so they pass and 19 fail; two runs
    // of 10 add up to 20; three runs exceed max_clusters 2, so the flag keeps its value and only
    // the count line is logged.
    const row rows[] = {
        {"run_of_20_is_enough", {{40, 20}}, false, true, 3},
        {"run_of_19_is_not", {{40, 19}}, true, false, 2},
        {"two_runs_add_up", {{0, 10}, {50, 10}}, false, true, 3},
        {"run_to_the_last_pixel_counts", {{80, 20}}, false, true, 3},
        {"three_runs_give_no_verdict", {{0, 30}, {40, 30}, {80, 5}}, true, true, 1},
        {"three_runs_keep_false_too", {{0, 30}, {40, 30}, {80, 5}}, false, false, 1},
        {"black_side_clears", {}, true, false, 2},
    };
    for (const row& r : rows) {
        bool touching = r.before;
        message_capture messages;
        // The length passed equals the side's 100 pixels.
        ks::edge_finder::cluster_test(align_options(), side_with_runs(100, r.runs), touching, 100, "left");
        EXPECT_EQ(touching, r.after) << r.name;
        EXPECT_EQ(messages.lines().size(), r.log_lines) << r.name << ": " << messages.lines().join("|").toStdString();
    }
}

TEST(cluster_test, log_lines)
{
    bool touching = false;
    message_capture messages;
    ks::edge_finder::cluster_test(align_options(), side_with_runs(100, {{40, 20}}), touching, 100, "top");
    EXPECT_EQ(messages.lines(), (QStringList{"top: Found 1 clusters in 100 pixels.", "top: Clusters are large enough (20/20 pixels).",
        "top: touching 0 -> 1 (clusters are 20.000000% of side, must be at least 20.000000%)"}));

    touching = true;
    message_capture black;
    ks::edge_finder::cluster_test(align_options(), side_with_runs(100, {}), touching, 100, "bottom");
    EXPECT_EQ(black.lines(), (QStringList{"bottom: Found 0 clusters in 100 pixels.",
        "bottom: touching 1 -> 0 (clusters are 0.000000% of side, must be at least 20.000000%)"}));
}

TEST(cluster_test, grey_bytes)
{
    // Grey bytes work too: 10 pixels of value 3 out of 50 are 20 %, which sets the flag.
    std::vector<unsigned char> side(50, 0);
    for (int i = 10; i < 20; ++i)
        side[size_t(i)] = 3;
    bool touching = false;
    message_capture messages;
    ks::edge_finder::cluster_test(align_options(), side, touching, 50, "right");
    EXPECT_TRUE(touching);
}

std::vector<pixel_argb> grey_side(const std::vector<std::pair<int, int>>& counts_per_level)
{
    std::vector<pixel_argb> side;
    // Pixels with equal blue, green and red at each level, count times each.
    for (auto [level, count] : counts_per_level)
        for (int i = 0; i < count; ++i)
            side.push_back(pixel_argb::from_argb(255, uint8_t(level), uint8_t(level), uint8_t(level)));
    return side;
}

TEST(interval_test, narrow_grey_band_clears_the_flag)
{
    struct row {
        const char* name;
        int window;
        std::vector<std::pair<int, int>> levels;
        bool after;
        const char* first_line;
    };
    // Windows start at multiples of the window size, so levels 16..23 form window 2 and 23 and 24
    // fall into windows 2 and 3. Of equal windows the smaller index wins (5 for level 40 before 12
    // for 100), and 200 is in window 25. With a window of 3, the 85 windows cover only levels
    // 0..254, so 255 is left out; a window of 0 or below finds nothing and logs offset -1.
    const row rows[] = {
        {"levels_16_to_23", 8, {{16, 125}, {17, 125}, {18, 125}, {19, 125}, {20, 125}, {21, 125}, {22, 125}, {23, 125}}, false,
            "left: Found max interval of size 8 at offset 2 (1000, 100.000000% of side)"},
        {"split_over_two_windows", 8, {{23, 500}, {24, 500}}, true,
            "left: Found max interval of size 8 at offset 2 (500, 50.000000% of side)"},
        {"equal_windows_smaller_index_wins", 8, {{100, 500}, {40, 500}}, true,
            "left: Found max interval of size 8 at offset 5 (500, 50.000000% of side)"},
        {"ninety_two_percent_is_enough", 8, {{200, 920}, {0, 80}}, false,
            "left: Found max interval of size 8 at offset 25 (920, 92.000000% of side)"},
        {"ninety_one_is_not", 8, {{200, 910}, {0, 90}}, true,
            "left: Found max interval of size 8 at offset 25 (910, 91.000000% of side)"},
        {"window_3_leaves_255_out", 3, {{255, 1000}}, true,
            "left: Found max interval of size 3 at offset -1 (0, 0.000000% of side)"},
        {"window_0_is_no_window", 0, {{20, 1000}}, true,
            "left: Found max interval of size 0 at offset -1 (0, 0.000000% of side)"},
        {"negative_window_is_no_window", -8, {{20, 1000}}, true,
            "left: Found max interval of size -8 at offset -1 (0, 0.000000% of side)"},
    };
    for (const row& r : rows) {
        ks::edge_finder_options options = align_options();
        options.interval_window = r.window;
        std::array<uint64_t, 256> histogram;
        // Every bin starts at 77, yet the logged counts are the side's alone, such as 1000 for
        // levels 16..23.
        histogram.fill(77);
        bool touching = true;
        message_capture messages;
        ks::edge_finder::interval_test(options, histogram, grey_side(r.levels), touching, 1000, "left");
        EXPECT_EQ(touching, r.after) << r.name;
        ASSERT_FALSE(messages.lines().isEmpty()) << r.name;
        EXPECT_EQ(messages.lines().front().toStdString(), r.first_line) << r.name;
        // One line when the flag is kept, a second line when it is cleared.
        EXPECT_EQ(messages.lines().size(), r.after ? 1 : 2) << r.name;
    }
}

TEST(interval_test, grey_level_and_short_side)
{
    // 255 + 255 + 254 = 764, / 3.0 truncated: 254, in window 31 of 8 levels.
    std::vector<pixel_argb> side(10, pixel_argb::from_argb(255, 255, 255, 254));
    std::array<uint64_t, 256> histogram{};
    bool touching = true;
    message_capture messages;
    ks::edge_finder::interval_test(align_options(), histogram, side, touching, 10, "top");
    // The side's 10 pixels are added to the histogram at level 254.
    EXPECT_EQ(histogram[254], 10u);
    EXPECT_FALSE(touching);
    EXPECT_EQ(messages.lines().back(), "top: touching 1 -> 0 (biggest window is 100.000000% of side, must be at least 92.000000%)");

    // A length of 11 reads past the 10-pixel side and throws std::out_of_range.
    EXPECT_THROW(ks::edge_finder::interval_test(align_options(), histogram, side, touching, 11, "top"), std::out_of_range);
}

} // namespace
