/*
 * Builds the process-wide instruction-set flags from the processor detector and the environment
 * switch. instance() constructs its static object on the first call, so later calls see the same
 * flags and later changes to the environment are not noticed.
 */
#include "ks/foundation/simd_availability.h"

#include <cstdlib>
#include <cstring>

const simd_availability& simd_availability::instance()
{
    static const simd_availability sa(FeatureDetector::cpu_x86::instance(), ks::avx2_disabled_by_environment());
    return sa;
}

simd_availability::simd_availability(const FeatureDetector::cpu_x86& cpu, bool avx2_switched_off)
{
    sse = cpu.hw_sse;
    sse2 = cpu.hw_sse2;
    sse3 = cpu.hw_sse3;
    ssse3 = cpu.hw_ssse3;
    sse4_1 = cpu.hw_sse41;
    sse4_2 = cpu.hw_sse42;
    // Without operating-system support, the AVX flags keep their false defaults even when the
    // processor reports them.
    if (cpu.os_avx) {
        avx = cpu.hw_avx;
        avx2 = cpu.hw_avx2 && !avx2_switched_off;
    }
    if (cpu.os_avx512) {
        avx512_f = cpu.hw_avx512_f;
        avx512_bw = cpu.hw_avx512_bw;
        avx512_cd = cpu.hw_avx512_cd;
        avx512_dq = cpu.hw_avx512_dq;
        avx512_er = cpu.hw_avx512_er;
        avx512_ifma = cpu.hw_avx512_ifma;
        avx512_pf = cpu.hw_avx512_pf;
        avx512_vbmi = cpu.hw_avx512_vbmi;
        avx512_vl = cpu.hw_avx512_vl;
    }
}

namespace ks {

bool avx2_switch_disables(const char* value)
{
    // Examples: unset, "" and "0" keep AVX2; "1", "00" or "no" switch it off.
    return value != nullptr && value[0] != '\0' && std::strcmp(value, "0") != 0;
}

bool avx2_disabled_by_environment()
{
    static const bool disabled = avx2_switch_disables(std::getenv("HALVARO_DISABLE_AVX2"));
    return disabled;
}

} // namespace ks
