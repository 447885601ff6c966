#include "ks/filters/stack_blur.h"

#include "ks/filters/filter_frame.h"
#include "ks/foundation/exception.h"
#include "ks/foundation/scope_timer.h"

#include <algorithm>
#include <array>
#include <vector>

namespace ks {
namespace {

// Up to this radius the division by (r + 1)² is a table look-up (at most 4.3 MB); beyond it
// the same integer division is computed, which gives the same values without a table that
// would grow to gigabytes.
constexpr int division_table_max_radius = 64;

class divider {
public:
    explicit divider(int r)
        : square((r + 1) * (r + 1))
    {
        if (r <= division_table_max_radius) {
            table.resize(size_t(256) * size_t(square));
            for (size_t i = 0; i < table.size(); ++i)
                table[i] = int32_t(i / size_t(square));
        }
    }

    int32_t operator()(int32_t sum) const
    {
        return table.empty() ? sum / square : table[size_t(sum)];
    }

private:
    int32_t square;
    std::vector<int32_t> table;
};

using channels = std::array<int32_t, 4>;

inline channels split(uint32_t pixel)
{
    return {int32_t(pixel >> 24), int32_t((pixel >> 16) & 0xFF), int32_t((pixel >> 8) & 0xFF), int32_t(pixel & 0xFF)};
}

// One line of the blur over `length` samples; `read(i)` gives the channels at position i and
// `write(i, sums)` receives the weighted sums of position i. The ring holds the 2r + 1
// samples of the window; "in" sums the entries that enter next, "out" those that leave next.
template <class Read, class Write>
void blur_line(int length, int r, const int32_t* entering, std::vector<channels>& ring, Read read, Write write)
{
    int span = 2 * r + 1;
    int last = length - 1;
    channels sum{}, in{}, out{};
    for (int k = -r; k <= r; ++k) {
        channels v = read(std::min(last, std::max(k, 0)));
        ring[size_t(k + r)] = v;
        int weight = r + 1 - (k < 0 ? -k : k);
        for (int c = 0; c < 4; ++c) {
            sum[c] += v[c] * weight;
            (k > 0 ? in[c] : out[c]) += v[c];
        }
    }
    int p = r;
    for (int i = 0; i < length; ++i) {
        write(i, sum);
        int oldest = (p + r + 1) % span;
        channels v = read(entering[i]);
        for (int c = 0; c < 4; ++c) {
            sum[c] -= out[c];
            out[c] -= ring[size_t(oldest)][c];
            ring[size_t(oldest)][c] = v[c];
            in[c] += v[c];
            sum[c] += in[c];
        }
        p = (p + 1) % span;
        for (int c = 0; c < 4; ++c) {
            out[c] += ring[size_t(p)][c];
            in[c] -= ring[size_t(p)][c];
        }
    }
}

} // namespace

void stack_blur_pixels(uint32_t* pixels, int width, int height, int radius)
{
    int r = radius;
    if (r <= 0 || width <= 0 || height <= 0)
        return;
    if (r > stack_blur_max_radius)
        throw ks::exception("ERROR: blur radius " + std::to_string(r) + " is above the largest supported radius of " +
                            std::to_string(stack_blur_max_radius) + ".");
    size_t count = size_t(width) * size_t(height);
    // Every allocation before the first write.
    divider divide(r);
    std::vector<channels> plane(count);
    std::vector<channels> ring(size_t(2 * r + 1));
    std::vector<int32_t> entering(size_t(std::max(width, height)));

    for (int x = 0; x < width; ++x)
        entering[size_t(x)] = std::min(x + r + 1, width - 1);
    for (int y = 0; y < height; ++y) {
        const uint32_t* row = pixels + size_t(y) * size_t(width);
        channels* out = plane.data() + size_t(y) * size_t(width);
        blur_line(width, r, entering.data(), ring, [row](int x) { return split(row[x]); },
                  [out, &divide](int x, const channels& s) {
                      out[x] = {divide(s[0]), divide(s[1]), divide(s[2]), divide(s[3])};
                  });
    }

    for (int y = 0; y < height; ++y)
        entering[size_t(y)] = std::min(y + r + 1, height - 1);
    for (int x = 0; x < width; ++x) {
        const channels* column = plane.data() + x;
        uint32_t* target = pixels + x;
        size_t step = size_t(width);
        blur_line(height, r, entering.data(), ring, [column, step](int y) { return column[size_t(y) * step]; },
                  [target, step, &divide](int y, const channels& s) {
                      target[size_t(y) * step] = uint32_t(divide(s[0])) << 24 | uint32_t(divide(s[1])) << 16 |
                                                 uint32_t(divide(s[2])) << 8 | uint32_t(divide(s[3]));
                  });
    }
}

template <class Impl>
void image_unified<Impl>::blur(int radius)
{
    scope_timer timer("blur");
    if (radius <= 0)
        return;
    // The pixels are read as 32-bit words: any other size would be read past its end.
    if (bytes_per_pixel() != 4)
        throw ks::exception("ERROR: blur currently only available for a bpp of 4.");
    filter_frame::own_pixels(*this);
    byte_plane p = filter_frame::plane_of(*this);
    if (p.stride != std::ptrdiff_t(p.width) * 4)
        throw ks::exception("ERROR: blur needs rows without padding.");
    stack_blur_pixels(reinterpret_cast<uint32_t*>(p.data), p.width, p.height, radius);
}

template void image_unified<image_simple<1, unsigned char>>::blur(int);
template void image_unified<image_simple<3, unsigned char>>::blur(int);
template void image_unified<image_simple<4, unsigned char>>::blur(int);
template void image_unified<image_crossbreed>::blur(int);
template void image_unified<image_freeimage>::blur(int);

} // namespace ks
