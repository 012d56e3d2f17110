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

// The tree order eight pairs at a time, their running sums taken in the
// register. Row a + 1 first takes leaf a's running sums alone, so that the
// rows do not wait for one another, and then the rows are summed down the
// columns. Below the diagonal the rows keep what an earlier step left: the
// sums there are not read.

// The running sums of a group of eight pairs' counts from `running`, their
// rows loaded one by one, which costs less than gathering them: the even
// rows beside the odd rows in each 128-bit block, then sorted into words. A
// row is read whole from its start, 8 or 16 bytes, which the table's
// padding keeps inside it. The lanes are stored to `to`; returns the sums.
template <int WORDS>
TESSALY_AVX512_KERNEL inline __m256i sumGroup(const unsigned char* const* rowOf, const __m512i* presentWord,
                                              __m256i running, __mmask8 lanes, std::int32_t* to)
{
    __m128i row[8];
    for (int i = 0; i < 8; ++i)
        row[i] = WORDS == 2 ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(rowOf[i]))
                            : _mm_loadl_epi64(reinterpret_cast<const __m128i*>(rowOf[i]));
    __m512i even = _mm512_castsi128_si512(row[0]);
    __m512i odd = _mm512_castsi128_si512(row[1]);
    even = _mm512_inserti64x2(even, row[2], 1);
    odd = _mm512_inserti64x2(odd, row[3], 1);
    even = _mm512_inserti64x2(even, row[4], 2);
    odd = _mm512_inserti64x2(odd, row[5], 2);
    even = _mm512_inserti64x2(even, row[6], 3);
    odd = _mm512_inserti64x2(odd, row[7], 3);
    __m512i sum = _mm512_popcnt_epi64(_mm512_and_si512(_mm512_unpacklo_epi64(even, odd), presentWord[0]));
    if (WORDS == 2)
        sum = _mm512_add_epi64(
            sum, _mm512_popcnt_epi64(_mm512_and_si512(_mm512_unpackhi_epi64(even, odd), presentWord[WORDS - 1])));
    // The running sum over the lanes in 32 bits: each lane plus those 1 and
    // 2 below it in its half, then the low half's last added to the high.
    __m256i sums = _mm512_cvtepi64_epi32(sum);
    sums = _mm256_add_epi32(sums, _mm256_slli_si256(sums, 4));
    sums = _mm256_add_epi32(sums, _mm256_slli_si256(sums, 8));
    sums = _mm256_mask_add_epi32(sums, 0xf0, sums, _mm256_permutevar8x32_epi32(sums, _mm256_set1_epi32(3)));
    sums = _mm256_add_epi32(sums, running);
    _mm256_mask_storeu_epi32(to, lanes, sums);
    return sums;
}

// Then each row of the sums plus those above it, 16 columns at a time.
TESSALY_AVX512_KERNEL void sumDownColumns(int leaves, PuzzleScratch& s)
{
    const int stride = static_cast<int>(sumsStride(static_cast<std::size_t>(leaves)));
    for (int column = 0; column < stride; column += 16) {
        std::int32_t* at = s.prefix.data() + stride + column;
        __m512i down = _mm512_setzero_si512();
        // Past row column + 16 the sums of these columns lie below the diagonal.
        const int rowsToSum = std::min(leaves, column + 16);
        for (int a = 0; a < rowsToSum; ++a, at += stride) {
            down = _mm512_add_epi32(down, _mm512_loadu_si512(at));
            _mm512_storeu_si512(at, down);
        }
    }
}

// The present taxa's words, each in every lane of a vector.
template <int WORDS>
TESSALY_AVX512_KERNEL inline void presentWords(const PuzzleScratch& s, __m512i* presentWord)
{
    for (int w = 0; w < WORDS; ++w)
        presentWord[w] = _mm512_set1_epi64(static_cast<long long>(s.present[static_cast<std::size_t>(w)]));
}

// A mirrored table: the rows of leaf a's pairs lie at a's triangle plus the
// other leaf's column. The groups of all rows in one loop, the next row
// taken where one ends: at 100 taxa 0.92 of the time of a loop per row.
// (Taking the next row by masks, without a branch, costs 1.1 of it.)
template <int WORDS>
TESSALY_AVX512_KERNEL void countInTreeOrderMirrored(const std::vector<int>& taxa, const unsigned char* rows,
                                                    PuzzleScratch& s)
{
    __m512i presentWord[WORDS];
    presentWords<WORDS>(s, presentWord);
    const int leaves = static_cast<int>(taxa.size());
    const int stride = static_cast<int>(sumsStride(taxa.size()));
    // Lanes past the leaves read the columns' padding, and their counts are
    // not stored.
    s.columnAt.resize(taxa.size() + 7, 0);
    // Held here: the vector stores could alias the vectors' own pointers.
    const std::size_t* triangle = s.triangleAt.data();
    const std::size_t* column = s.columnAt.data();
    const __m256i lastLane = _mm256_set1_epi32(7);
    std::int32_t* sums = s.prefix.data();
    int groups = 0;
    for (int a = 0; a < leaves; ++a) {
        sums[(a + 1) * stride + a + 1] = 0;
        groups += (leaves - a + 6) / 8;
    }
    int a = 0;
    int j = 1;
    std::int32_t* below = sums + stride;
    __m256i running = _mm256_setzero_si256();
    for (int g = 0; g < groups; ++g) {
        const int left = leaves - j;
        const __mmask8 lanes = static_cast<__mmask8>(0xffu >> (8 - std::min(left, 8)));
        const unsigned char* rowsOfA = rows + triangle[a];
        const unsigned char* rowOf[8];
        for (int i = 0; i < 8; ++i)
            rowOf[i] = rowsOfA + column[j + i];
        const __m256i sum = sumGroup<WORDS>(rowOf, presentWord, running, lanes, below + j + 1);
        const bool rowEnds = left <= 8;
        running = _mm256_maskz_permutexvar_epi32(static_cast<__mmask8>(rowEnds ? 0 : 0xff), lastLane, sum);
        a += rowEnds;
        j = rowEnds ? a + 1 : j + 8;
        below += rowEnds ? stride : 0;
    }
    sumDownColumns(leaves, s);
}

// A table that holds each row once: a pair's row lies at the larger
// taxon's triangle plus the smaller's column, chosen lane by lane.
template <int WORDS>
TESSALY_AVX512_KERNEL void countInTreeOrderOnce(const std::vector<int>& taxa, const unsigned char* rows,
                                                PuzzleScratch& s)
{
    __m512i presentWord[WORDS];
    presentWords<WORDS>(s, presentWord);
    const int leaves = static_cast<int>(taxa.size());
    const int stride = static_cast<int>(sumsStride(taxa.size()));
    const long long* triangle = reinterpret_cast<const long long*>(s.triangleAt.data());
    const long long* column = reinterpret_cast<const long long*>(s.columnAt.data());
    const __m256i lastLane = _mm256_set1_epi32(7);
    std::int32_t* below = s.prefix.data() + stride;
    for (int a = 0; a < leaves; ++a, below += stride) {
        const __m256i ta = _mm256_set1_epi32(taxa[static_cast<std::size_t>(a)]);
        const __m512i triangleA = _mm512_set1_epi64(triangle[a]);
        const __m512i columnA = _mm512_set1_epi64(column[a]);
        __m256i running = _mm256_setzero_si256();
        below[a + 1] = 0;
        for (int j = a + 1; j < leaves; j += 8) {
            const __mmask8 lanes = leaves - j >= 8 ? __mmask8(0xff) : __mmask8((1u << (leaves - j)) - 1);
            const __m256i tj = _mm256_maskz_loadu_epi32(lanes, taxa.data() + j);
            const __m512i aAbove = _mm512_add_epi64(triangleA, _mm512_maskz_loadu_epi64(lanes, column + j));
            const __m512i jAbove = _mm512_add_epi64(_mm512_maskz_loadu_epi64(lanes, triangle + j), columnA);
            // Lanes past the leaves find some row of x's.
            alignas(64) long long offset[8];
            _mm512_store_si512(offset, _mm512_mask_blend_epi64(_mm256_cmpgt_epi32_mask(ta, tj), jAbove, aAbove));
            const unsigned char* rowOf[8];
            for (int i = 0; i < 8; ++i)
                rowOf[i] = rows + offset[i];
            running = _mm256_permutexvar_epi32(lastLane,
                                               sumGroup<WORDS>(rowOf, presentWord, running, lanes, below + j + 1));
        }
    }
    sumDownColumns(leaves, s);
}

} // namespace

TESSALY_AVX512_KERNEL void countInTreeOrderAvx512(int words, bool mirrored, const std::vector<int>& taxa,
                                                  const unsigned char* rows, PuzzleScratch& s)
{
    if (mirrored) {
        if (words == 1)
            countInTreeOrderMirrored<1>(taxa, rows, s);
        else
            countInTreeOrderMirrored<2>(taxa, rows, s);
    } else {
        if (words == 1)
            countInTreeOrderOnce<1>(taxa, rows, s);
        else
            countInTreeOrderOnce<2>(taxa, rows, s);
    }
}

// Inlined whole, so that the loop takes the vector count.
TESSALY_AVX512_KERNEL __attribute__((flatten)) void countInMemoryOrderAvx512(const QuartetTable& table, int x,
                                                                             PuzzleScratch& s)
{
    pairs::countInMemoryOrderWith(table, x, VectorRows(s, table.rowBytes()), s);
}

// Which of the eight edges from `from` have the least penalty, one bit each.
struct LeastOfEight {
    const std::int64_t* penalty;
    std::size_t edges;
    __m512i lowest;

    TESSALY_AVX512_KERNEL unsigned operator()(std::size_t from) const
    {
        const __mmask8 lanes = edges - from >= 8 ? __mmask8(0xff) : static_cast<__mmask8>((1u << (edges - from)) - 1);
        return static_cast<unsigned>(
            _mm512_mask_cmpeq_epi64_mask(lanes, _mm512_maskz_loadu_epi64(lanes, penalty + from), lowest));
    }
};

// Eight edges to a mask: one pass counts the least, another finds the
// mask that holds the chosen edge.
TESSALY_AVX512_KERNEL __attribute__((flatten)) std::size_t leastEdgeAvx512(const std::int64_t* penalty,
                                                                           std::size_t edges, std::int64_t least,
                                                                           unsigned draw)
{
    const LeastOfEight marks{penalty, edges, _mm512_set1_epi64(least)};
    unsigned count = 0;
    for (std::size_t from = 0; from < edges; from += 8)
        count += static_cast<unsigned>(__builtin_popcount(marks(from)));
    return pairs::chosenEdge(count, draw, marks);
}

} // namespace tessaly
