// The weighted step's sums with 512-bit vectors, 128 taxa of a row at a
// time.
#include "tessaly/puzzle/WeightSums.h"

#include <immintrin.h>

namespace tessaly {

namespace {

// A row's weights of the tree's taxa, 64 bytes at a time: the halves
// masked, the high ones shifted down and added to the low ones, and a sum
// of absolute differences against zero, which adds eight bytes into each
// 64-bit lane. CHUNKS is the number of 64-byte pieces a row spans; a read
// past a row's end stays inside the weights, and the mask is 0 there.
template <int CHUNKS>
struct VectorRows {
    __m512i present[CHUNKS];

    TESSALY_AVX512_KERNEL explicit VectorRows(const unsigned char* bytes)
    {
        for (int k = 0; k < CHUNKS; ++k)
            present[k] = _mm512_loadu_si512(bytes + 64 * k);
    }
    TESSALY_AVX512_KERNEL std::int64_t sum(const unsigned char* row) const
    {
        const __m512i zero = _mm512_setzero_si512();
        const __m512i low = _mm512_set1_epi8(0x0f);
        __m512i lanes = zero;
        for (int k = 0; k < CHUNKS; ++k) {
            const __m512i halves = _mm512_and_si512(_mm512_loadu_si512(row + 64 * k), present[k]);
            const __m512i bytes =
                _mm512_add_epi8(_mm512_and_si512(halves, low), _mm512_and_si512(_mm512_srli_epi16(halves, 4), low));
            lanes = _mm512_add_epi64(lanes, _mm512_sad_epu8(bytes, zero));
        }
        // The eight lanes added in halves.
        const __m256i half = _mm256_add_epi64(_mm512_maskz_extracti64x4_epi64(0xf, lanes, 0),
                                              _mm512_maskz_extracti64x4_epi64(0xf, lanes, 1));
        const __m128i quarter = _mm_add_epi64(_mm256_castsi256_si128(half), _mm256_extracti128_si256(half, 1));
        return _mm_cvtsi128_si64(_mm_add_epi64(quarter, _mm_unpackhi_epi64(quarter, quarter)));
    }
};

template <int CHUNKS>
TESSALY_AVX512_KERNEL __attribute__((flatten)) void sumInChunks(const WeightSumRun& run)
{
    sumInMemoryOrder(run, VectorRows<CHUNKS>(run.present));
}

} // namespace

TESSALY_AVX512_KERNEL void sumWeightsAvx512(const WeightSumRun& run)
{
    switch ((run.rowBytes + 63) / 64) {
    case 1: sumInChunks<1>(run); break;
    case 2: sumInChunks<2>(run); break;
    case 3: sumInChunks<3>(run); break;
    default: sumInChunks<4>(run); break;
    }
}

} // namespace tessaly
