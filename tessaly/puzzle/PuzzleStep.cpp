#include "tessaly/puzzle/PuzzleStep.h"

#include <algorithm>
#include <cstring>
#include <limits>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
// Counting with 512-bit vectors, for the CPUs that have them.
#define TESSALY_VECTOR_COUNTING 1
#endif

namespace tessaly {

namespace {

// How many pairs ahead of the one being counted the table is fetched into
// the cache when it is read in memory order: the row of a pair to come, not
// the bytes a fixed distance on, so that in a tree of few of the taxa only
// rows that are read are fetched.
constexpr std::size_t PREFETCH_PAIRS = 64;

// The tree's taxa a whose quartet with x pairs x with a, from the row of
// the pair; WORDS is the number of 64-bit words a row spans.
template <int WORDS>
__attribute__((always_inline)) inline std::int64_t countRow(const unsigned char* row, const std::uint64_t* present)
{
    std::int64_t count = 0;
    for (int w = 0; w < WORDS; ++w) {
        std::uint64_t word;
        std::memcpy(&word, row + 8 * w, sizeof word);
        count += __builtin_popcountll(word & present[w]);
    }
    return count;
}

// The same count word by word, for the memory order.
template <int WORDS>
struct WordRows {
    std::uint64_t present[WORDS];

    explicit WordRows(const PuzzleScratch& s) { std::memcpy(present, s.present.data(), sizeof present); }
    __attribute__((always_inline)) std::int64_t count(const unsigned char* row) const
    {
        return countRow<WORDS>(row, present);
    }
};

#ifdef TESSALY_VECTOR_COUNTING
// The same count in one 512-bit load and a vector popcount: a row of up to
// 64 bytes in a handful of instructions. The load takes only the row's
// words, so that it stays inside the table.
struct VectorRows {
    __m512i present;
    __mmask8 words;

    __attribute__((target("avx512f,avx512vl,avx512vpopcntdq"))) VectorRows(const PuzzleScratch& s,
                                                                            std::size_t rowBytes)
        : present(_mm512_loadu_si512(s.present.data())),
          words(static_cast<__mmask8>((1u << ((rowBytes + 7) / 8)) - 1))
    {
    }
    __attribute__((target("avx512f,avx512vl,avx512vpopcntdq"))) std::int64_t count(const unsigned char* row) const
    {
        const __m512i bits = _mm512_and_si512(_mm512_maskz_loadu_epi64(words, row), present);
        // A word's count fits a byte: the eight bytes side by side, then summed.
        const __m128i counts = _mm512_maskz_cvtepi64_epi8(0xff, _mm512_popcnt_epi64(bits));
        return _mm_cvtsi128_si64(_mm_sad_epu8(counts, _mm_setzero_si128()));
    }
};
#endif

// Sums into s.inside, at every inner node, the counts of the pairs that
// meet there (one leaf under each child) and of those below; each pair of
// leaves meets at exactly one node. across(left, right) gives the counts
// of the pairs that meet at the node of those two children.
template <typename Across>
__attribute__((always_inline)) inline void sumAtNodes(const PuzzleTree& tree, PuzzleScratch& s, Across across)
{
    const auto& nodes = tree.nodes();
    for (int node : tree.postOrder()) {
        const PuzzleTree::Node& at = nodes[static_cast<std::size_t>(node)];
        if (at.taxon >= 0) {
            s.inside[static_cast<std::size_t>(node)] = 0;
            continue;
        }
        const std::size_t left = static_cast<std::size_t>(at.child[0]);
        const std::size_t right = static_cast<std::size_t>(at.child[1]);
        s.inside[static_cast<std::size_t>(node)] = s.inside[left] + s.inside[right] + across(left, right);
    }
}

// A row of the sums spans a whole number of 16-lane vectors.
std::size_t sumsStride(std::size_t leaves)
{
    return (leaves + 16) / 16 * 16;
}

// Tree order: the sums of the pairs' counts over the leaf positions in
// text order, s.prefix[a * sumsStride(leaves) + b] for a <= b the sum over the
// pairs i < j with i < a and j < b, row a + 1 from row a and the running
// sum of leaf a's counts with the leaves after it. The loops are the same
// for every tree shape, so that their branches are foreseen, and the rows
// of the pairs come in tree order, which costs nothing while the table lies
// in the cache.
template <int WORDS>
__attribute__((always_inline)) inline void countInTreeOrder(const std::vector<int>& taxa, const unsigned char* rows,
                                                            PuzzleScratch& s)
{
    std::uint64_t present[WORDS];
    std::memcpy(present, s.present.data(), sizeof present);
    const std::size_t leaves = taxa.size();
    const std::size_t stride = sumsStride(leaves);
    std::int32_t* above = s.prefix.data();
    for (std::size_t a = 0; a < leaves; ++a, above += stride) {
        std::int32_t* below = above + stride;
        const int ta = taxa[a];
        const std::size_t triangleA = s.triangleAt[a];
        const std::size_t columnA = s.columnAt[a];
        std::int32_t running = 0;
        below[a + 1] = above[a + 1];
        for (std::size_t j = a + 1; j < leaves; ++j) {
            // The row of the pair, larger taxon's triangle and smaller's
            // column, chosen without a branch: which of two taxa is the
            // larger is a coin toss that a branch would mispredict.
            const std::size_t aAbove = triangleA + s.columnAt[j];
            const std::size_t jAbove = s.triangleAt[j] + columnA;
            const std::size_t select = std::size_t(0) - static_cast<std::size_t>(ta > taxa[j]);
            running +=
                static_cast<std::int32_t>(countRow<WORDS>(rows + ((aAbove & select) | (jAbove & ~select)), present));
            below[j + 1] = above[j + 1] + running;
        }
    }
}

#ifdef TESSALY_VECTOR_COUNTING
// countInTreeOrder eight pairs at a time: their rows gathered, masked and
// counted in one vector, whose running sum is taken in the register. Row
// a + 1 first takes leaf a's running sums alone, so that the rows do not
// wait for one another, and then the rows are summed down the columns.
// Below the diagonal the rows keep what an earlier step left: the sums
// there are not read.
template <int WORDS>
__attribute__((target("avx512f,avx512vl,avx512vpopcntdq"))) void countInTreeOrderInVectors(
    const std::vector<int>& taxa, const unsigned char* rows, PuzzleScratch& s)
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
            __m512i sum = zero;
            for (int w = 0; w < WORDS; ++w) {
                // A gather costs the same however few of its lanes are
                // used, so the last four or fewer take one of four.
                const __m512i word =
                    leaves - j <= 4
                        ? _mm512_maskz_inserti64x4(
                              0xff, zero,
                              _mm256_mmask_i64gather_epi64(_mm256_setzero_si256(), lanes,
                                                           _mm512_maskz_extracti64x4_epi64(0xf, at, 0), rows + 8 * w, 1),
                              0)
                        : _mm512_mask_i64gather_epi64(zero, lanes, at, rows + 8 * w, 1);
                sum = _mm512_add_epi64(sum, _mm512_popcnt_epi64(_mm512_and_si512(word, presentWord[w])));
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
#endif

// The row offsets of the tree's leaves in tree order (the pair b < c lies
// at the triangle of c plus the column of b), and the tree's taxa, which
// lie below 128.
void placeLeaves(const PuzzleTree& tree, const QuartetTable& table, PuzzleScratch& s)
{
    const std::vector<int>& taxa = tree.leafTaxa();
    s.triangleAt.resize(taxa.size());
    s.columnAt.resize(taxa.size());
    std::uint64_t low = 0;
    std::uint64_t high = 0;
    for (std::size_t i = 0; i < taxa.size(); ++i) {
        const unsigned taxon = static_cast<unsigned>(taxa[i]);
        s.triangleAt[i] = table.triangleOffset(taxa[i]);
        s.columnAt[i] = table.columnOffset(taxa[i]);
        const std::uint64_t bit = std::uint64_t(1) << (taxon % 64);
        low |= taxon < 64 ? bit : 0;
        high |= taxon < 64 ? 0 : bit;
    }
    // The present taxa in the bytes of a row, as in edgePenalties.
    unsigned char bytes[64] = {};
    for (int k = 0; k < 8; ++k) {
        bytes[k] = static_cast<unsigned char>(low >> (8 * k));
        bytes[8 + k] = static_cast<unsigned char>(high >> (8 * k));
    }
    s.present.resize(8);
    std::memcpy(s.present.data(), bytes, sizeof bytes);
    const std::size_t stride = sumsStride(taxa.size());
    s.prefix.resize(stride * (taxa.size() + 1));
    std::fill(s.prefix.begin(), s.prefix.begin() + static_cast<std::ptrdiff_t>(stride), 0);
}

// An edge separates the leaves [f, e) of its subtree from the rest; with
// P the sums above, the pairs it separates count P[f][e] - P[f][f] with the
// smaller leaf before f, and P[e][m] - P[e][e] - P[f][m] + P[f][e] with it
// inside: 2 P[f][e] + ending[e] - starting[f], with the leaf positions'
// terms taken once.
void penaltiesFromSums(const PuzzleTree& tree, PuzzleScratch& s)
{
    const std::size_t leaves = tree.leafTaxa().size();
    const std::size_t stride = sumsStride(leaves);
    const std::int32_t* sums = s.prefix.data();
    s.ending.resize(leaves + 1);
    s.starting.resize(leaves + 1);
    for (std::size_t a = 0; a <= leaves; ++a) {
        const std::int32_t* row = sums + a * stride;
        s.ending[a] = std::int64_t(row[leaves]) - row[a];
        s.starting[a] = std::int64_t(row[leaves]) + row[a];
    }
    const std::vector<int>& order = tree.postOrder();
    const int* firsts = tree.firstLeaf().data();
    const int* ends = tree.endLeaf().data();
    // The edges are the post-order but for its last two nodes.
    const std::size_t edges = order.size() - 2;
    s.penalty.resize(edges);
    for (std::size_t k = 0; k < edges; ++k) {
        const std::size_t v = static_cast<std::size_t>(order[k]);
        const std::size_t f = static_cast<std::size_t>(firsts[v]);
        const std::size_t e = static_cast<std::size_t>(ends[v]);
        s.penalty[k] = 2 * std::int64_t(sums[f * stride + e]) + s.ending[e] - s.starting[f];
    }
}

// Memory order: counts every pair {b, c} of the tree's taxa for c ascending
// and b ascending below it, the order in which the table holds the rows, so
// that the table is read forwards however the taxa lie in the tree. A count
// goes to the matrix in the row of c's leaf position and the column of b's,
// one row at a time, and to both leaves' sums.
template <typename Rows>
__attribute__((always_inline)) inline void countInMemoryOrder(const QuartetTable& table, int x, const Rows& counter,
                                                              PuzzleScratch& s)
{
    const std::size_t leaves = s.ascending.size();
    // A row straddles up to two cache lines: both ends are fetched.
    const std::size_t lastByte = table.rowBytes() - 1;
    for (std::size_t ci = 1; ci < leaves; ++ci) {
        const unsigned char* rows = table.rowsBelow(x, s.ascending[ci]);
        const unsigned char* next = ci + 1 < leaves ? table.rowsBelow(x, s.ascending[ci + 1]) : rows;
        const std::size_t at = static_cast<std::size_t>(s.positionOf[ci]);
        std::uint16_t* counts = &s.pairCount[at * leaves];
        std::int64_t total = 0;
        for (std::size_t bi = 0; bi < ci; ++bi) {
            const unsigned char* row = rows + s.columnAt[bi];
            // The pairs past the end of this c's rows are those of the next
            // c; in the few c below PREFETCH_PAIRS the fetch may miss.
            const bool here = bi + PREFETCH_PAIRS < ci;
            const std::size_t ahead = std::min(here ? bi + PREFETCH_PAIRS : bi + PREFETCH_PAIRS - ci, leaves - 1);
            const unsigned char* fetched = (here ? rows : next) + s.columnAt[ahead];
            __builtin_prefetch(fetched);
            __builtin_prefetch(fetched + lastByte);
            const std::int64_t count = counter.count(row);
            const std::size_t other = static_cast<std::size_t>(s.positionOf[bi]);
            counts[other] = static_cast<std::uint16_t>(count);
            s.pairSum[other] += count;
            total += count;
        }
        s.pairSum[at] += total;
    }
}

// Then the counts of the pairs that meet at each node from the matrix. The
// leaves under the first child come just before those under the second,
// so each leaf's pairs across are one run of its matrix row; a pair's count
// is in one of its two leaves' rows, the other place holds zero.
void sumInside(const PuzzleTree& tree, PuzzleScratch& s)
{
    const std::size_t leaves = s.ascending.size();
    // The counts in the rows [rowFrom, rowTo) and the columns [from, to).
    auto block = [&](std::size_t rowFrom, std::size_t rowTo, std::size_t from, std::size_t to) {
        std::int64_t sum = 0;
        for (std::size_t i = rowFrom; i < rowTo; ++i) {
            const std::uint16_t* row = &s.pairCount[i * leaves];
            std::uint32_t rowTotal = 0;
            for (std::size_t j = from; j < to; ++j)
                rowTotal += row[j];
            sum += rowTotal;
        }
        return sum;
    };
    const std::vector<int>& first = tree.firstLeaf();
    const std::vector<int>& end = tree.endLeaf();
    sumAtNodes(tree, s, [&](std::size_t left, std::size_t right) {
        const std::size_t leftFrom = static_cast<std::size_t>(first[left]);
        const std::size_t leftTo = static_cast<std::size_t>(end[left]);
        const std::size_t rightFrom = static_cast<std::size_t>(first[right]);
        const std::size_t rightTo = static_cast<std::size_t>(end[right]);
        return block(leftFrom, leftTo, rightFrom, rightTo) + block(rightFrom, rightTo, leftFrom, leftTo);
    });
}

template <int WORDS>
__attribute__((always_inline)) inline void countPairs(const PuzzleTree& tree, int x, const QuartetTable& table,
                                                      PuzzleScratch& s)
{
    if (table.taxa() < MEMORY_ORDER_FROM) {
#ifdef TESSALY_VECTOR_COUNTING
        if (s.counting == PairCounting::vector) {
            countInTreeOrderInVectors<WORDS>(tree.leafTaxa(), table.rowsOf(x), s);
            return;
        }
#endif
        countInTreeOrder<WORDS>(tree.leafTaxa(), table.rowsOf(x), s);
    } else {
        countInMemoryOrder(table, x, WordRows<WORDS>(s), s);
        sumInside(tree, s);
    }
}

__attribute__((target_clones("popcnt", "default")))
void countPairsOfRows(const PuzzleTree& tree, int x, const QuartetTable& table, int words, PuzzleScratch& s)
{
    switch (words) {
    case 1: countPairs<1>(tree, x, table, s); break;
    case 2: countPairs<2>(tree, x, table, s); break;
    case 3: countPairs<3>(tree, x, table, s); break;
    case 4: countPairs<4>(tree, x, table, s); break;
    case 5: countPairs<5>(tree, x, table, s); break;
    case 6: countPairs<6>(tree, x, table, s); break;
    case 7: countPairs<7>(tree, x, table, s); break;
    default: countPairs<8>(tree, x, table, s); break;
    }
}

#ifdef TESSALY_VECTOR_COUNTING
// The memory order with the vector count, inlined whole so that the count
// takes the vector instructions.
__attribute__((target("avx512f,avx512vl,avx512vpopcntdq"), flatten)) void countPairsInVectors(
    const PuzzleTree& tree, int x, const QuartetTable& table, PuzzleScratch& s)
{
    countInMemoryOrder(table, x, VectorRows(s, table.rowBytes()), s);
    sumInside(tree, s);
}
#endif

// The row offsets of the tree's taxa in memory order: the pair b < c lies
// at the triangle of c plus the column of b; the columns are kept per entry
// of `ascending`, with each entry's leaf position.
void placeTaxa(const PuzzleTree& tree, const QuartetTable& table, const unsigned char* bytes, PuzzleScratch& s)
{
    const std::vector<int>& taxa = tree.leafTaxa();
    const std::size_t leaves = taxa.size();
    s.ascending.clear();
    for (int taxon = 0; taxon < table.taxa(); ++taxon) {
        if ((bytes[taxon / 8] >> (taxon % 8)) & 1u)
            s.ascending.push_back(taxon);
    }
    s.leafOf.resize(static_cast<std::size_t>(table.taxa()));
    for (std::size_t i = 0; i < leaves; ++i)
        s.leafOf[static_cast<std::size_t>(taxa[i])] = static_cast<int>(i);
    s.positionOf.resize(leaves);
    s.columnAt.resize(leaves);
    for (std::size_t k = 0; k < leaves; ++k) {
        s.positionOf[k] = s.leafOf[static_cast<std::size_t>(s.ascending[k])];
        s.columnAt[k] = table.columnOffset(s.ascending[k]);
    }
    s.pairCount.assign(leaves * leaves, 0);
}

// The least of the penalties and how many edges have it: loops without
// branches on the penalties, which no predictor foresees, in vectors where
// the CPU has them.
__attribute__((target_clones("avx2", "default"))) std::uint64_t countLeast(const std::int64_t* penalty,
                                                                           std::size_t edges, std::int64_t& least)
{
    std::int64_t lowest = std::numeric_limits<std::int64_t>::max();
    for (std::size_t e = 0; e < edges; ++e)
        lowest = std::min(lowest, penalty[e]);
    std::uint64_t count = 0;
    for (std::size_t e = 0; e < edges; ++e)
        count += penalty[e] == lowest ? 1 : 0;
    least = lowest;
    return count;
}

} // namespace

unsigned long long PuzzleScratch::bytesFor(int n)
{
    // Per node (2n at most) two 64-bit counts, per taxon three ints and
    // five 64-bit words: 84 bytes a taxon, counted as 88, twice that as
    // vectors grow; the present taxa's bits and the vectors' own blocks. Then the
    // sums over the leaf order of a small table, twice as they grow, or the
    // pair matrix, made at its size.
    const unsigned long long taxa = static_cast<unsigned long long>(n);
    const unsigned long long square = n < MEMORY_ORDER_FROM ? 2 * taxa * sumsStride(taxa) * sizeof(std::int32_t)
                                                            : taxa * taxa * sizeof(std::uint16_t);
    return 2 * 88 * taxa + 64 + 13 * 32 + square;
}

PairCounting fastestPairCounting()
{
#ifdef TESSALY_VECTOR_COUNTING
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl") &&
        __builtin_cpu_supports("avx512vpopcntdq"))
        return PairCounting::vector;
#endif
    return PairCounting::plain;
}

std::vector<PairCounting> pairCountingsOfThisCpu()
{
    std::vector<PairCounting> ways{PairCounting::plain};
    if (fastestPairCounting() == PairCounting::vector)
        ways.push_back(PairCounting::vector);
    return ways;
}

void edgePenalties(const PuzzleTree& tree, int x, const QuartetTable& table, PuzzleScratch& s)
{
    const int words = static_cast<int>((table.rowBytes() + 7) / 8);
    if (table.taxa() < MEMORY_ORDER_FROM) {
        placeLeaves(tree, table, s);
        countPairsOfRows(tree, x, table, words, s);
        penaltiesFromSums(tree, s);
        return;
    }

    // The bytes of the present taxa in the layout of a row, so that a row
    // and this mask match word for word on any byte order.
    unsigned char bytes[64] = {};
    for (int taxon : tree.leafTaxa())
        bytes[taxon / 8] |= static_cast<unsigned char>(1u << (taxon % 8));
    s.present.resize(8);
    std::memcpy(s.present.data(), bytes, sizeof bytes);
    const std::size_t leaves = tree.leafTaxa().size();
    placeTaxa(tree, table, bytes, s);

    s.pairSum.assign(leaves + 1, 0);
    s.inside.resize(tree.nodes().size());
#ifdef TESSALY_VECTOR_COUNTING
    if (s.counting == PairCounting::vector)
        countPairsInVectors(tree, x, table, s);
    else
#endif
        countPairsOfRows(tree, x, table, words, s);

    // An edge separates its subtree's leaves from the rest: the pairs it
    // separates are all pairs with one leaf inside, less twice those with
    // both inside.
    std::int64_t running = 0;
    for (std::size_t i = 0; i < leaves; ++i) {
        const std::int64_t sum = s.pairSum[i];
        s.pairSum[i] = running;
        running += sum;
    }
    s.pairSum[leaves] = running;
    const std::vector<int>& order = tree.postOrder();
    const std::vector<int>& first = tree.firstLeaf();
    const std::vector<int>& end = tree.endLeaf();
    const std::size_t edges = order.size() - 2;
    s.penalty.resize(edges);
    for (std::size_t k = 0; k < edges; ++k) {
        const std::size_t v = static_cast<std::size_t>(order[k]);
        s.penalty[k] = s.pairSum[static_cast<std::size_t>(end[v])] - s.pairSum[static_cast<std::size_t>(first[v])] -
                       2 * s.inside[v];
    }
}

void puzzleStep(PuzzleTree& tree, int x, const QuartetTable& table, int draw, PuzzleScratch& s)
{
    edgePenalties(tree, x, table, s);
    const std::vector<std::int64_t>& penalty = s.penalty;
    std::int64_t least;
    const std::uint64_t candidates = countLeast(penalty.data(), penalty.size(), least);
    unsigned skip = static_cast<unsigned>(static_cast<unsigned>(draw) % candidates);
    for (std::size_t e = 0;; ++e) {
        if (penalty[e] == least && skip-- == 0) {
            tree.linkAt(e, x);
            return;
        }
    }
}

} // namespace tessaly
