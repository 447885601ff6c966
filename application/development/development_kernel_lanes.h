#pragma once
#include "development/development_kernel.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

// The colour steps of the kernel on a vector of lanes, without branches, written once over a
// lane set L (8 lanes in development_kernel_avx2.cpp, 16 in development_kernel_avx512.cpp,
// each compiled with its own instruction set). The integer divisions by constants become
// multiplications whose rounding error is far smaller than the gap between a non-whole
// quotient and the next whole number, so the lanes give the same integers as the plain path
// (the tests hold them equal on every colour).
#define KS_LANE inline __attribute__((always_inline))

namespace development_lanes {

template <class L>
struct steps {
    using vi = typename L::vi;
    using vf = typename L::vf;
    using mask = typename L::mask;

    struct rgb {
        vi red, green, blue;
    };
    struct hcl {
        vi hue, chroma, sum; // sum: largest + smallest channel
    };

    static KS_LANE mask less_equal(vi a, int b) { return L::greater(L::set(b + 1), a); }

    // (x * 60000) / spread truncated, for |x| <= spread <= 255: the numerator is exact in float
    // and a correctly rounded quotient stays within half a unit (1/512 at most) of the true one,
    // which, when not whole, lies at least 1/255 from the next whole number.
    static KS_LANE vi hue_fraction(vi x, vi spread)
    {
        vf numerator = L::to_float(L::mullo(L::abs(x), L::set(60000)));
        vf denominator = L::to_float(L::max(spread, L::set(1)));
        vi q = L::truncate(L::div(numerator, denominator));
        return L::select(L::greater(L::zero(), x), L::sub(L::zero(), q), q);
    }

    // spread * 100000 / 255 as spread * 392 + (spread * 40) / 255, the small quotient in float
    // nudged by 1e-3 (a non-whole quotient lies at least 1/255 below the next whole number).
    static KS_LANE vi chroma_of(vi spread)
    {
        vf small = L::add(L::mul(L::to_float(L::mullo(spread, L::set(40))), L::set(1.0f / 255.0f)), L::set(1e-3f));
        return L::add(L::mullo(spread, L::set(392)), L::truncate(small));
    }

    // sum * 100000 / 510 as sum * 196 + (sum * 40) / 510, likewise (gap at least 1/510).
    static KS_LANE vi lightness_of(vi sum)
    {
        vf small = L::add(L::mul(L::to_float(L::mullo(sum, L::set(40))), L::set(1.0f / 510.0f)), L::set(5e-4f));
        return L::add(L::mullo(sum, L::set(196)), L::truncate(small));
    }

    static KS_LANE hcl rgb_to_hcl(const rgb& c)
    {
        vi highest = L::max(c.red, L::max(c.green, c.blue));
        vi lowest = L::min(c.red, L::min(c.green, c.blue));
        vi spread = L::sub(highest, lowest);
        vi sum = L::add(highest, lowest);
        // red is the maximum when red >= green and red >= blue, else blue when blue >= green.
        mask red_max = L::mask_not(L::mask_or(L::greater(c.green, c.red), L::greater(c.blue, c.red)));
        mask blue_max = L::mask_not(L::greater(c.green, c.blue));
        vi x = L::select(red_max, L::sub(c.green, c.blue),
                         L::select(blue_max, L::sub(c.red, c.green), L::sub(c.blue, c.red)));
        vi base_red = L::select(L::greater(c.green, c.blue), L::zero(), L::set(360000));
        vi base = L::select(red_max, base_red, L::select(blue_max, L::set(240000), L::set(120000)));
        vi hue = L::add(hue_fraction(x, spread), base);
        hue = L::select(L::equal(spread, L::zero()), L::zero(), hue);
        return {hue, chroma_of(spread), sum};
    }

    // floor (even sectors) or ceil (odd sectors) of half * r / 30000, in integers: with
    // half <= 50000 and r < 60000 the product (plus 29999 to round up) stays below 2^32, and
    // a sixteenth of it below 2^28, where L::quotient_1875 is exact.
    static KS_LANE vi blend_share(vi half, vi r, mask odd)
    {
        vi p = L::add(L::mullo(half, r), L::select(odd, L::set(29999), L::zero()));
        return L::quotient_1875(L::template shift_right<4>(p));
    }

    // v * 256 / 100000 capped at 255. For 0 <= v <= 100000 the float product is within 5e-5 of
    // the quotient, and a quotient that is not whole lies at least 1/3125 below the next whole
    // number, so adding 1e-4 and truncating gives the integer quotient.
    static KS_LANE vi to_byte(vi v)
    {
        vf q = L::add(L::mul(L::to_float(v), L::set(256.0f / 100000.0f)), L::set(1e-4f));
        return L::min(L::truncate(q), L::set(255));
    }

    static KS_LANE rgb hcl_to_rgb(vi hue, vi chroma, vi lightness)
    {
        const vi zero = L::zero();
        const vi full = L::set(100000);
        lightness = L::min(L::max(lightness, zero), full);
        chroma = L::min(L::max(chroma, zero), full);
        vi limit = L::sub(full, L::template shift_left<1>(L::abs(L::sub(lightness, L::set(50000)))));
        chroma = L::min(chroma, limit);
        vi half = L::template shift_right<1>(chroma);
        vi lo = L::sub(lightness, half);
        vi hi = L::add(lightness, half);
        // Hues come from the RGB conversion: 0 ... 360000, where 360000 is 0.
        hue = L::sub(hue, L::select(L::greater(hue, L::set(359999)), L::set(360000), zero));
        vi sector = zero;
        for (int bound = 60000; bound <= 300000; bound += 60000)
            sector = L::add_one_where(L::greater(hue, L::set(bound - 1)), sector);
        vi r = L::sub(hue, L::mullo(sector, L::set(60000)));
        mask odd = L::equal(L::bit_and(sector, L::set(1)), L::set(1));
        vi share = blend_share(half, r, odd);
        vi mid = L::select(odd, L::sub(hi, share), L::add(lo, share));
        vi l8 = to_byte(lo), m8 = to_byte(mid), h8 = to_byte(hi);

        rgb out{h8, l8, m8};
        mask m = less_equal(hue, 300000);
        out.red = L::select(m, m8, out.red);
        out.green = L::select(m, l8, out.green);
        out.blue = L::select(m, h8, out.blue);
        m = less_equal(hue, 240000);
        out.red = L::select(m, l8, out.red);
        out.green = L::select(m, m8, out.green);
        m = less_equal(hue, 180000);
        out.green = L::select(m, h8, out.green);
        out.blue = L::select(m, m8, out.blue);
        m = less_equal(hue, 120000);
        out.red = L::select(m, m8, out.red);
        out.blue = L::select(m, l8, out.blue);
        m = less_equal(hue, 60000);
        out.red = L::select(m, h8, out.red);
        out.green = L::select(m, m8, out.green);
        return out;
    }

    // lroundf(float(delta) * strength): the product as the plain path forms it, then rounded
    // half away from zero from its whole part and its exact remainder.
    static KS_LANE vi tint_step(vi delta, vf strength)
    {
        vf x = L::mul(L::to_float(delta), strength);
        vi whole = L::truncate(x);
        vf rest = L::sub(x, L::to_float(whole));
        vi up = L::select(L::greater_equal(rest, L::set(0.5f)), L::set(1), L::zero());
        vi down = L::select(L::less_equal(rest, L::set(-0.5f)), L::set(1), L::zero());
        return L::sub(L::add(whole, up), down);
    }

    // The colour steps on channels that went through the channel tables; alpha holds the
    // pixels' alpha bits in place.
    static KS_LANE vi develop(const development_kernel::colour_tables& t, rgb c, vi alpha)
    {
        const vf strength = L::set(t.tint_strength);
        hcl h = rgb_to_hcl(c);
        const vi lightness = L::gather(t.lightness_gamma, h.sum);
        c = hcl_to_rgb(h.hue, h.chroma, lightness);
        if (t.tint) {
            const rgb target{L::gather(t.tint_red, h.sum), L::gather(t.tint_green, h.sum), L::gather(t.tint_blue, h.sum)};
            c.red = L::add(c.red, tint_step(L::sub(target.red, c.red), strength));
            c.green = L::add(c.green, tint_step(L::sub(target.green, c.green), strength));
            c.blue = L::add(c.blue, tint_step(L::sub(target.blue, c.blue), strength));
        }
        h = rgb_to_hcl(c);
        // trunc(float(c) * s), as the plain path computes it
        vi chroma = L::truncate(L::mul(L::to_float(h.chroma), L::set(t.chroma_scale)));
        c = hcl_to_rgb(h.hue, chroma, lightness_of(h.sum));
        vi out = L::bit_or(alpha, L::template shift_left<16>(c.red));
        out = L::bit_or(out, L::template shift_left<8>(c.green));
        return L::bit_or(out, c.blue);
    }

    static KS_LANE vi alpha_of(vi p) { return L::bit_and(p, L::set(int(0xFF000000u))); }

    static void develop_colours(const development_kernel::colour_tables& t, uint32_t* pixels, size_t count)
    {
        const vi byte = L::set(0xFF);
        size_t i = 0;
        for (; i + L::lanes <= count; i += L::lanes) {
            vi p = L::load(pixels + i);
            rgb c{L::bit_and(L::template shift_right<16>(p), byte), L::bit_and(L::template shift_right<8>(p), byte),
                  L::bit_and(p, byte)};
            L::store(pixels + i, develop(t, c, alpha_of(p)));
        }
        if (i < count) {
            // The tail goes through the lanes too, padded with black.
            uint32_t tail[L::lanes] = {};
            for (size_t k = i; k < count; ++k)
                tail[k - i] = pixels[k];
            develop_colours(t, tail, L::lanes);
            for (size_t k = i; k < count; ++k)
                pixels[k] = tail[k - i];
        }
    }

    // A developed run of output pixels: out[k] from source[columns[k]] through the channel
    // tables and the colour steps, without a pass between.
    static void develop_run(const development_kernel::colour_tables& t, const development_kernel::channel_tables& channels,
                            const uint32_t* source, const int32_t* columns, uint32_t* out, size_t count)
    {
        if (count == 0)
            return;
        const bool contiguous = size_t(columns[count - 1] - columns[0]) == count - 1;
        const int32_t* pixels = reinterpret_cast<const int32_t*>(source);
        auto run = [&](vi p) __attribute__((always_inline)) {
            rgb c;
            L::read_channels(p, channels, c.red, c.green, c.blue);
            return develop(t, c, alpha_of(p));
        };
        size_t i = 0;
        // Two vectors a round where the lane set has the registers: their steps interleave
        // where one alone would wait.
        for (; L::two_a_round && i + 2 * L::lanes <= count; i += 2 * L::lanes) {
            vi p0 = contiguous ? L::load(source + columns[0] + i) : L::gather(pixels, L::load(reinterpret_cast<const uint32_t*>(columns + i)));
            vi p1 = contiguous ? L::load(source + columns[0] + i + L::lanes)
                               : L::gather(pixels, L::load(reinterpret_cast<const uint32_t*>(columns + i + L::lanes)));
            vi o0 = run(p0);
            vi o1 = run(p1);
            L::store(out + i, o0);
            L::store(out + i + L::lanes, o1);
        }
        for (; i + L::lanes <= count; i += L::lanes) {
            vi p = contiguous ? L::load(source + columns[0] + i) : L::gather(pixels, L::load(reinterpret_cast<const uint32_t*>(columns + i)));
            L::store(out + i, run(p));
        }
        if (i < count) {
            // The tail reads its last column again in the unused lanes.
            uint32_t tail[L::lanes];
            for (size_t k = 0; k < L::lanes; ++k)
                tail[k] = source[columns[std::min(i + k, count - 1)]];
            vi p = L::load(tail);
            L::store(tail, run(p));
            for (size_t k = i; k < count; ++k)
                out[k] = tail[k - i];
        }
    }
};

} // namespace development_lanes
