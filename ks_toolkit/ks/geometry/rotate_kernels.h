#pragma once
#include <cstdint>

// Band kernels of the free rotation, on plain pixel rows. The rotation entry points pick one per
// call; the tests call both directly against a scalar reference of their own.
namespace ks::rotation {

struct kernel_arguments {
    const uint8_t* source = nullptr; // pixel (0, 0) of the source
    int64_t source_stride = 0;       // bytes from one source row to the next
    int width = 0;                   // of source and target alike
    int height = 0;
    int channels = 4;                // bytes per pixel: 1, 3 or 4
    uint8_t* target = nullptr;       // pixel (0, 0) of the result
    int64_t target_stride = 0;
    float sine = 0;                  // of the angle in radians, single precision
    float cosine = 1;
    bool bilinear = true;
    // Source pixels of eight bytes, 16-bit red, green, blue and alpha words, read as their high
    // bytes in blue, green, red, alpha order (the 8-bit reduction of a 64-bit image). Only the
    // span functions below read such sources.
    bool wide_source = false;
};

// Writes the result rows first_row..last_row (inclusive), every column of them.
void rotate_rows_sse41(const kernel_arguments& arguments, int first_row, int last_row);
// Eight pixels a step; falls back to the SSE4.1 rows where a gather index could pass 2^31.
void rotate_rows_avx2(const kernel_arguments& arguments, int first_row, int last_row);

// Bilinear result pixels x_begin..x_end - 1 of row y of a four-channel rotation, written from
// out on; the same values as the row kernels give, for a narrow or a wide source.
void rotate_span_sse41(const kernel_arguments& arguments, int y, int x_begin, int x_end, uint8_t* out);
void rotate_span_avx2(const kernel_arguments& arguments, int y, int x_begin, int x_end, uint8_t* out);
using span_function = void (*)(const kernel_arguments&, int, int, int, uint8_t*);
// The span function that a rotation started now would run.
span_function selected_span();

// True when every gather index of the AVX2 steps (pixel index for four channels, byte index
// for one) fits in a signed 32-bit integer.
bool gather_indices_fit(const kernel_arguments& arguments);

// Which kernel the rotation entry points run. Tests force one to compare both in one process;
// everything else leaves it automatic (the AVX2 flag of simd_availability decides). A forced
// AVX2 path on a processor without AVX2 runs the SSE4.1 kernel.
enum class kernel_choice { automatic, avx2, sse41 };
void force_kernel_for_tests(kernel_choice choice);
// The kernel that a rotation started now would run.
using kernel_function = void (*)(const kernel_arguments&, int, int);
kernel_function selected_kernel();

// Writes every result row with the selected kernel, in bands of whole rows on all cores; the
// target is the caller's (a kept one is not touched anywhere else).
void rotate_all_rows(const kernel_arguments& arguments);

} // namespace ks::rotation
