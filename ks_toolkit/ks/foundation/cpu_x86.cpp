/*
 * Detects x86 processor features once per process. read_host gathers the raw CPUID leaves and,
 * where allowed, the XCR0 register; decoded turns those answers into the flag members. Because the
 * two steps are separate, tests can decode made-up answers without touching the processor. Where
 * CPUID is not available, every answer stays zero, which leaves every flag false except os_x64 on
 * 64-bit builds.
 */
#include "ks/foundation/cpu_x86.h"

#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#define KS_HAVE_CPUID 1
#endif

namespace FeatureDetector {

namespace {

bool bit(uint32_t value, int index)
{
    return (value >> index) & 1u;
}

#ifdef KS_HAVE_CPUID
cpu_x86::registers cpuid(uint32_t leaf, uint32_t subleaf = 0)
{
    cpu_x86::registers r;
    __cpuid_count(leaf, subleaf, r.eax, r.ebx, r.ecx, r.edx);
    return r;
}

// EDX becomes the high half and EAX the low half of the result; ECX is set to 0 for the read.
uint64_t xgetbv0()
{
    uint32_t low = 0, high = 0;
    // Encoded by hand so that this file needs no -mxsave.
    __asm__ volatile(".byte 0x0f, 0x01, 0xd0" : "=a"(low), "=d"(high) : "c"(0));
    return (static_cast<uint64_t>(high) << 32) | low;
}
#endif

} // namespace

cpu_x86::cpu_x86()
{
    detect_host();
}

const cpu_x86& cpu_x86::instance()
{
    static const cpu_x86 detected;
    return detected;
}

// Assigning a freshly decoded record resets every flag first, because decoded starts from a blank
// object.
void cpu_x86::detect_host()
{
    *this = decoded(read_host());
}

cpu_x86::cpuid_answers cpu_x86::read_host()
{
    cpuid_answers a;
#ifdef KS_HAVE_CPUID
    a.leaf0 = cpuid(0);
    a.leaf1 = cpuid(1);
    // XGETBV faults unless the operating system has enabled XSAVE (OSXSAVE, leaf 1 ECX bit 27).
    if (bit(a.leaf1.ecx, 27))
        a.xcr0 = xgetbv0();
    // Leaf 7 and the extended leaf are read only when the highest leaf reported by the earlier
    // query reaches them; otherwise their registers stay zero.
    if (a.leaf0.eax >= 7)
        a.leaf7 = cpuid(7, 0);
    a.extended0 = cpuid(0x80000000u);
    if (a.extended0.eax >= 0x80000001u)
        a.extended1 = cpuid(0x80000001u);
#endif
    return a;
}

cpu_x86 cpu_x86::decoded(const cpuid_answers& a)
{
    // The blank constructor skips detection, so the result depends only on the given answers.
    cpu_x86 cpu{blank{}};
    cpu.decode_into(a);
    return cpu;
}

void cpu_x86::decode_into(const cpuid_answers& a)
{
    os_x64 = sizeof(void*) == 8;

    const registers& l1 = a.leaf1;
    // xcr0 counts only when OSXSAVE (bit 27) and AVX (bit 28) are both set. os_avx needs XCR0 bits
    // 1 and 2 (0x6), and os_avx512 needs those plus bits 5, 6 and 7 (0xE6).
    if (bit(l1.ecx, 27) && bit(l1.ecx, 28)) {
        os_avx = (a.xcr0 & 0x6) == 0x6;
        os_avx512 = os_avx && (a.xcr0 & 0xE6) == 0xE6;
    }

    // The vendor string is the 12 bytes of EBX, EDX and ECX in that order; the thirteenth byte
    // stays zero to end it.
    char vendor[13] = {};
    std::memcpy(vendor + 0, &a.leaf0.ebx, 4);
    std::memcpy(vendor + 4, &a.leaf0.edx, 4);
    std::memcpy(vendor + 8, &a.leaf0.ecx, 4);
    vendor_intel = std::strcmp(vendor, "GenuineIntel") == 0;
    vendor_amd = std::strcmp(vendor, "AuthenticAMD") == 0;

    // Each group is decoded only if the processor reported its leaf, so the zeroed registers of
    // unsupported leaves are never read as features.
    uint32_t max_leaf = a.leaf0.eax;
    if (max_leaf >= 1) {
        hw_mmx = bit(l1.edx, 23);
        hw_sse = bit(l1.edx, 25);
        hw_sse2 = bit(l1.edx, 26);
        hw_sse3 = bit(l1.ecx, 0);
        hw_ssse3 = bit(l1.ecx, 9);
        hw_sse41 = bit(l1.ecx, 19);
        hw_sse42 = bit(l1.ecx, 20);
        hw_aes = bit(l1.ecx, 25);
        hw_avx = bit(l1.ecx, 28);
        hw_fma3 = bit(l1.ecx, 12);
        hw_rdrand = bit(l1.ecx, 30);
    }
    if (max_leaf >= 7) {
        const registers& l7 = a.leaf7;
        hw_avx2 = bit(l7.ebx, 5);
        hw_bmi1 = bit(l7.ebx, 3);
        hw_bmi2 = bit(l7.ebx, 8);
        hw_adx = bit(l7.ebx, 19);
        hw_mpx = bit(l7.ebx, 14);
        hw_sha = bit(l7.ebx, 29);
        hw_prefetchwt1 = bit(l7.ecx, 0);
        hw_avx512_f = bit(l7.ebx, 16);
        hw_avx512_cd = bit(l7.ebx, 28);
        hw_avx512_pf = bit(l7.ebx, 26);
        hw_avx512_er = bit(l7.ebx, 27);
        hw_avx512_vl = bit(l7.ebx, 31);
        hw_avx512_bw = bit(l7.ebx, 30);
        hw_avx512_dq = bit(l7.ebx, 17);
        hw_avx512_ifma = bit(l7.ebx, 21);
        hw_avx512_vbmi = bit(l7.ecx, 1);
    }
    if (a.extended0.eax >= 0x80000001u) {
        const registers& e1 = a.extended1;
        hw_x64 = bit(e1.edx, 29);
        hw_abm = bit(e1.ecx, 5);
        hw_sse4a = bit(e1.ecx, 6);
        hw_fma4 = bit(e1.ecx, 16);
        hw_xop = bit(e1.ecx, 11);
    }
}

} // namespace FeatureDetector
