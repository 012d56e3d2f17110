// The class counts with 512-bit vectors: a quartet's 500 columns are one
// vector per mask.
#include "tessaly/quartet/ClassCounts.h"

#include <immintrin.h>

// GCC 12's shift and unpack intrinsics start from an undefined vector,
// which it then warns of as maybe uninitialized.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

namespace tessaly {

namespace {

// Each 64-bit lane's count of a mask is at most 64, so four classes share a
// lane in 16-bit fields, which hold the sum of a quartet's lanes over up to
// this many vectors of columns (65535 / (8 x 64)).
constexpr std::size_t VECTORS_PER_SUM = 127;

// The sums over the eight lanes of four vectors of 16-bit fields: the 16
// fields in order, field f of vector v at 4 v + f.
TESSALY_AVX512_KERNEL inline __m256i sumLanes(__m512i p0, __m512i p1, __m512i p2, __m512i p3)
{
    // Each 128-bit block: its two lanes summed, the first vector's beside
    // the second's; then the blocks summed in pairs, and the pairs.
    const __m512i x01 = _mm512_add_epi64(_mm512_unpacklo_epi64(p0, p1), _mm512_unpackhi_epi64(p0, p1));
    const __m512i x23 = _mm512_add_epi64(_mm512_unpacklo_epi64(p2, p3), _mm512_unpackhi_epi64(p2, p3));
    const __m512i y = _mm512_add_epi64(_mm512_shuffle_i64x2(x01, x23, _MM_SHUFFLE(2, 0, 2, 0)),
                                       _mm512_shuffle_i64x2(x01, x23, _MM_SHUFFLE(3, 1, 3, 1)));
    const __m512i z = _mm512_add_epi64(y, _mm512_shuffle_i64x2(y, y, _MM_SHUFFLE(2, 3, 0, 1)));
    const __m512i order = _mm512_set_epi64(0, 0, 0, 0, 5, 4, 1, 0);
    return _mm512_castsi512_si256(_mm512_permutexvar_epi64(order, z));
}

TESSALY_AVX512_KERNEL inline __m512i packed(const __m512i* count)
{
    return _mm512_add_epi64(_mm512_add_epi64(count[0], _mm512_slli_epi64(count[1], 16)),
                            _mm512_add_epi64(_mm512_slli_epi64(count[2], 32), _mm512_slli_epi64(count[3], 48)));
}

} // namespace

TESSALY_AVX512_KERNEL void countClassesAvx512(const ClassCountRun& run, std::int64_t* counts, std::int64_t* counted)
{
    const std::size_t words = run.words;
    const std::size_t vectors = (words + 7) / 8;
    for (int q = 0; q < run.quartets; ++q) {
        const std::size_t at = static_cast<std::size_t>(q) * words;
        __m512i total[2] = {_mm512_setzero_si512(), _mm512_setzero_si512()};
        for (std::size_t from = 0; from < vectors; from += VECTORS_PER_SUM) {
            __m512i sum[4] = {_mm512_setzero_si512(), _mm512_setzero_si512(), _mm512_setzero_si512(),
                              _mm512_setzero_si512()};
            const std::size_t to = from + VECTORS_PER_SUM < vectors ? from + VECTORS_PER_SUM : vectors;
            for (std::size_t vector = from; vector < to; ++vector) {
                const std::size_t w = 8 * vector;
                const __mmask8 lanes = words - w >= 8 ? __mmask8(0xff) : __mmask8((1u << (words - w)) - 1);
                const __m512i a = _mm512_maskz_loadu_epi64(lanes, run.presentA + at + w);
                const __m512i v = _mm512_and_si512(a, _mm512_maskz_loadu_epi64(lanes, run.triple + w));
                const __m512i in[7] = {
                    v,
                    _mm512_and_si512(_mm512_maskz_loadu_epi64(lanes, run.equalAB + at + w), v),
                    _mm512_and_si512(_mm512_maskz_loadu_epi64(lanes, run.equalAC + at + w), v),
                    _mm512_and_si512(_mm512_maskz_loadu_epi64(lanes, run.equalAD + at + w), v),
                    _mm512_and_si512(_mm512_maskz_loadu_epi64(lanes, run.triple + words + w), a),
                    _mm512_and_si512(_mm512_maskz_loadu_epi64(lanes, run.triple + 2 * words + w), a),
                    _mm512_and_si512(_mm512_maskz_loadu_epi64(lanes, run.triple + 3 * words + w), a),
                };
                __m512i mask[16];
                classMasks(in, mask);
                mask[15] = v;
                __m512i count[16];
                for (int m = 0; m < 16; ++m)
                    count[m] = _mm512_popcnt_epi64(mask[m]);
                for (int g = 0; g < 4; ++g)
                    sum[g] = _mm512_add_epi64(sum[g], packed(count + 4 * g));
            }
            const __m256i fields = sumLanes(sum[0], sum[1], sum[2], sum[3]);
            total[0] = _mm512_add_epi64(total[0], _mm512_cvtepu16_epi64(_mm256_castsi256_si128(fields)));
            total[1] = _mm512_add_epi64(total[1], _mm512_cvtepu16_epi64(_mm256_extracti128_si256(fields, 1)));
        }
        std::int64_t* out = counts + static_cast<std::size_t>(q) * NUM_CLASSES;
        _mm512_storeu_si512(out, total[0]);
        _mm512_mask_storeu_epi64(out + 8, 0x7f, total[1]);
        counted[q] = _mm_extract_epi64(_mm512_extracti64x2_epi64(total[1], 3), 1);
    }
}

} // namespace tessaly
