#pragma once
// Gathers for the AVX2 row passes that walk eight rows at once, one row per lane. Include only
// from *_avx2.cpp files; internal linkage on purpose (see window_walk.h).
#include "ks/filters/byte_plane.h"

#include <immintrin.h>

#include <climits>

namespace ks {
namespace {

class row_gather {
public:
    explicit row_gather(const byte_plane& plane)
        : stride(plane.stride)
        , byte_gather(plane.width >= 4 && plane.stride <= INT_MAX / 8)
        , offsets(_mm256_setr_epi32(0, int(stride), int(2 * stride), int(3 * stride), int(4 * stride),
                                    int(5 * stride), int(6 * stride), int(7 * stride)))
        , big(plane.stride > INT_MAX / 8)
    {
    }

    // Byte x of the eight rows starting at `rows`, each in its own lane. A lane reads the 4
    // bytes ending at byte x, or the row's first 4 near its start, so no read leaves the row.
    __m256i byte_column(const uint8_t* rows, int x) const
    {
        if (byte_gather) {
            if (x >= 3)
                return _mm256_srli_epi32(_mm256_i32gather_epi32(reinterpret_cast<const int*>(rows + x - 3), offsets, 1), 24);
            __m256i first = _mm256_i32gather_epi32(reinterpret_cast<const int*>(rows), offsets, 1);
            return _mm256_and_si256(_mm256_srl_epi32(first, _mm_cvtsi32_si128(8 * x)), _mm256_set1_epi32(0xFF));
        }
        return _mm256_setr_epi32(rows[x], rows[stride + x], rows[2 * stride + x], rows[3 * stride + x], rows[4 * stride + x],
                                 rows[5 * stride + x], rows[6 * stride + x], rows[7 * stride + x]);
    }

    // Four-byte pixel x of the eight rows.
    __m256i pixel_column(const uint8_t* rows, int x) const
    {
        if (!big)
            return _mm256_i32gather_epi32(reinterpret_cast<const int*>(rows + 4 * std::ptrdiff_t(x)), offsets, 1);
        alignas(32) int32_t v[8];
        for (int k = 0; k < 8; ++k)
            __builtin_memcpy(&v[k], rows + k * stride + 4 * std::ptrdiff_t(x), 4);
        return _mm256_load_si256(reinterpret_cast<const __m256i*>(v));
    }

private:
    std::ptrdiff_t stride;
    bool byte_gather;
    __m256i offsets;
    bool big;
};

} // namespace
} // namespace ks
