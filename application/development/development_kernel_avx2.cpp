/*
 * Supplies the lane set that development_lanes::steps needs on 256-bit AVX2 registers, eight
 * 32-bit pixels per vector, and two entry points that run the shared colour steps and the fused
 * read-and-develop of a run with it. Each member maps one lane operation to one or two intrinsics,
 * so the step templates hold no instruction names. Masks are full vectors whose lanes are all ones
 * or all zeros, which lets select, add_one_where and the mask logic use ordinary bitwise
 * instructions.
 */
#include "development/development_kernel_lanes.h"

#include <immintrin.h>

// The colour steps of the kernel, eight pixels at a time.
namespace {

struct avx2_lanes {
    using vi = __m256i;
    using vf = __m256;
    using mask = __m256i; // all ones or all zeros per lane
    static constexpr size_t lanes = 8;
    // develop_run does one vector per round with this set; its interleaved two-vector loop is
    // skipped.
    static constexpr bool two_a_round = false;

    static KS_LANE vi load(const uint32_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
    static KS_LANE void store(uint32_t* p, vi v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
    static KS_LANE vi set(int v) { return _mm256_set1_epi32(v); }
    static KS_LANE vf set(float v) { return _mm256_set1_ps(v); }
    static KS_LANE vi zero() { return _mm256_setzero_si256(); }

    static KS_LANE vi add(vi a, vi b) { return _mm256_add_epi32(a, b); }
    static KS_LANE vi sub(vi a, vi b) { return _mm256_sub_epi32(a, b); }
    static KS_LANE vi mullo(vi a, vi b) { return _mm256_mullo_epi32(a, b); }
    static KS_LANE vi min(vi a, vi b) { return _mm256_min_epi32(a, b); }
    static KS_LANE vi max(vi a, vi b) { return _mm256_max_epi32(a, b); }
    static KS_LANE vi abs(vi a) { return _mm256_abs_epi32(a); }
    static KS_LANE vi bit_and(vi a, vi b) { return _mm256_and_si256(a, b); }
    static KS_LANE vi bit_or(vi a, vi b) { return _mm256_or_si256(a, b); }
    template <int bits>
    static KS_LANE vi shift_right(vi a) { return _mm256_srli_epi32(a, bits); }
    template <int bits>
    static KS_LANE vi shift_left(vi a) { return _mm256_slli_epi32(a, bits); }

    static KS_LANE mask greater(vi a, vi b) { return _mm256_cmpgt_epi32(a, b); }
    static KS_LANE mask equal(vi a, vi b) { return _mm256_cmpeq_epi32(a, b); }
    static KS_LANE mask mask_or(mask a, mask b) { return _mm256_or_si256(a, b); }
    static KS_LANE mask mask_not(mask a) { return _mm256_xor_si256(a, _mm256_set1_epi32(-1)); }
    // blendv chooses per byte by the top bit, which gives whole-lane selection because every mask
    // lane is all ones or all zeros.
    static KS_LANE vi select(mask m, vi if_true, vi if_false) { return _mm256_blendv_epi8(if_false, if_true, m); }
    // A true lane holds -1, so subtracting the mask adds one exactly where the condition holds;
    // hcl_to_rgb counts hue sectors this way.
    static KS_LANE vi add_one_where(mask m, vi a) { return _mm256_sub_epi32(a, m); }

    static KS_LANE vf to_float(vi a) { return _mm256_cvtepi32_ps(a); }
    static KS_LANE vi truncate(vf a) { return _mm256_cvttps_epi32(a); }
    static KS_LANE vf add(vf a, vf b) { return _mm256_add_ps(a, b); }
    static KS_LANE vf sub(vf a, vf b) { return _mm256_sub_ps(a, b); }
    static KS_LANE vf mul(vf a, vf b) { return _mm256_mul_ps(a, b); }
    static KS_LANE vf div(vf a, vf b) { return _mm256_div_ps(a, b); }
    // Ordered comparisons: a NaN operand gives false in both, so such a lane is neither rounded up
    // nor down in tint_step.
    static KS_LANE mask greater_equal(vf a, vf b) { return _mm256_castps_si256(_mm256_cmp_ps(a, b, _CMP_GE_OQ)); }
    static KS_LANE mask less_equal(vf a, vf b) { return _mm256_castps_si256(_mm256_cmp_ps(a, b, _CMP_LE_OQ)); }

    static KS_LANE vi gather(const int32_t* table, vi index)
    {
        // Scale 4 makes each index count int32 entries, not bytes; the gather reads without bounds
        // checks, so every index must lie inside the table.
        return _mm256_i32gather_epi32(reinterpret_cast<const int*>(table), index, 4);
    }

    static KS_LANE void read_channels(vi p, const development_kernel::channel_tables& ch, vi& red, vi& green, vi& blue)
    {
        const vi byte = set(0xFF);
        // Each channel byte indexes its own 256-entry wide table (red, green, blue order), so one
        // gather applies inversion, grey balance and stretch; alpha is taken elsewhere.
        red = gather(ch.wide[0], bit_and(shift_right<16>(p), byte));
        green = gather(ch.wide[1], bit_and(shift_right<8>(p), byte));
        blue = gather(ch.wide[2], bit_and(p, byte));
    }

    // n / 1875 for 0 <= n < 2^28 as (n * 293203101) >> 39, exact there, in 64-bit halves.
    static KS_LANE vi quotient_1875(vi n)
    {
        const __m256i magic = _mm256_set1_epi64x(293203101);
        // mul_epu32 multiplies only the even 32-bit lanes, each into a full 64-bit product; the
        // shift by 39 leaves the quotient in that lane's low half.
        __m256i even = _mm256_srli_epi64(_mm256_mul_epu32(n, magic), 39);
        // Odd lanes are first moved to the even positions; shifting the product by only 7 puts
        // product >> 39 in the upper half, the odd lane's own place. E.g. n = 3750: 3750 *
        // 293203101 >> 39 = 2.
        __m256i odd = _mm256_srli_epi64(_mm256_mul_epu32(_mm256_srli_epi64(n, 32), magic), 7);
        // 0xAA takes lanes 1, 3, 5 and 7 from odd, the others from even.
        return _mm256_blend_epi32(even, odd, 0xAA);
    }
};

} // namespace

// Eight pixels per round; a shorter tail is padded inside the template.
void develop_colours_avx2(const development_kernel::colour_tables& t, uint32_t* pixels, size_t count)
{
    development_lanes::steps<avx2_lanes>::develop_colours(t, pixels, count);
}

// columns gives each output pixel's source index; consecutive indices are loaded directly, others
// gathered.
void develop_run_avx2(const development_kernel::colour_tables& t, const development_kernel::channel_tables& channels,
                      const uint32_t* source, const int32_t* columns, uint32_t* out, size_t count)
{
    development_lanes::steps<avx2_lanes>::develop_run(t, channels, source, columns, out, count);
}
