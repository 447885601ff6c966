#include "synthetic_scan.h"

#include "ks/edge_finder/find_edges.h"
#include "ks/foundation/global_storage.h"

#include <QtGlobal>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

// Auto-align end to end: synthetic film scans rendered at known tilts go through the edge
// finder with the window's options, and the angle it returns must undo the tilt.
namespace {

using namespace synthetic_scan;
using fi_image = ks::image_unified<ks::image_freeimage>;

// Under AddressSanitizer every pixel costs several times as much, so that build checks every
// fifth tilt of the small scans, two large scans and the large picture of fine noise only; the
// thresholds stay the same.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool sanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool sanitized = true;
#else
constexpr bool sanitized = false;
#endif
#else
constexpr bool sanitized = false;
#endif

// The layouts take turns over the tilts; HALVARO_AUTO_ALIGN_EVERY_LAYOUT=1 in the environment
// runs every layout at every tilt (four times the time).
bool every_layout()
{
    return qEnvironmentVariableIntValue("HALVARO_AUTO_ALIGN_EVERY_LAYOUT") == 1;
}

constexpr double largest_error = 0.15; // degrees, at every tilt
constexpr double largest_mean_error = 0.05;

float auto_align_angle(const fi_image& image)
{
    ks::edge_finder_options options = ks::edge_finder::auto_align_options();
    options.print_timings = false;
    float angle = 99.0f;
    ks::edge_finder::find_edges(image, options, &angle);
    return angle;
}

const layout layouts[] = {layout::DarkBorder, layout::Holder, layout::OrangeBase, layout::Sprockets};

struct error_summary {
    double worst = 0, sum = 0;
    int count = 0;
    void add(double error)
    {
        worst = std::max(worst, std::abs(error));
        sum += std::abs(error);
        ++count;
    }
    double mean() const { return count ? sum / count : 0; }
};

struct error_table {
    error_summary per_layout[4], all;
    std::string text = "tilt    dark border  holder   orange base  sprockets   (error of the found angle, degrees)\n";

    // Runs auto-align on the layouts' scans at the tilt and records the errors in a line.
    void measure(double tilt, int w, int h, const std::vector<int>& which, uint64_t seed)
    {
        char line[128];
        int used = std::snprintf(line, sizeof line, "%+5.1f", tilt);
        for (int l = 0; l < 4; ++l) {
            if (std::find(which.begin(), which.end(), l) == which.end()) {
                used += std::snprintf(line + used, sizeof line - size_t(used), "  %9s", "");
                continue;
            }
            const float angle = auto_align_angle(scan(layouts[l], w, h, tilt, seed + uint64_t(l)));
            const double error = double(angle) - tilt;
            per_layout[l].add(error);
            all.add(error);
            EXPECT_LE(std::abs(error), largest_error) << name_of(layouts[l]) << " at " << tilt << ": " << angle;
            used += std::snprintf(line + used, sizeof line - size_t(used), "  %+9.4f", error);
        }
        text += line;
        text += "\n";
    }

    void print(const char* size)
    {
        for (int l = 0; l < 4; ++l) {
            char line[128];
            std::snprintf(line, sizeof line, "%-12s worst %.4f mean %.4f over %d scans\n", name_of(layouts[l]),
                per_layout[l].worst, per_layout[l].mean(), per_layout[l].count);
            text += line;
        }
        std::printf("%sall          worst %.4f mean %.4f over %d scans of %s\n", text.c_str(), all.worst, all.mean(), all.count, size);
    }
};

// Every tilt from -5 to +5 degrees in steps of 0.1 on about 900 x 600.
TEST(auto_align, straightens_small_scans_at_every_tilt)
{
    error_table table;
    int turn = 0;
    for (int tenths = -50; tenths <= 50; tenths += sanitized ? 5 : 1, ++turn) {
        const std::vector<int> which = every_layout() ? std::vector<int>{0, 1, 2, 3} : std::vector<int>{turn % 4};
        table.measure(tenths / 10.0, 900, 600, which, uint64_t(1000 + 10 * tenths));
    }
    for (const error_summary& s : table.per_layout)
        EXPECT_LT(s.mean(), largest_mean_error);
    table.print("900 x 600");
}

// A dozen tilts on about 3000 x 2000.
TEST(auto_align, straightens_large_scans)
{
    std::vector<double> tilts = {-4.7, -3.3, -2.1, -1.2, -0.6, -0.2, 0.3, 0.8, 1.5, 2.4, 3.6, 4.9};
    if (sanitized)
        tilts = {-3.3, 0.8};
    error_table table;
    int turn = 0;
    for (double tilt : tilts) {
        const std::vector<int> which = every_layout() ? std::vector<int>{0, 1, 2, 3} : std::vector<int>{turn++ % 4};
        table.measure(tilt, 3000, 2000, which, 7);
    }
    EXPECT_LT(table.all.mean(), largest_mean_error);
    table.print("3000 x 2000");
}

// A straight scan is never turned, not even by a hundredth of a degree.
TEST(auto_align, straight_scans_stay_straight)
{
    for (layout kind : layouts)
        for (uint64_t seed : {21u, 22u})
            EXPECT_EQ(auto_align_angle(scan(kind, 900, 600, 0.0, seed)), 0.0f) << name_of(kind) << ", seed " << seed;
    if (!sanitized) {
        EXPECT_EQ(auto_align_angle(scan(layout::Sprockets, 3000, 2000, 0.0, 23)), 0.0f);
    }
}

TEST(auto_align, pictures_without_straight_edges_are_left_alone)
{
    for (edgeless kind : {edgeless::Uniform, edgeless::FineNoise, edgeless::SoftGradient, edgeless::RoundShapes})
        for (auto [w, h] : {std::pair{900, 600}, std::pair{3000, 2000}})
            if (!sanitized || w < 3000 || kind == edgeless::FineNoise) {
                EXPECT_EQ(auto_align_angle(picture(kind, w, h, 5)), 0.0f) << name_of(kind) << ", " << w << " x " << h;
            }
}

// The blurs cut the image into one band per core; the angle must not follow the cut.
TEST(auto_align, angle_does_not_depend_on_the_core_count)
{
    struct row {
        layout kind;
        int w, h;
        double tilt;
    };
    std::vector<row> rows = {{layout::DarkBorder, 900, 600, 1.3}, {layout::Holder, 900, 600, -0.7},
        {layout::OrangeBase, 900, 600, 3.1}, {layout::Sprockets, 900, 600, -2.6}};
    if (!sanitized)
        rows.push_back({layout::Sprockets, 3000, 2000, 0.4});
    for (const row& r : rows) {
        const fi_image image = scan(r.kind, r.w, r.h, r.tilt, 3);
        float angles[3];
        const int cores[3] = {1, 3, 8};
        for (int i = 0; i < 3; ++i) {
            ks::global_storage<std::string, int>::set("custom_core_count", cores[i]);
            angles[i] = auto_align_angle(image);
        }
        ks::global_storage<std::string, int>::remove("custom_core_count");
        // The blur cuts whole groups of lines, so the edge image and the angle are identical.
        EXPECT_EQ(angles[1], angles[0]) << name_of(r.kind) << " at " << r.tilt << ", 3 cores";
        EXPECT_EQ(angles[2], angles[0]) << name_of(r.kind) << " at " << r.tilt << ", 8 cores";
        std::printf("%-12s %4d x %4d at %+.1f: %.5f / %.5f / %.5f degrees with 1 / 3 / 8 cores\n", name_of(r.kind), r.w, r.h,
            r.tilt, angles[0], angles[1], angles[2]);
    }
}

} // namespace
