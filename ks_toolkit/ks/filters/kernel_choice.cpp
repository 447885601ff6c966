/*
 * Picks the kernel family for filter calls. A forced family, stored atomically, wins, but a forced
 * AVX2 still needs the processor to have it; otherwise the process-wide availability flag decides.
 */
#include "ks/filters/kernel_choice.h"

#include "ks/foundation/simd_availability.h"

#include <atomic>

namespace ks {
namespace {

std::atomic<int> forced{int(filter_kernels::automatic)};

bool processor_has_avx2()
{
    static const bool has = simd_availability(FeatureDetector::cpu_x86::instance(), false).avx2;
    return has;
}

} // namespace

bool filters_use_avx2()
{
    switch (filter_kernels(forced.load())) {
    case filter_kernels::sse2: return false;
    case filter_kernels::avx2: return processor_has_avx2();
    case filter_kernels::automatic: break;
    }
    return simd_availability::instance().avx2;
}

void force_filter_kernels(filter_kernels family)
{
    forced.store(int(family));
}

} // namespace ks
