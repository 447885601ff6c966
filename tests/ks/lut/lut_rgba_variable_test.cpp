#include "ks/lut/lut_rgba_variable.h"

#include "ks/foundation/exception.h"

#include <gtest/gtest.h>

using entry = ks::lut_rgba_variable::entry;

namespace {

// A table whose three outputs differ per axis and are not symmetric, so a swapped axis or a
// swapped component shows: blue out = 0.2 + 0.5 r^2, green out = g * 0.7 + b * 0.1,
// red out = 1 - b.
ks::lut_rgba_variable asymmetric(unsigned n)
{
    ks::lut_rgba_variable t(n, false);
    for (unsigned i = 0; i < n; ++i)
        for (unsigned j = 0; j < n; ++j)
            for (unsigned k = 0; k < n; ++k) {
                float r = float(i) / (n - 1), g = float(j) / (n - 1), b = float(k) / (n - 1);
                t.values[t.index(i, j, k)] = entry {0.2f + 0.5f * r * r, g * 0.7f + b * 0.1f, 1.0f - b, 0.5f};
            }
    return t;
}

void expect_near(const entry& a, const entry& b, float tolerance, const char* what)
{
    for (int c = 0; c < 4; ++c)
        EXPECT_NEAR(a[c], b[c], tolerance) << what << " component " << c;
}

} // namespace

TEST(lut_rgba_variable, construction)
{
    ks::lut_rgba_variable id(2, true);
    ASSERT_EQ(id.values.size(), 8u);
    EXPECT_EQ(id.values[1], (entry {1, 0, 0, 1}));
    EXPECT_EQ(id.values[4], (entry {0, 0, 1, 1}));
    EXPECT_EQ(id.values[7], (entry {1, 1, 1, 1}));
    ks::lut_rgba_variable blank(5, false);
    ASSERT_EQ(blank.values.size(), 125u);
    for (const entry& e : blank.values)
        EXPECT_EQ(e, (entry {0, 0, 0, 0}));
    EXPECT_EQ(blank.values_full.count, 0u);
    EXPECT_TRUE(blank.title.empty());

    for (unsigned bad : {0u, 1u}) {
        try {
            ks::lut_rgba_variable t(bad, true);
            FAIL() << bad;
        } catch (const ks::exception& e) {
            EXPECT_STREQ(e.what(), "Edge length must be at least 2");
        }
    }
    // Tables that could never be held throw instead of wrapping their entry count.
    EXPECT_THROW(ks::lut_rgba_variable(2000000, false), ks::exception);
    EXPECT_THROW(ks::lut_rgba_variable(4000000000u, false), ks::exception);
}

TEST(lut_rgba_variable, samplers_on_identity_tables)
{
    ks::lut_rgba_variable id32(32, true);
    expect_near(id32.sample_17(16, 16, 16), entry {1, 1, 1, 1}, 0, "17 top");
    expect_near(id32.sample_17(8, 0, 0), entry {0, 0, 0.5f, 1}, 1e-6f, "17 red half");
    for (unsigned n : {2u, 5u, 17u, 32u}) {
        ks::lut_rgba_variable id(n, true);
        expect_near(id.sample_8bit(255, 255, 255), entry {1, 1, 1, 1}, 0, "8bit top");
        expect_near(id.sample_unit(1, 1, 1), entry {1, 1, 1, 1}, 0, "unit top");
        expect_near(id.sample_8bit(51, 102, 204), entry {0.8f, 0.4f, 0.2f, 1}, 1e-5f, "8bit inner");
        expect_near(id.sample_unit(0.25f, 0.5f, 0.75f), entry {0.75f, 0.5f, 0.25f, 1}, 1e-6f, "unit inner");
    }
}

TEST(lut_rgba_variable, samplers_reach_the_last_lattice_point)
{
    // On a table that is not an identity, the top of each axis must give the last lattice
    // point itself, not the one before it.
    for (unsigned n : {3u, 9u, 32u, 33u}) {
        ks::lut_rgba_variable t = asymmetric(n);
        const entry& last = t.values[t.index(n - 1, n - 1, n - 1)];
        const entry& red_top = t.values[t.index(n - 1, 0, 0)];
        expect_near(t.sample_17(16, 16, 16), last, 1e-6f, "17");
        expect_near(t.sample_8bit(255, 255, 255), last, 1e-6f, "8bit");
        expect_near(t.sample_unit(1, 1, 1), last, 1e-6f, "unit");
        expect_near(t.sample_8bit(255, 0, 0), red_top, 1e-6f, "8bit red axis");
        expect_near(t.sample_unit(0, 0, 0), t.values[0], 0, "unit origin");
    }
}

TEST(lut_rgba_variable, direct_paths_and_axis_order)
{
    ks::lut_rgba_variable t17 = asymmetric(17);
    EXPECT_EQ(t17.sample_17(3, 7, 11), t17.values[t17.index(3, 7, 11)]);
    ks::lut_rgba_variable t256(256, false);
    t256.values[t256.index(10, 20, 30)] = entry {0.1f, 0.2f, 0.3f, 0.4f};
    EXPECT_EQ(t256.sample_8bit(10, 20, 30), (entry {0.1f, 0.2f, 0.3f, 0.4f}));

    // Between lattice points the result is the trilinear blend: on the asymmetric table
    // green out is linear in g and b, so it is exact halfway between points.
    ks::lut_rgba_variable t = asymmetric(5);
    entry mid = t.sample_unit(0.125f, 0.375f, 0.625f);
    EXPECT_NEAR(mid[1], 0.375f * 0.7f + 0.625f * 0.1f, 1e-6f);
    EXPECT_NEAR(mid[2], 1.0f - 0.625f, 1e-6f);
    EXPECT_NEAR(mid[0], 0.2f + 0.5f * (0.5f * 0.0f + 0.5f * 0.0625f), 1e-6f); // r^2 blended between 0 and 0.25
}

TEST(lut_rgba_variable, copies_and_moves_keep_the_packed_block)
{
    ks::lut_rgba_variable t(2, true);
    t.title = "x";
    t.allocate_values_full(4);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(t.values_full.data) % 16, 0u);
    t.values_full.data[3] = 0xFF112233;
    ks::lut_rgba_variable copy(t);
    EXPECT_NE(copy.values_full.data, t.values_full.data);
    EXPECT_EQ(copy.values_full.data[3], 0xFF112233u);
    ks::lut_rgba_variable moved(std::move(copy));
    EXPECT_EQ(moved.values_full.data[3], 0xFF112233u);
    EXPECT_EQ(copy.values_full.block, nullptr);
    EXPECT_EQ(moved.title, "x");
}
