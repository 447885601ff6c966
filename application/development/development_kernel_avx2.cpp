#include "development/development_kernel.h"

#include <immintrin.h>

// The colour steps of the kernel, eight pixels at a time, without branches. The integer
// divisions by constants become multiplications whose rounding error is far smaller than
// the gap between a non-whole quotient and the next whole number, so the lanes give the same
// integers as the plain path (the tests hold them equal on every colour).
namespace {

struct rgb8 {
    __m256i red, green, blue;
};

__attribute__((always_inline)) inline __m256i gather(const int32_t* table, __m256i index)
{
    return _mm256_i32gather_epi32(reinterpret_cast<const int*>(table), index, 4);
}

__attribute__((always_inline)) inline __m256i select(__m256i mask, __m256i if_true, __m256i if_false)
{
    return _mm256_blendv_epi8(if_false, if_true, mask);
}

__attribute__((always_inline)) inline __m256i less_equal(__m256i a, int b)
{
    return _mm256_cmpgt_epi32(_mm256_set1_epi32(b + 1), a);
}

struct hcl8 {
    __m256i hue, chroma, sum; // sum: largest + smallest channel
};

// (x * 60000) / spread truncated, for |x| <= spread <= 255: the numerator is exact in float
// and a correctly rounded quotient stays within half a unit (1/512 at most) of the true one,
// which, when not whole, lies at least 1/255 from the next whole number.
__attribute__((always_inline)) inline __m256i hue_fraction(__m256i x, __m256i spread)
{
    __m256 numerator = _mm256_cvtepi32_ps(_mm256_mullo_epi32(_mm256_abs_epi32(x), _mm256_set1_epi32(60000)));
    __m256 denominator = _mm256_cvtepi32_ps(_mm256_max_epi32(spread, _mm256_set1_epi32(1)));
    return _mm256_sign_epi32(_mm256_cvttps_epi32(_mm256_div_ps(numerator, denominator)), x);
}

// spread * 100000 / 255 as spread * 392 + (spread * 40) / 255, the small quotient in float
// nudged by 1e-3 (a non-whole quotient lies at least 1/255 below the next whole number).
__attribute__((always_inline)) inline __m256i chroma_of(__m256i spread)
{
    __m256 small = _mm256_add_ps(_mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_mullo_epi32(spread, _mm256_set1_epi32(40))),
                                               _mm256_set1_ps(1.0f / 255.0f)),
                                 _mm256_set1_ps(1e-3f));
    return _mm256_add_epi32(_mm256_mullo_epi32(spread, _mm256_set1_epi32(392)), _mm256_cvttps_epi32(small));
}

// sum * 100000 / 510 as sum * 196 + (sum * 40) / 510, likewise (gap at least 1/510).
__attribute__((always_inline)) inline __m256i lightness_of(__m256i sum)
{
    __m256 small = _mm256_add_ps(_mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_mullo_epi32(sum, _mm256_set1_epi32(40))),
                                               _mm256_set1_ps(1.0f / 510.0f)),
                                 _mm256_set1_ps(5e-4f));
    return _mm256_add_epi32(_mm256_mullo_epi32(sum, _mm256_set1_epi32(196)), _mm256_cvttps_epi32(small));
}

__attribute__((always_inline)) inline hcl8 rgb_to_hcl(const rgb8& c)
{
    __m256i highest = _mm256_max_epi32(c.red, _mm256_max_epi32(c.green, c.blue));
    __m256i lowest = _mm256_min_epi32(c.red, _mm256_min_epi32(c.green, c.blue));
    __m256i spread = _mm256_sub_epi32(highest, lowest);
    __m256i sum = _mm256_add_epi32(highest, lowest);
    // red is the maximum when red >= green and red >= blue, else blue when blue >= green.
    __m256i red_max = _mm256_andnot_si256(_mm256_or_si256(_mm256_cmpgt_epi32(c.green, c.red),
                                                          _mm256_cmpgt_epi32(c.blue, c.red)),
                                          _mm256_set1_epi32(-1));
    __m256i blue_max = _mm256_andnot_si256(_mm256_cmpgt_epi32(c.green, c.blue), _mm256_set1_epi32(-1));
    __m256i x = select(red_max, _mm256_sub_epi32(c.green, c.blue),
                       select(blue_max, _mm256_sub_epi32(c.red, c.green), _mm256_sub_epi32(c.blue, c.red)));
    __m256i base_red = select(_mm256_cmpgt_epi32(c.green, c.blue), _mm256_setzero_si256(), _mm256_set1_epi32(360000));
    __m256i base = select(red_max, base_red, select(blue_max, _mm256_set1_epi32(240000), _mm256_set1_epi32(120000)));
    __m256i hue = _mm256_add_epi32(hue_fraction(x, spread), base);
    hue = _mm256_andnot_si256(_mm256_cmpeq_epi32(spread, _mm256_setzero_si256()), hue);
    return {hue, chroma_of(spread), sum};
}

// floor (even sectors) or ceil (odd sectors) of half * r / 30000. The product is exact in
// double and a reciprocal is off by far less than 1e-6, while a quotient that is not whole
// lies at least 1/30000 from the next whole number: nudging by 1e-6 before rounding gives
// the exact integer.
__attribute__((always_inline)) inline __m256i blend_share(__m256i half, __m256i r, __m256i odd)
{
    const __m256d reciprocal = _mm256_set1_pd(1.0 / 30000.0);
    const __m256d nudge = _mm256_set1_pd(1e-6);
    __m256d q_lo = _mm256_mul_pd(_mm256_mul_pd(_mm256_cvtepi32_pd(_mm256_castsi256_si128(half)),
                                               _mm256_cvtepi32_pd(_mm256_castsi256_si128(r))),
                                 reciprocal);
    __m256d q_hi = _mm256_mul_pd(_mm256_mul_pd(_mm256_cvtepi32_pd(_mm256_extracti128_si256(half, 1)),
                                               _mm256_cvtepi32_pd(_mm256_extracti128_si256(r, 1))),
                                 reciprocal);
    __m256i floor_q = _mm256_set_m128i(
        _mm256_cvttpd_epi32(_mm256_round_pd(_mm256_add_pd(q_hi, nudge), _MM_FROUND_TO_NEG_INF)),
        _mm256_cvttpd_epi32(_mm256_round_pd(_mm256_add_pd(q_lo, nudge), _MM_FROUND_TO_NEG_INF)));
    __m256i ceil_q = _mm256_set_m128i(
        _mm256_cvttpd_epi32(_mm256_round_pd(_mm256_sub_pd(q_hi, nudge), _MM_FROUND_TO_POS_INF)),
        _mm256_cvttpd_epi32(_mm256_round_pd(_mm256_sub_pd(q_lo, nudge), _MM_FROUND_TO_POS_INF)));
    return select(odd, ceil_q, floor_q);
}

// v * 256 / 100000 capped at 255. For 0 <= v <= 100000 the float product is within 5e-5 of
// the quotient, and a quotient that is not whole lies at least 1/3125 below the next whole
// number, so adding 1e-4 and truncating gives the integer quotient.
__attribute__((always_inline)) inline __m256i to_byte(__m256i v)
{
    __m256 q = _mm256_add_ps(_mm256_mul_ps(_mm256_cvtepi32_ps(v), _mm256_set1_ps(256.0f / 100000.0f)),
                             _mm256_set1_ps(1e-4f));
    return _mm256_min_epi32(_mm256_cvttps_epi32(q), _mm256_set1_epi32(255));
}

__attribute__((always_inline)) inline rgb8 hcl_to_rgb(__m256i hue, __m256i chroma, __m256i lightness)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i full = _mm256_set1_epi32(100000);
    lightness = _mm256_min_epi32(_mm256_max_epi32(lightness, zero), full);
    chroma = _mm256_min_epi32(_mm256_max_epi32(chroma, zero), full);
    __m256i limit = _mm256_sub_epi32(
        full, _mm256_slli_epi32(_mm256_abs_epi32(_mm256_sub_epi32(lightness, _mm256_set1_epi32(50000))), 1));
    chroma = _mm256_min_epi32(chroma, limit);
    __m256i half = _mm256_srli_epi32(chroma, 1);
    __m256i lo = _mm256_sub_epi32(lightness, half);
    __m256i hi = _mm256_add_epi32(lightness, half);
    // Hues come from the RGB conversion: 0 ... 360000, where 360000 is 0.
    hue = _mm256_sub_epi32(hue, _mm256_and_si256(_mm256_cmpgt_epi32(hue, _mm256_set1_epi32(359999)),
                                                 _mm256_set1_epi32(360000)));
    __m256i sector = zero;
    for (int bound = 60000; bound <= 300000; bound += 60000)
        sector = _mm256_sub_epi32(sector, _mm256_cmpgt_epi32(hue, _mm256_set1_epi32(bound - 1)));
    __m256i r = _mm256_sub_epi32(hue, _mm256_mullo_epi32(sector, _mm256_set1_epi32(60000)));
    __m256i odd = _mm256_cmpeq_epi32(_mm256_and_si256(sector, _mm256_set1_epi32(1)), _mm256_set1_epi32(1));
    __m256i share = blend_share(half, r, odd);
    __m256i mid = select(odd, _mm256_sub_epi32(hi, share), _mm256_add_epi32(lo, share));
    __m256i l8 = to_byte(lo), m8 = to_byte(mid), h8 = to_byte(hi);

    rgb8 out{h8, l8, m8};
    __m256i m = less_equal(hue, 300000);
    out.red = select(m, m8, out.red);
    out.green = select(m, l8, out.green);
    out.blue = select(m, h8, out.blue);
    m = less_equal(hue, 240000);
    out.red = select(m, l8, out.red);
    out.green = select(m, m8, out.green);
    m = less_equal(hue, 180000);
    out.green = select(m, h8, out.green);
    out.blue = select(m, m8, out.blue);
    m = less_equal(hue, 120000);
    out.red = select(m, m8, out.red);
    out.blue = select(m, l8, out.blue);
    m = less_equal(hue, 60000);
    out.red = select(m, h8, out.red);
    out.green = select(m, m8, out.green);
    return out;
}

// lroundf(float(delta) * strength): the product as the plain path forms it, then rounded
// half away from zero from its whole part and its exact remainder.
__attribute__((always_inline)) inline __m256i tint_step(__m256i delta, __m256 strength)
{
    __m256 x = _mm256_mul_ps(_mm256_cvtepi32_ps(delta), strength);
    __m256i whole = _mm256_cvttps_epi32(x);
    __m256 rest = _mm256_sub_ps(x, _mm256_cvtepi32_ps(whole));
    __m256i up = _mm256_castps_si256(_mm256_cmp_ps(rest, _mm256_set1_ps(0.5f), _CMP_GE_OQ));
    __m256i down = _mm256_castps_si256(_mm256_cmp_ps(rest, _mm256_set1_ps(-0.5f), _CMP_LE_OQ));
    return _mm256_add_epi32(_mm256_sub_epi32(whole, up), down);
}

} // namespace

void develop_colours_avx2(const development_kernel::colour_tables& t, const uint16_t*, uint32_t* pixels, size_t count)
{
    const __m256i byte = _mm256_set1_epi32(0xFF);
    const __m256i tint_hue = _mm256_set1_epi32(t.tint_hue);
    const __m256 strength = _mm256_set1_ps(t.tint_strength);
    const __m256 chroma_scale = _mm256_set1_ps(t.chroma_scale);
    size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pixels + i));
        rgb8 c{_mm256_and_si256(_mm256_srli_epi32(p, 16), byte), _mm256_and_si256(_mm256_srli_epi32(p, 8), byte),
               _mm256_and_si256(p, byte)};
        hcl8 h = rgb_to_hcl(c);
        const __m256i lightness = gather(t.lightness_gamma, h.sum);
        c = hcl_to_rgb(h.hue, h.chroma, lightness);
        if (t.tint) {
            rgb8 target = hcl_to_rgb(tint_hue, _mm256_set1_epi32(100000), lightness);
            c.red = _mm256_add_epi32(c.red, tint_step(_mm256_sub_epi32(target.red, c.red), strength));
            c.green = _mm256_add_epi32(c.green, tint_step(_mm256_sub_epi32(target.green, c.green), strength));
            c.blue = _mm256_add_epi32(c.blue, tint_step(_mm256_sub_epi32(target.blue, c.blue), strength));
        }
        h = rgb_to_hcl(c);
        // trunc(float(c) * s), as the plain path computes it
        __m256i chroma = _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_cvtepi32_ps(h.chroma), chroma_scale));
        c = hcl_to_rgb(h.hue, chroma, lightness_of(h.sum));
        __m256i out = _mm256_and_si256(p, _mm256_set1_epi32(int(0xFF000000u)));
        out = _mm256_or_si256(out, _mm256_slli_epi32(c.red, 16));
        out = _mm256_or_si256(out, _mm256_slli_epi32(c.green, 8));
        out = _mm256_or_si256(out, c.blue);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(pixels + i), out);
    }
    if (i < count) {
        // The tail goes through the lanes too, padded with black.
        uint32_t tail[8] = {};
        for (size_t k = i; k < count; ++k)
            tail[k - i] = pixels[k];
        develop_colours_avx2(t, nullptr, tail, 8);
        for (size_t k = i; k < count; ++k)
            pixels[k] = tail[k - i];
    }
}
