#pragma once
#include <cstdint>

namespace FeatureDetector {

// Processor feature flags from CPUID, and the operating system's register-state support from
// XGETBV. The processor flags say what the processor offers, nothing about the operating
// system: AVX code may run only with os_avx, AVX-512 code only with os_avx512.
class cpu_x86 {
public:
    struct registers {
        uint32_t eax = 0, ebx = 0, ecx = 0, edx = 0;
    };

    // The raw answers detection is decoded from; xcr0 counts only when leaf 1 reports
    // OSXSAVE and AVX (it is read from the processor only when OSXSAVE is set).
    struct cpuid_answers {
        registers leaf0;
        registers leaf1;
        registers leaf7;
        registers extended0;
        registers extended1;
        uint64_t xcr0 = 0;
    };

    cpu_x86();

    // The process-wide record, detected once (thread-safe) and kept until exit.
    static const cpu_x86& instance();

    void detect_host();
    static cpuid_answers read_host();
    // The flags of a processor that gives these answers; tests feed it made-up processors.
    static cpu_x86 decoded(const cpuid_answers& answers);

private:
    struct blank {};
    explicit cpu_x86(blank) {}
    void decode_into(const cpuid_answers& answers);

public:
    bool vendor_amd = false;
    bool vendor_intel = false;
    bool os_x64 = false;
    bool os_avx = false;
    bool os_avx512 = false;
    bool hw_mmx = false;
    bool hw_x64 = false;
    bool hw_abm = false;
    bool hw_rdrand = false;
    bool hw_bmi1 = false;
    bool hw_bmi2 = false;
    bool hw_adx = false;
    bool hw_prefetchwt1 = false;
    bool hw_mpx = false;
    bool hw_sse = false;
    bool hw_sse2 = false;
    bool hw_sse3 = false;
    bool hw_ssse3 = false;
    bool hw_sse41 = false;
    bool hw_sse42 = false;
    bool hw_sse4a = false;
    bool hw_aes = false;
    bool hw_sha = false;
    bool hw_avx = false;
    bool hw_xop = false;
    bool hw_fma3 = false;
    bool hw_fma4 = false;
    bool hw_avx2 = false;
    bool hw_avx512_f = false;
    bool hw_avx512_pf = false;
    bool hw_avx512_er = false;
    bool hw_avx512_cd = false;
    bool hw_avx512_vl = false;
    bool hw_avx512_bw = false;
    bool hw_avx512_dq = false;
    bool hw_avx512_ifma = false;
    bool hw_avx512_vbmi = false;
};

} // namespace FeatureDetector
