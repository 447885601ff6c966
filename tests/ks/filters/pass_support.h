#pragma once
#include "filter_reference.h"
#include "ks/filters/byte_plane.h"

namespace filter_reference {

inline bool has_avx2()
{
    return __builtin_cpu_supports("avx2");
}

inline ks::byte_plane plane(image& img)
{
    return {img.bytes.data(), img.width, img.height, std::ptrdiff_t(img.width) * img.bpp};
}

using pass_function = void (*)(const ks::byte_plane&, const ks::byte_plane&, int, int, int);

// Runs a row pass and a column pass band by band, as the band runner would with `bands` bands.
inline image run_passes(const image& src, int r, int bands, pass_function rows, pass_function columns)
{
    image in = src, temp = src, out = src;
    if (rows)
        for (band b : cut(src.height, bands))
            rows(plane(in), plane(temp), b.first, b.last, r);
    if (!columns)
        return temp;
    for (band b : cut(src.width, bands))
        columns(plane(temp), plane(out), b.first, b.last, r);
    return out;
}

} // namespace filter_reference
