/*
 * Builds colour lookup tables in two ways: by developing a lattice image through the pipeline, or
 * by trilinear resampling of an existing table onto a grid of another edge length.
 */
#include "lut_sampling.h"

#include "development_pipeline.h"
#include "lut_export.h"

#include <QImage>
#include <algorithm>

namespace ks {

lut_rgba_variable calc_lut(development_pipeline& pipeline)
{
    // The overload that takes a callback supplies and reads the lattice; this lambda only runs the
    // pipeline over it in place.
    return calc_lut([&pipeline](QImage& lattice) { pipeline.develop_lattice(lattice); });
}

lut_rgba_variable resample_lut(const lut_rgba_variable& source, int edge)
{
    lut_rgba_variable target(unsigned(edge), false);
    const uint32_t e = source.edge_length;
    struct axis {
        uint32_t base;
        float fraction;
    };
    auto place = [&](int a) {
        // Maps target index a onto the source axis. Example: with edge 33 and a source edge of 17,
        // a = 16 gives p = 16/32 * 16 = 8.0.
        const float p = (float(a) / float(edge - 1)) * float(e - 1);
        // Clamping the base to e - 2 keeps base + 1 inside the table. At the last index, p = e - 1
        // gives base e - 2 and fraction 1, so the result takes the source's own corner value.
        const uint32_t b = std::min(uint32_t(p), e - 2);
        return axis{b, p - float(b)};
    };
    auto lerp = [](const lut_rgba_variable::entry& low, const lut_rgba_variable::entry& high, float f) {
        lut_rgba_variable::entry out;
        for (int c = 0; c < 4; ++c)
            out[c] = low[c] * (1.0f - f) + high[c] * f;
        return out;
    };
    for (int i = 0; i < edge; ++i) {
        const axis ai = place(i);
        for (int j = 0; j < edge; ++j) {
            const axis aj = place(j);
            for (int k = 0; k < edge; ++k) {
                const axis ak = place(k);
                auto at = [&](uint32_t di, uint32_t dj, uint32_t dk) -> const lut_rgba_variable::entry& {
                    return source.values[source.index(ai.base + di, aj.base + dj, ak.base + dk)];
                };
                // Along i first, then j, then k.
                const auto c00 = lerp(at(0, 0, 0), at(1, 0, 0), ai.fraction);
                const auto c01 = lerp(at(0, 0, 1), at(1, 0, 1), ai.fraction);
                const auto c10 = lerp(at(0, 1, 0), at(1, 1, 0), ai.fraction);
                const auto c11 = lerp(at(0, 1, 1), at(1, 1, 1), ai.fraction);
                const auto c0 = lerp(c00, c10, aj.fraction);
                const auto c1 = lerp(c01, c11, aj.fraction);
                target.values[target.index(uint32_t(i), uint32_t(j), uint32_t(k))] = lerp(c0, c1, ak.fraction);
            }
        }
    }
    return target;
}

} // namespace ks
