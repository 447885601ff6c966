/*
 * Holds a cube of edge³ float RGBA entries and samples it by trilinear interpolation at any edge
 * length, with direct reads when the caller's grid already matches the table. The constructor
 * checks the edge and may fill an identity ramp. Beside the float table, the object owns a
 * 16-byte-aligned block of 32-bit words in values_full. The copy, move and destructor paths keep
 * each such block owned by one object only, and free it through release_values_full.
 */
#include "ks/lut/lut_rgba_variable.h"

#include "ks/foundation/exception.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace ks {

lut_rgba_variable::lut_rgba_variable(unsigned edge, bool identity) : edge_length(edge)
{
    // Interpolation reads base n-2 and the point after it, so an axis needs at least 2 points.
    if (edge < 2)
        throw ks::exception("Edge length must be at least 2");
    // 128-bit, so that no edge length can wrap the count round to a small number.
    unsigned __int128 count = (unsigned __int128)edge * edge * edge;
    if (count > values.max_size())
        throw ks::exception("Edge length " + std::to_string(edge) + " gives a table too large to hold");
    try {
        // An allocation failure is rethrown as the same ks::exception the size check throws.
        values.assign(size_t(count), entry {0.0f, 0.0f, 0.0f, 0.0f});
    } catch (const std::bad_alloc&) {
        throw ks::exception("Edge length " + std::to_string(edge) + " gives a table too large to hold");
    }
    if (!identity)
        return;
    const float last = float(edge - 1);
    // Lattice index i maps to i / (edge - 1), so with edge 17 index 8 gives 0.5; min caps rounding
    // at 1.
    auto level = [last](uint32_t x) { return std::min(float(x) / last, 1.0f); };
    entry* e = values.data();
    // k, the innermost loop, goes to the first component, so that component changes fastest in
    // memory; alpha is 1 in every entry.
    for (uint32_t i = 0; i < edge; ++i)
        for (uint32_t j = 0; j < edge; ++j)
            for (uint32_t k = 0; k < edge; ++k)
                *e++ = entry {level(k), level(j), level(i), 1.0f};
}

lut_rgba_variable::~lut_rgba_variable()
{
    title.clear();
    release_values_full();
}

lut_rgba_variable::lut_rgba_variable(const lut_rgba_variable& other)
    : edge_length(other.edge_length), values(other.values), title(other.title)
{
    // A fresh block is allocated and count * 4 bytes are copied into it, so the two objects never
    // share a block.
    if (other.values_full.count) {
        allocate_values_full(other.values_full.count);
        std::memcpy(values_full.data, other.values_full.data, size_t(other.values_full.count) * 4);
    }
}

lut_rgba_variable::lut_rgba_variable(lut_rgba_variable&& other) noexcept
    : edge_length(other.edge_length), values(std::move(other.values)), values_full(other.values_full),
      title(std::move(other.title))
{
    // The moved-from object forgets the block, so only this one frees it.
    other.values_full = packed_block {};
}

lut_rgba_variable& lut_rgba_variable::operator=(const lut_rgba_variable& other)
{
    if (this != &other) {
        // The copy is made first and then moved in: if the copy throws, *this is left as it was.
        lut_rgba_variable copy(other);
        *this = std::move(copy);
    }
    return *this;
}

lut_rgba_variable& lut_rgba_variable::operator=(lut_rgba_variable&& other) noexcept
{
    if (this != &other) {
        release_values_full();
        edge_length = other.edge_length;
        values = std::move(other.values);
        values_full = other.values_full;
        other.values_full = packed_block {};
        title = std::move(other.title);
    }
    return *this;
}

void lut_rgba_variable::allocate_values_full(uint64_t count)
{
    // The new block is allocated before the old one is freed, so a failed allocation keeps the old
    // block. Adding 16 and rounding down to a multiple of 16 gives an address 1 to 16 bytes past
    // block; for example, 0x1008 becomes 0x1010. The 32 extra bytes cover that offset.
    void* block = std::malloc(size_t(count) * 4 + 32);
    if (!block)
        throw std::bad_alloc();
    release_values_full();
    values_full.block = block;
    uintptr_t aligned = (reinterpret_cast<uintptr_t>(block) + 16) & ~uintptr_t(15);
    values_full.data = reinterpret_cast<uint32_t*>(aligned);
    values_full.count = count;
}

void lut_rgba_variable::release_values_full()
{
    std::free(values_full.block);
    // Resetting leaves a null block, which a later free ignores, so release can run twice.
    values_full = packed_block {};
}

namespace {

// Where a reader's argument lies on the table's axis: the lower lattice index and the
// fraction towards the next one. The base is clamped before the fraction is taken, so the
// top of an axis gives base n-2 and fraction 1, that is the last lattice point.
struct axis_position {
    uint32_t base;
    float fraction;
};

float lerp(float v0, float v1, float f)
{
    // The endpoints are exact: f = 0 gives v0 and f = 1 gives v1.
    return float(double(v0) * (1.0 - double(f)) + double(v1 * f));
}

struct grid_axis { // sample_17 and sample_8bit: x on a grid of `steps` + 1 points
    int x;
    float steps;
    axis_position position(uint32_t n) const
    {
        // Maps x on 0..steps onto the table's n points. With n = 9 and steps 16, x = 5 gives base
        // 2 and fraction 0.5; x = 16 gives 8, clamped to base 7, with fraction 1.
        float base_f = (float(n - 1) / steps) * float(x);
        uint32_t base = uint32_t(int64_t(base_f));
        if (base > n - 2)
            base = n - 2;
        return {base, float(x) / (steps / float(n - 1)) - float(base)};
    }
};

struct unit_axis {
    float x;
    axis_position position(uint32_t n) const
    {
        // x runs over 0..1: with n = 5, x = 0.6 gives p = 2.4, base 2 and fraction 0.4.
        float p = x * float(n - 1);
        uint32_t base = uint32_t(int64_t(p));
        if (base > n - 2)
            base = n - 2;
        return {base, p - float(base)};
    }
};

} // namespace

template <class Axis>
lut_rgba_variable::entry lut_rgba_variable::sample(Axis axis_r, Axis axis_g, Axis axis_b) const
{
    const uint32_t n = edge_length;
    axis_position r = axis_r.position(n), g = axis_g.position(n), b = axis_b.position(n);
    entry corner[2][2][2];
    // Loads the eight lattice corners around the point. Then, for each of the four channels
    // including alpha, it interpolates along r, then g, then b.
    for (int dr = 0; dr < 2; ++dr)
        for (int dg = 0; dg < 2; ++dg)
            for (int db = 0; db < 2; ++db)
                corner[dr][dg][db] = values[size_t(index(r.base + dr, g.base + dg, b.base + db))];
    entry out;
    for (int c = 0; c < 4; ++c) {
        float along_r[2][2];
        for (int dg = 0; dg < 2; ++dg)
            for (int db = 0; db < 2; ++db)
                along_r[dg][db] = lerp(corner[0][dg][db][c], corner[1][dg][db][c], r.fraction);
        float along_g[2];
        for (int db = 0; db < 2; ++db)
            along_g[db] = lerp(along_r[0][db], along_r[1][db], g.fraction);
        out[c] = lerp(along_g[0], along_g[1], b.fraction);
    }
    return out;
}

lut_rgba_variable::entry lut_rgba_variable::sample_17(int r, int g, int b) const
{
    // With 17 points the 0..16 grid already matches the table, so the entry is read without
    // interpolation.
    if (edge_length == 17)
        return values[size_t(index(r, g, b))];
    return sample(grid_axis {r, 16.0f}, grid_axis {g, 16.0f}, grid_axis {b, 16.0f});
}

lut_rgba_variable::entry lut_rgba_variable::sample_8bit(int r, int g, int b) const
{
    // A 256-point table is indexed directly as r * 65536 + g * 256 + b.
    if (edge_length == 256)
        return values[size_t(r) * 65536 + size_t(g) * 256 + size_t(b)];
    return sample(grid_axis {r, 255.0f}, grid_axis {g, 255.0f}, grid_axis {b, 255.0f});
}

lut_rgba_variable::entry lut_rgba_variable::sample_unit(float r, float g, float b) const
{
    return sample(unit_axis {r}, unit_axis {g}, unit_axis {b});
}

} // namespace ks
