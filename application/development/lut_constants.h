#pragma once
#include <array>
#include <cstdint>

namespace ks {
namespace lut_constants {

namespace detail {
constexpr std::array<int32_t, 32768> make_mga_values()
{
    std::array<int32_t, 32768> v {};
    for (int r = 0; r < 32; ++r)
        for (int g = 0; g < 32; ++g)
            for (int b = 0; b < 32; ++b)
                v[size_t(r * 1024 + g * 32 + b)] = int32_t((3 * (b * 1024 + g * 32 + r)) % 65536);
    return v;
}
} // namespace detail

// The index column of an .mga file, one entry per value line (blue varying fastest): three
// times the index of the same grid point counted with red varying fastest, modulo 65536.
inline constexpr std::array<int32_t, 32768> mga_values = detail::make_mga_values();

} // namespace lut_constants
} // namespace ks
