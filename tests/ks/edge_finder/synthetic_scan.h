#pragma once
#include "ks/image/image_unified.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

// Synthetic scans for the automatic alignment, computed pixel by pixel from the turned
// geometry (never by turning a picture): film, frame and holder are laid out in film
// coordinates (u along the film, v across it, origin at the scan's centre), and a pixel at
// (x, y) sees the film at u = c·dx − s·dy, v = s·dx + c·dy. The frame's vertical borders then
// move right by tan(tilt) per row going down, which is the angle auto-align must return.
// Edges are anti-aliased by the pixel's coverage along u and v; noise is added per channel.
namespace synthetic_scan {

enum class layout {
    DarkBorder, // a bright picture with darker shapes inside a dark film border that fills the scan
    Holder,     // the same film inside a near-black holder that frames it
    OrangeBase, // a negative: a denser picture inside clear orange film base
    Sprockets,  // a negative strip across the scan: holder above and below, sprocket holes
                // between the strip's edges and the frame, the neighbouring frames at both sides
};

inline const char* name_of(layout l)
{
    switch (l) {
    case layout::DarkBorder: return "dark border";
    case layout::Holder: return "holder";
    case layout::OrangeBase: return "orange base";
    case layout::Sprockets: return "sprockets";
    }
    return "?";
}

// Pictures without straight edges.
enum class edgeless { Uniform, FineNoise, SoftGradient, RoundShapes };

inline const char* name_of(edgeless e)
{
    switch (e) {
    case edgeless::Uniform: return "uniform grey";
    case edgeless::FineNoise: return "fine noise";
    case edgeless::SoftGradient: return "soft gradient";
    case edgeless::RoundShapes: return "round shapes";
    }
    return "?";
}

struct colour {
    double b, g, r;
};

inline colour mix(colour under, colour over, double coverage)
{
    return {under.b + (over.b - under.b) * coverage, under.g + (over.g - under.g) * coverage,
        under.r + (over.r - under.r) * coverage};
}

inline colour scaled(colour c, double f) { return {c.b * f, c.g * f, c.r * f}; }

// Coverage of a pixel centred at distance d inside (positive) or outside a straight border.
inline double coverage(double d) { return std::clamp(d + 0.5, 0.0, 1.0); }

// Coverage of the box |u - cu| < hu, |v - cv| < hv with corners rounded by `round`.
inline double box(double u, double v, double cu, double cv, double hu, double hv, double round = 0.0)
{
    const double du = std::abs(u - cu) - (hu - round), dv = std::abs(v - cv) - (hv - round);
    if (round <= 0.0)
        return coverage(-du) * coverage(-dv);
    const double outside = std::sqrt(std::max(du, 0.0) * std::max(du, 0.0) + std::max(dv, 0.0) * std::max(dv, 0.0)) + std::min(std::max(du, dv), 0.0);
    return coverage(round - outside);
}

inline double disc(double u, double v, double cu, double cv, double radius)
{
    return coverage(radius - std::sqrt((u - cu) * (u - cu) + (v - cv) * (v - cv)));
}

// A small fast generator for the noise; the same seed gives the same scan.
struct noise_source {
    uint64_t state;
    explicit noise_source(uint64_t seed) : state(seed * 0x9E3779B97F4A7C15ull + 1) {}
    uint32_t next()
    {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return uint32_t(state >> 32);
    }
    // Uniform in -amplitude .. amplitude.
    int operator()(int amplitude) { return amplitude == 0 ? 0 : int(next() % uint32_t(2 * amplitude + 1)) - amplitude; }
};

struct film_scene {
    layout kind;
    double w, h;

    // The frame's content: a bright picture with a gradient, a disc, a bar and a darker box;
    // for the negatives the same shapes as densities of the orange base.
    colour picture(double u, double v, double hu, double hv) const
    {
        double level = 0.78 + 0.2 * (u + hu) / (2 * hu);
        level = level + (0.5 - level) * disc(u, v, 0.3 * hu, -0.2 * hv, 0.25 * hv);
        level = level + (0.62 - level) * box(u, v, -0.4 * hu, 0.3 * hv, 0.1 * hu, 0.4 * hv);
        level = level + (0.4 - level) * box(u, v, 0.1 * hu, 0.55 * hv, 0.25 * hu, 0.12 * hv);
        if (kind == layout::DarkBorder || kind == layout::Holder)
            return {level * 228, level * 230, level * 232};
        return scaled(orange_base, 0.25 + 0.5 * level);
    }

    // The picture over what lies under it, computed only where the frame covers the pixel.
    colour framed(colour under, double u, double v, double cu, double hu, double hv) const
    {
        const double cover = box(u, v, cu, 0, hu, hv);
        return cover > 0 ? mix(under, picture(u - cu, v, hu, hv), cover) : under;
    }

    colour at(double u, double v) const
    {
        switch (kind) {
        case layout::DarkBorder:
            return framed(dark_border, u, v, 0, 0.36 * w, 0.34 * h);
        case layout::Holder: {
            const colour film = framed(dark_border, u, v, 0, 0.34 * w, 0.32 * h);
            return mix(holder, film, box(u, v, 0, 0, 0.44 * w, 0.43 * h, 0.01 * h));
        }
        case layout::OrangeBase:
            return framed(orange_base, u, v, 0, 0.36 * w, 0.34 * h);
        case layout::Sprockets: {
            // 35 mm film: 1 mm is h / 38 here, so the strip is 35 mm high and nearly fills the scan.
            const double mm = h / 38.0, pitch = 38.0 * mm;
            colour film = orange_base;
            for (int k = -1; k <= 1; ++k)
                film = framed(film, u, v, k * pitch, 18.0 * mm, 12.0 * mm);
            const double hole_v = 17.5 * mm - 2.0 * mm - 0.99 * mm, hole_pitch = 4.75 * mm;
            const double nearest = std::floor(u / hole_pitch + 0.5) * hole_pitch;
            for (double cv : {-hole_v, hole_v})
                film = mix(film, backlight, box(u, v, nearest, cv, 1.4 * mm, 0.99 * mm, 0.25 * mm));
            return mix(holder, film, box(u, v, 0, 0, 1e9, 17.5 * mm));
        }
        }
        return holder;
    }

    static constexpr colour dark_border{40, 55, 75};
    static constexpr colour holder{10, 11, 13};
    static constexpr colour orange_base{105, 160, 228};
    static constexpr colour backlight{238, 240, 242};
};

template <class Scene>
ks::image_unified<ks::image_freeimage> render(int w, int h, double tilt_degrees, const Scene& scene, uint64_t seed, int noise)
{
    const double phi = tilt_degrees * M_PI / 180.0, c = std::cos(phi), s = std::sin(phi);
    const double cx = w / 2.0, cy = h / 2.0;
    noise_source random(seed);
    ks::image_unified<ks::image_freeimage> image(w, h, false);
    for (int y = 0; y < h; ++y) {
        unsigned char* row = image.impl.data_row(y);
        const double dy = y + 0.5 - cy;
        for (int x = 0; x < w; ++x) {
            const double dx = x + 0.5 - cx;
            const colour p = scene.at(c * dx - s * dy, s * dx + c * dy);
            const double channels[3] = {p.b, p.g, p.r};
            for (int k = 0; k < 3; ++k)
                row[x * 4 + k] = (unsigned char)std::clamp(int(std::lround(channels[k])) + random(noise), 0, 255);
            row[x * 4 + 3] = 255;
        }
    }
    return image;
}

// A film scan of the layout at the tilt.
inline ks::image_unified<ks::image_freeimage> scan(layout kind, int w, int h, double tilt_degrees, uint64_t seed, int noise = 12)
{
    return render(w, h, tilt_degrees, film_scene{kind, double(w), double(h)}, seed, noise);
}

struct edgeless_scene {
    edgeless kind;
    double w, h;
    colour at(double u, double v) const
    {
        switch (kind) {
        case edgeless::Uniform: return {128, 128, 128};
        case edgeless::FineNoise: return {128, 128, 128};
        case edgeless::SoftGradient: {
            const double t = 0.5 + 0.5 * (u / w + v / h);
            return {40 + 180 * t, 45 + 175 * t, 50 + 170 * t};
        }
        case edgeless::RoundShapes: {
            colour c{200, 205, 210};
            const double discs[][4] = {{-0.3, -0.2, 0.12, 70}, {0.25, 0.15, 0.2, 110}, {-0.05, 0.3, 0.08, 40},
                {0.35, -0.3, 0.1, 150}, {-0.35, 0.25, 0.15, 90}, {0.0, -0.05, 0.05, 60}};
            for (const auto& d : discs)
                c = mix(c, colour{d[3], d[3] + 5, d[3] + 10}, disc(u, v, d[0] * w, d[1] * h, d[2] * h));
            return c;
        }
        }
        return {0, 0, 0};
    }
};

inline ks::image_unified<ks::image_freeimage> picture(edgeless kind, int w, int h, uint64_t seed)
{
    // A scan is never free of noise: the tone stretch of the edge finder makes even a faint one dense.
    const int noise = kind == edgeless::Uniform || kind == edgeless::SoftGradient ? 3 : kind == edgeless::FineNoise ? 60 : 12;
    return render(w, h, 0.0, edgeless_scene{kind, double(w), double(h)}, seed, noise);
}

} // namespace synthetic_scan
