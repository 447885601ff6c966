/*
 * Supplies the lane set for development_lanes::steps on 512-bit registers, sixteen 32-bit pixels
 * per vector, and the two entry points that run the shared colour steps and a run read through the
 * channel tables with it. Masks are 16-bit mask registers, one bit per lane, so mask logic is
 * integer arithmetic and selection uses masked blends. Unlike the AVX2 set, the channel tables are
 * applied with byte permutes over the 256-byte tables instead of gathers, and develop_run handles
 * two vectors per round.
 */
#include "development/development_kernel_lanes.h"

// GCC 12 takes the undefined first operand inside its own AVX-512 intrinsics for an
// uninitialised variable.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#include <immintrin.h>

// The colour steps of the kernel, sixteen pixels at a time (AVX-512 F, BW and VBMI).
namespace {

struct avx512_lanes {
    using vi = __m512i;
    using vf = __m512;
    using mask = __mmask16;
    static constexpr size_t lanes = 16;
    // develop_run interleaves two independent vectors per round, so the steps of one fill the
    // waits of the other.
    static constexpr bool two_a_round = true;

    static KS_LANE vi load(const uint32_t* p) { return _mm512_loadu_si512(p); }
    static KS_LANE void store(uint32_t* p, vi v) { _mm512_storeu_si512(p, v); }
    static KS_LANE vi set(int v) { return _mm512_set1_epi32(v); }
    static KS_LANE vf set(float v) { return _mm512_set1_ps(v); }
    static KS_LANE vi zero() { return _mm512_setzero_si512(); }

    static KS_LANE vi add(vi a, vi b) { return _mm512_add_epi32(a, b); }
    static KS_LANE vi sub(vi a, vi b) { return _mm512_sub_epi32(a, b); }
    static KS_LANE vi mullo(vi a, vi b) { return _mm512_mullo_epi32(a, b); }
    static KS_LANE vi min(vi a, vi b) { return _mm512_min_epi32(a, b); }
    static KS_LANE vi max(vi a, vi b) { return _mm512_max_epi32(a, b); }
    static KS_LANE vi abs(vi a) { return _mm512_abs_epi32(a); }
    static KS_LANE vi bit_and(vi a, vi b) { return _mm512_and_si512(a, b); }
    static KS_LANE vi bit_or(vi a, vi b) { return _mm512_or_si512(a, b); }
    template <int bits>
    static KS_LANE vi shift_right(vi a) { return _mm512_srli_epi32(a, bits); }
    template <int bits>
    static KS_LANE vi shift_left(vi a) { return _mm512_slli_epi32(a, bits); }

    static KS_LANE mask greater(vi a, vi b) { return _mm512_cmpgt_epi32_mask(a, b); }
    static KS_LANE mask equal(vi a, vi b) { return _mm512_cmpeq_epi32_mask(a, b); }
    static KS_LANE mask mask_or(mask a, mask b) { return mask(a | b); }
    // ~ works on the promoted int; the cast keeps only the sixteen lane bits.
    static KS_LANE mask mask_not(mask a) { return mask(~a); }
    // Where a mask bit is set the second operand, if_true, is taken.
    static KS_LANE vi select(mask m, vi if_true, vi if_false) { return _mm512_mask_blend_epi32(m, if_false, if_true); }
    // Masked add: lanes whose bit is clear keep a unchanged.
    static KS_LANE vi add_one_where(mask m, vi a) { return _mm512_mask_add_epi32(a, m, a, _mm512_set1_epi32(1)); }

    static KS_LANE vf to_float(vi a) { return _mm512_cvtepi32_ps(a); }
    static KS_LANE vi truncate(vf a) { return _mm512_cvttps_epi32(a); }
    static KS_LANE vf add(vf a, vf b) { return _mm512_add_ps(a, b); }
    static KS_LANE vf sub(vf a, vf b) { return _mm512_sub_ps(a, b); }
    static KS_LANE vf mul(vf a, vf b) { return _mm512_mul_ps(a, b); }
    static KS_LANE vf div(vf a, vf b) { return _mm512_div_ps(a, b); }
    static KS_LANE mask greater_equal(vf a, vf b) { return _mm512_cmp_ps_mask(a, b, _CMP_GE_OQ); }
    static KS_LANE mask less_equal(vf a, vf b) { return _mm512_cmp_ps_mask(a, b, _CMP_LE_OQ); }

    // Operand order differs from AVX2 (index first, then table); scale 4 still counts int32
    // entries.
    static KS_LANE vi gather(const int32_t* table, vi index) { return _mm512_i32gather_epi32(index, table, 4); }

    // Each table looked up for all 64 bytes of sixteen pixels at once (two 128-byte
    // permutes, chosen by the index's top bit); each channel then takes its own byte.
    static KS_LANE vi look_up(const uint8_t* table, vi index)
    {
        // permutex2var_epi8 picks each byte from the 128 bytes of its two table registers by the
        // index byte's low seven bits: low covers entries 0 ... 127, high 128 ... 255.
        const vi low = _mm512_permutex2var_epi8(_mm512_loadu_si512(table), index, _mm512_loadu_si512(table + 64));
        const vi high = _mm512_permutex2var_epi8(_mm512_loadu_si512(table + 128), index, _mm512_loadu_si512(table + 192));
        // The top bit of each index byte selects high, so an index byte of 200 takes high's byte
        // 72, which is entry 200.
        return _mm512_mask_blend_epi8(_mm512_movepi8_mask(index), low, high);
    }

    static KS_LANE void read_channels(vi p, const development_kernel::channel_tables& ch, vi& red, vi& green, vi& blue)
    {
        const vi byte = set(0xFF);
        // Byte 0 of each pixel is blue and was looked up in the blue table; the mask keeps only
        // it. The alpha byte is looked up too but dropped, since develop_run takes alpha from the
        // source pixel.
        blue = bit_and(look_up(ch.bytes[0], p), byte);
        // Byte 1, looked up in the green table, shifted down; red below likewise takes byte 2 from
        // the red table.
        green = bit_and(shift_right<8>(look_up(ch.bytes[1], p)), byte);
        red = bit_and(shift_right<16>(look_up(ch.bytes[2], p)), byte);
    }

    // n / 1875 for 0 <= n < 2^28 as (n * 293203101) >> 39, exact there, in 64-bit halves.
    static KS_LANE vi quotient_1875(vi n)
    {
        const __m512i magic = _mm512_set1_epi64(293203101);
        // Even lanes: the 64-bit product shifted by 39 leaves the quotient in the low half.
        __m512i even = _mm512_srli_epi64(_mm512_mul_epu32(n, magic), 39);
        // Odd lanes moved down first, then shifted by only 7, which puts product >> 39 in the
        // upper half, where the odd lane sits.
        __m512i odd = _mm512_srli_epi64(_mm512_mul_epu32(_mm512_srli_epi64(n, 32), magic), 7);
        // 0xAAAA takes every odd lane from odd and every even lane from even. E.g. n = 3750 gives
        // 3750 * 293203101 >> 39 = 2 in either half.
        return _mm512_mask_blend_epi32(0xAAAA, even, odd);
    }
};

} // namespace

// Sixteen pixels per round; a shorter tail is padded inside the template.
void develop_colours_avx512(const development_kernel::colour_tables& t, uint32_t* pixels, size_t count)
{
    development_lanes::steps<avx512_lanes>::develop_colours(t, pixels, count);
}

// columns gives each output pixel's source index; consecutive indices are loaded directly, others
// gathered.
void develop_run_avx512(const development_kernel::colour_tables& t, const development_kernel::channel_tables& channels,
                        const uint32_t* source, const int32_t* columns, uint32_t* out, size_t count)
{
    development_lanes::steps<avx512_lanes>::develop_run(t, channels, source, columns, out, count);
}
