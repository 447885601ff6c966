#pragma once

namespace ks {

// Which kernel family the filters run: the AVX2 flag of simd_availability (which the
// environment switch HALVARO_DISABLE_AVX2 clears for the whole process), unless a test has
// forced a family with force_filter_kernels.
bool filters_use_avx2();

enum class filter_kernels { automatic, sse2, avx2 };

// Internal, for tests that compare both families in one process: forces the family for every
// filter call that starts afterwards. AVX2 is only forced on a processor (and operating
// system) that has it; otherwise the SSE2 family runs. Not to be changed while filters run.
void force_filter_kernels(filter_kernels family);

} // namespace ks
