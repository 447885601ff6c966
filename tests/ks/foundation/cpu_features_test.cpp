/*
 * Checks that the x86 feature decoder turns raw CPUID and XCR0 answers into the right hardware and
 * OS flags. It also checks that simd_availability, the processor check and the register printers
 * build on those flags as expected. Synthetic answers from modern_intel are changed one field at a
 * time and fed to cpu_x86::decoded, so only the tests that read the process-wide instance records
 * depend on the host processor.
 */
#include "ks/foundation/cpu_x86.h"
#include "ks/foundation/processor_check.h"
#include "ks/foundation/simd_availability.h"
#include "ks/foundation/simd_debug.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

using answers = FeatureDetector::cpu_x86::cpuid_answers;

// Single-bit mask for register bit n; n must stay within 0..31, since shifting a 32-bit one
// further is undefined.
constexpr uint32_t bit(int n) { return 1u << n; }

// A modern Intel processor: SSE to SSE4.2, OSXSAVE, AVX, AVX2 and AVX-512 F/BW, x64.
answers modern_intel(uint32_t max_leaf = 0xD, uint64_t xcr0 = 0xE7)
{
    // Fields not written below keep whatever a default answers holds; the twelve vendor characters
    // are split four per register over ebx, edx and ecx, in that order.
    answers a;
    a.leaf0.eax = max_leaf;
    std::memcpy(&a.leaf0.ebx, "Genu", 4);
    std::memcpy(&a.leaf0.edx, "ineI", 4);
    std::memcpy(&a.leaf0.ecx, "ntel", 4);
    a.leaf1.edx = bit(23) | bit(25) | bit(26);
    a.leaf1.ecx = bit(0) | bit(9) | bit(19) | bit(20) | bit(27) | bit(28);
    a.leaf7.ebx = bit(5) | bit(16) | bit(30);
    a.extended0.eax = 0x80000008u;
    a.extended1.edx = bit(29);
    // The default xcr0 of 0xE7 makes both os_avx and os_avx512 true; the table rows clear single
    // bits of it.
    a.xcr0 = xcr0;
    return a;
}

} // namespace

TEST(cpu_x86, decode_table)
{
    answers no_osxsave = modern_intel();
    // Clearing leaf 1 ecx bit 27 removes OSXSAVE, and the row expects both OS flags false although
    // xcr0 still holds 0xE7, so xcr0 counts only when that bit is set.
    no_osxsave.leaf1.ecx &= ~bit(27);
    answers no_extended = modern_intel();
    // With 0x80000000 as the highest extended leaf, hw_x64 must be false even though extended1
    // still carries bit 29.
    no_extended.extended0.eax = 0x80000000u;
    answers amd = modern_intel();
    std::memcpy(&amd.leaf0.ebx, "Auth", 4);
    std::memcpy(&amd.leaf0.edx, "enti", 4);
    std::memcpy(&amd.leaf0.ecx, "cAMD", 4);
    // Max leaf 1 and xcr0 0, with only SSE3 and SSSE3 in ecx, give a processor without SSE4.1 or
    // AVX that the support check must reject.
    answers old = modern_intel(1, 0);
    old.leaf1.ecx = bit(0) | bit(9);

    const struct {
        const char* name;
        answers in;
        bool os_avx, os_avx512, hw_avx2, hw_avx512_f, x64, intel, amd;
        bool simd_avx2, simd_avx512_f, simd_sse4_1;
    } rows[] = {
        {"all enabled", modern_intel(), true, true, true, true, true, true, false, true, true, true},
        {"AVX2 without OS support (xcr0 x87 only)", modern_intel(0xD, 0x1), false, false, true, true, true, true, false, false, false, true},
        {"no OSXSAVE: xcr0 ignored", no_osxsave, false, false, true, true, true, true, false, false, false, true},
        {"max leaf below 7", modern_intel(6), true, true, false, false, true, true, false, false, false, true},
        {"xcr0 0x07: AVX state, no AVX-512 state", modern_intel(0xD, 0x07), true, false, true, true, true, true, false, true, false, true},
        {"xcr0 0xE3: AVX-512 bits without AVX state", modern_intel(0xD, 0xE3), false, false, true, true, true, true, false, false, false, true},
        {"xcr0 0x67: one opmask bit missing", modern_intel(0xD, 0x67), true, false, true, true, true, true, false, true, false, true},
        {"xcr0 0xE6 without x87 bit still counts", modern_intel(0xD, 0xE6), true, true, true, true, true, true, false, true, true, true},
        {"no extended leaf 0x80000001", no_extended, true, true, true, true, false, true, false, true, true, true},
        {"AMD vendor", amd, true, true, true, true, true, false, true, true, true, true},
        {"old processor without SSE4.1", old, false, false, false, false, true, true, false, false, false, false},
    };
    // Measured against 0xE7, 0x07 keeps AVX but loses AVX-512, 0xE3 (bit 2 clear) loses both, 0x67
    // (bit 7 clear) loses only AVX-512, and 0xE6 (bit 0 clear) keeps both.
    for (const auto& r : rows) {
        auto cpu = FeatureDetector::cpu_x86::decoded(r.in);
        EXPECT_EQ(cpu.os_avx, r.os_avx) << r.name;
        EXPECT_EQ(cpu.os_avx512, r.os_avx512) << r.name;
        EXPECT_EQ(cpu.hw_avx2, r.hw_avx2) << r.name;
        EXPECT_EQ(cpu.hw_avx512_f, r.hw_avx512_f) << r.name;
        EXPECT_EQ(cpu.hw_x64, r.x64) << r.name;
        EXPECT_EQ(cpu.vendor_intel, r.intel) << r.name;
        EXPECT_EQ(cpu.vendor_amd, r.amd) << r.name;
        // Expected true in every row, whatever the answers hold, so os_x64 comes from none of
        // these fields.
        EXPECT_TRUE(cpu.os_x64) << r.name;
        // With the switch argument false, simd.avx2 follows os_avx and hw_avx2 alone: the 0x1 row
        // has hw_avx2 but no OS support and gets false.
        simd_availability simd(cpu, false);
        EXPECT_EQ(simd.avx2, r.simd_avx2) << r.name;
        EXPECT_EQ(simd.avx512_f, r.simd_avx512_f) << r.name;
        // Every row expects avx512_bw to equal avx512_f, because modern_intel sets the BW bit
        // together with F.
        EXPECT_EQ(simd.avx512_bw, r.simd_avx512_f) << r.name;
        EXPECT_FALSE(simd.avx512_cd) << r.name;
        EXPECT_EQ(simd.sse4_1, r.simd_sse4_1) << r.name;
        EXPECT_EQ(simd.sse2, true) << r.name;
        // In these rows an empty problem text goes exactly with SSE4.1 being available; only the
        // old row lacks it and gets a message.
        EXPECT_EQ(ks::processor_support_problem(simd).empty(), r.simd_sse4_1) << r.name;
    }
}

TEST(cpu_x86, every_bit_lands_on_its_flag)
{
    using cpu_x86 = FeatureDetector::cpu_x86;
    // The enumerators follow the order of the word array below, so r.r indexes the register to
    // write.
    enum reg { eax, ebx, ecx, edx };
    const struct {
        int leaf; // 1, 7 or 0x80000001 as 81
        reg r;
        int index;
        bool cpu_x86::*flag;
    } rows[] = {
        {1, edx, 23, &cpu_x86::hw_mmx},     {81, edx, 29, &cpu_x86::hw_x64},         {81, ecx, 5, &cpu_x86::hw_abm},
        {1, ecx, 30, &cpu_x86::hw_rdrand},  {7, ebx, 3, &cpu_x86::hw_bmi1},          {7, ebx, 8, &cpu_x86::hw_bmi2},
        {7, ebx, 19, &cpu_x86::hw_adx},     {7, ecx, 0, &cpu_x86::hw_prefetchwt1},   {7, ebx, 14, &cpu_x86::hw_mpx},
        {1, edx, 25, &cpu_x86::hw_sse},     {1, edx, 26, &cpu_x86::hw_sse2},         {1, ecx, 0, &cpu_x86::hw_sse3},
        {1, ecx, 9, &cpu_x86::hw_ssse3},    {1, ecx, 19, &cpu_x86::hw_sse41},        {1, ecx, 20, &cpu_x86::hw_sse42},
        {81, ecx, 6, &cpu_x86::hw_sse4a},   {1, ecx, 25, &cpu_x86::hw_aes},          {7, ebx, 29, &cpu_x86::hw_sha},
        {1, ecx, 28, &cpu_x86::hw_avx},     {81, ecx, 11, &cpu_x86::hw_xop},         {1, ecx, 12, &cpu_x86::hw_fma3},
        {81, ecx, 16, &cpu_x86::hw_fma4},   {7, ebx, 5, &cpu_x86::hw_avx2},          {7, ebx, 16, &cpu_x86::hw_avx512_f},
        {7, ebx, 26, &cpu_x86::hw_avx512_pf}, {7, ebx, 27, &cpu_x86::hw_avx512_er}, {7, ebx, 28, &cpu_x86::hw_avx512_cd},
        {7, ebx, 31, &cpu_x86::hw_avx512_vl}, {7, ebx, 30, &cpu_x86::hw_avx512_bw}, {7, ebx, 17, &cpu_x86::hw_avx512_dq},
        {7, ebx, 21, &cpu_x86::hw_avx512_ifma}, {7, ecx, 1, &cpu_x86::hw_avx512_vbmi},
    };
    for (const auto& r : rows) {
        answers a;
        // Max leaf 7 and max extended leaf 0x80000001 make both leaves readable; xcr0 is never
        // set, so only hw_ flags can turn on.
        a.leaf0.eax = 7;
        a.extended0.eax = 0x80000001u;
        FeatureDetector::cpu_x86::registers& regs = r.leaf == 1 ? a.leaf1 : r.leaf == 7 ? a.leaf7 : a.extended1;
        uint32_t* word[] = {&regs.eax, &regs.ebx, &regs.ecx, &regs.edx};
        *word[r.r] = bit(r.index);
        auto cpu = cpu_x86::decoded(a);
        EXPECT_TRUE(cpu.*r.flag) << "leaf " << r.leaf << " bit " << r.index;
        // Counting every listed flag catches a bit that also switches on a neighbour; a count of
        // one needs a default answers with no other bits set.
        int set = 0;
        for (const auto& other : rows)
            set += cpu.*other.flag;
        EXPECT_EQ(set, 1) << "leaf " << r.leaf << " bit " << r.index;
    }
}

TEST(simd_availability, avx2_switch)
{
    const struct {
        const char* value;
        bool disables;
    } values[] = {{nullptr, false}, {"", false}, {"0", false}, {"1", true}, {"yes", true}};
    // Unset, empty and "0" leave AVX2 on, while both "1" and "yes" turn it off.
    for (const auto& v : values)
        EXPECT_EQ(ks::avx2_switch_disables(v.value), v.disables) << (v.value ? v.value : "(unset)");

    auto cpu = FeatureDetector::cpu_x86::decoded(modern_intel());
    // Passing true applies the switch: only avx2 drops, while avx and avx512_f stay on for the
    // decoded modern_intel answers.
    simd_availability switched(cpu, true);
    EXPECT_FALSE(switched.avx2);
    EXPECT_TRUE(switched.avx);
    EXPECT_TRUE(switched.avx512_f);

    // The process-wide record honours the switch as this process was started (ctest runs
    // this executable once with HALVARO_DISABLE_AVX2=1).
    const auto& host = FeatureDetector::cpu_x86::instance();
    // Recomputed from the host record and the variable as this run sees it, so the same
    // expectation holds with and without the variable set.
    bool expected = host.os_avx && host.hw_avx2 && !ks::avx2_switch_disables(std::getenv("HALVARO_DISABLE_AVX2"));
    EXPECT_EQ(simd_availability::instance().avx2, expected);
    EXPECT_EQ(ks::avx2_disabled_by_environment(), ks::avx2_switch_disables(std::getenv("HALVARO_DISABLE_AVX2")));
}

TEST(simd_availability, this_build_host_can_run_the_program)
{
    EXPECT_EQ(ks::processor_support_problem(simd_availability::instance()), "");
    EXPECT_TRUE(ks::check_processor_support());
}

TEST(simd_debug, register_text)
{
    __m128i lanes = _mm_setr_epi32(1, 2, 3, 4);
    // Each 32-bit lane prints as hex with its bytes in memory order, so 1 (bytes 01 00 00 00)
    // reads 0x01000000, followed by the lanes as unsigned decimals.
    EXPECT_EQ(ks::stringify_m128i(lanes), "0x01000000,0x02000000,0x03000000,0x04000000 1,2,3,4");
    // The named form prefixes "v: " and ends with a space; -1 appears as 0xFFFFFFFF and
    // 4294967295, and 0xAB as 0xAB000000 and 171.
    EXPECT_EQ(ks::stringify_m128i("v", _mm_setr_epi32(-1, 0xAB, 0, 0)), "v: 0xFFFFFFFF,0xAB000000,0x00000000,0x00000000 4294967295,171,0,0 ");
    alignas(32) uint32_t wide[8] = {1, 2, 3, 4, 5, 6, 7, 0x10203040};
    __m256i wide_vector;
    // Copied byte for byte, so lane order equals array order; 0x10203040 shows up reversed as
    // 0x40302010 and as the decimal 270544960.
    std::memcpy(&wide_vector, wide, 32);
    EXPECT_EQ(ks::stringify_m256i(wide_vector),
              "0x01000000,0x02000000,0x03000000,0x04000000,0x05000000,0x06000000,0x07000000,0x40302010 "
              "1,2,3,4,5,6,7,270544960");
}
