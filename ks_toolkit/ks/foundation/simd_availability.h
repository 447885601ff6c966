#pragma once
#include "ks/foundation/cpu_x86.h"

// Which vector instruction sets the image kernels may use, built once per process from the
// processor's flags. AVX and AVX-512 count only when the operating system saves their register
// state. Kernel choice: `simd_availability::instance().avx2` selects the AVX2 kernel.
class simd_availability {
public:
    static const simd_availability& instance();

    // avx2_switched_off clears avx2 (the environment switch HALVARO_DISABLE_AVX2).
    simd_availability(const FeatureDetector::cpu_x86& cpu, bool avx2_switched_off);

    bool sse = false;
    bool sse2 = false;
    bool sse3 = false;
    bool ssse3 = false;
    bool sse4_1 = false;
    bool sse4_2 = false;
    bool avx = false;
    bool avx2 = false;
    bool avx512_f = false;
    bool avx512_bw = false;
    bool avx512_cd = false;
    bool avx512_dq = false;
    bool avx512_er = false;
    bool avx512_ifma = false;
    bool avx512_pf = false;
    bool avx512_vbmi = false;
    bool avx512_vl = false;
};

namespace ks {

// Whether a value of HALVARO_DISABLE_AVX2 turns the AVX2 kernels off: any value except
// unset, empty and "0".
bool avx2_switch_disables(const char* value);
// HALVARO_DISABLE_AVX2 as read once per process.
bool avx2_disabled_by_environment();

} // namespace ks
