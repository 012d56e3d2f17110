// The pair counts with 512-bit vectors and their popcount.
#include "tessaly/puzzle/PairCountsWords.h"

#include <algorithm>

#include <immintrin.h>

namespace tessaly {

namespace {

// A row of up to 64 bytes in one load and a vector popcount. The load
// takes only the row's words, so that it stays inside the table.
struct VectorRows {
    __m512i present;
    __mmask8 words;

    TESSALY_AVX512_KERNEL VectorRows(const PuzzleScratch& s, std::size_t rowBytes)
        : present(_mm512_loadu_si512(s.present.data())),
          words(static_cast<__mmask8>((1u << ((rowBytes + 7) / 8)) - 1))
    {
    }
    TESSALY_AVX512_KERNEL std::int64_t count(const unsigned char* row) const
    {
        const __m512i bits = _mm512_and_si512(_mm512_maskz_loadu_epi64(words, row), present);
        // A word's count fits a byte: the eight bytes side by side, then summed.
        const __m128i counts = _mm512_maskz_cvtepi64_epi8(0xff, _mm512_popcnt_epi64(bits));
        return _mm_cvtsi128_si64(_mm_sad_epu8(counts, _mm_setzero_si128()));
    }
};

// The tree order eight pairs at a time: their rows loaded, masked and
// counted in one vector, whose running sum is taken in the register. A row
// is read whole from its start, 8 or 16 bytes, which the table's padding
// keeps inside it. Row
// a + 1 first takes leaf a's running sums alone, so that the rows do not
// wait for one another, and then the rows are summed down the columns.
// Below the diagonal the rows keep what an earlier step left: the sums
// there are not read.
template <int WORDS>
TESSALY_AVX512_KERNEL void countInTreeOrderInVectors(const std::vector<int>& taxa, const unsigned char* rows,
                                                     PuzzleScratch& s)
{
    __m512i presentWord[WORDS];
    for (int w = 0; w < WORDS; ++w)
        presentWord[w] = _mm512_set1_epi64(static_cast<long long>(s.present[static_cast<std::size_t>(w)]));
    const int leaves = static_cast<int>(taxa.size());
    const int stride = static_cast<int>(sumsStride(taxa.size()));
    const long long* triangle = reinterpret_cast<const long long*>(s.triangleAt.data());
    const long long* column = reinterpret_cast<const long long*>(s.columnAt.data());
    const __m512i zero = _mm512_setzero_si512();
    const __m512i lastLane = _mm512_set1_epi64(7);
    std::int32_t* below = s.prefix.data() + stride;
    for (int a = 0; a < leaves; ++a, below += stride) {
        const __m256i ta = _mm256_set1_epi32(taxa[static_cast<std::size_t>(a)]);
        const __m512i triangleA = _mm512_set1_epi64(triangle[a]);
        const __m512i columnA = _mm512_set1_epi64(column[a]);
        __m512i running = zero;
        below[a + 1] = 0;
        for (int j = a + 1; j < leaves; j += 8) {
            const __mmask8 lanes = leaves - j >= 8 ? __mmask8(0xff) : __mmask8((1u << (leaves - j)) - 1);
            const __m256i tj = _mm256_maskz_loadu_epi32(lanes, taxa.data() + j);
            const __m512i aAbove = _mm512_add_epi64(triangleA, _mm512_maskz_loadu_epi64(lanes, column + j));
            const __m512i jAbove = _mm512_add_epi64(_mm512_maskz_loadu_epi64(lanes, triangle + j), columnA);
            const __m512i at = _mm512_mask_blend_epi64(_mm256_cmpgt_epi32_mask(ta, tj), jAbove, aAbove);
            __m512i sum;
            {
                // The eight rows loaded one by one, which costs less than
                // gathering them (0.77 of the time at 100 taxa): the even
                // rows beside the odd rows in each 128-bit block, then
                // sorted into words. Lanes past the leaves read some row of
                // x's and are not stored.
                alignas(64) long long offset[8];
                _mm512_store_si512(offset, at);
                __m128i row[8];
                for (int i = 0; i < 8; ++i)
                    row[i] = WORDS == 2 ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows + offset[i]))
                                        : _mm_loadl_epi64(reinterpret_cast<const __m128i*>(rows + offset[i]));
                __m512i even = _mm512_castsi128_si512(row[0]);
                __m512i odd = _mm512_castsi128_si512(row[1]);
                even = _mm512_inserti64x2(even, row[2], 1);
                odd = _mm512_inserti64x2(odd, row[3], 1);
                even = _mm512_inserti64x2(even, row[4], 2);
                odd = _mm512_inserti64x2(odd, row[5], 2);
                even = _mm512_inserti64x2(even, row[6], 3);
                odd = _mm512_inserti64x2(odd, row[7], 3);
                sum = _mm512_popcnt_epi64(_mm512_and_si512(_mm512_unpacklo_epi64(even, odd), presentWord[0]));
                if (WORDS == 2)
                    sum = _mm512_add_epi64(sum, _mm512_popcnt_epi64(_mm512_and_si512(_mm512_unpackhi_epi64(even, odd),
                                                                                     presentWord[WORDS - 1])));
            }
            // The running sum over the lanes: each lane plus those 1, 2 and
            // 4 below it.
            sum = _mm512_add_epi64(sum, _mm512_maskz_alignr_epi64(0xff, sum, zero, 7));
            sum = _mm512_add_epi64(sum, _mm512_maskz_alignr_epi64(0xff, sum, zero, 6));
            sum = _mm512_add_epi64(sum, _mm512_maskz_alignr_epi64(0xff, sum, zero, 4));
            sum = _mm512_add_epi64(sum, running);
            running = _mm512_maskz_permutexvar_epi64(0xff, lastLane, sum);
            _mm256_mask_storeu_epi32(below + j + 1, lanes, _mm512_maskz_cvtepi64_epi32(lanes, sum));
        }
    }
    for (int column = 0; column < stride; column += 16) {
        std::int32_t* at = s.prefix.data() + stride + column;
        __m512i down = zero;
        // Past row column + 16 the sums of these columns lie below the diagonal.
        const int rowsToSum = std::min(leaves, column + 16);
        for (int a = 0; a < rowsToSum; ++a, at += stride) {
            down = _mm512_add_epi32(down, _mm512_loadu_si512(at));
            _mm512_storeu_si512(at, down);
        }
    }
}

} // namespace

TESSALY_AVX512_KERNEL void countInTreeOrderAvx512(int words, const std::vector<int>& taxa, const unsigned char* rows,
                                                  PuzzleScratch& s)
{
    if (words == 1)
        countInTreeOrderInVectors<1>(taxa, rows, s);
    else
        countInTreeOrderInVectors<2>(taxa, rows, s);
}

// Inlined whole, so that the loop takes the vector count.
TESSALY_AVX512_KERNEL __attribute__((flatten)) void countInMemoryOrderAvx512(const QuartetTable& table, int x,
                                                                             PuzzleScratch& s)
{
    pairs::countInMemoryOrderWith(table, x, VectorRows(s, table.rowBytes()), s);
}

TESSALY_AVX512_KERNEL __attribute__((flatten)) std::uint64_t countLeastAvx512(const std::int64_t* penalty,
                                                                              std::size_t edges, std::int64_t& least)
{
    return pairs::countLeastIn<InstructionSet::avx512>(penalty, edges, least);
}

} // namespace tessaly
