/*
 * Turns aligned sequences into bit masks, one bit per column, and counts a quartet's column
 * classes by combining those masks word by word and counting bits. The constructor fills the
 * presence masks on the calling thread, then the pair masks on the pool's threads; counting only
 * reads them. Two gaps compare as equal in a pair mask, so countClasses has to cut each one to the
 * columns where all four taxa are present before it reads a class from it.
 */
#include "tessaly/quartet/ColumnMasks.h"

#include "tessaly/quartet/SitePatterns.h"

#include <algorithm>
#include <utility>

namespace tessaly {

namespace {

// Needs i < j. Pairs are packed by their larger taxon: (2, 5) sits at 5 * 4 / 2 + 2 = 12, after
// the 10 pairs among taxa 0 to 4.
std::size_t pairIndex(std::size_t i, std::size_t j)
{
    return j * (j - 1) / 2 + i;
}

// The range may span at most 64 columns; bits past a shorter last range stay 0.
std::uint64_t wordWhere(const std::string& s, std::size_t first, std::size_t end, char gap)
{
    std::uint64_t word = 0;
    for (std::size_t column = first; column < end; ++column)
        word |= std::uint64_t(s[column] != gap) << (column - first);
    return word;
}

std::uint64_t wordWhereEqual(const std::string& s, const std::string& t, std::size_t first, std::size_t end)
{
    std::uint64_t word = 0;
    for (std::size_t column = first; column < end; ++column)
        word |= std::uint64_t(s[column] == t[column]) << (column - first);
    return word;
}

} // namespace

ColumnMasks::ColumnMasks(const std::vector<std::string>& sequence, WorkerPool& pool)
{
    const std::size_t n = sequence.size();
    const std::size_t sites = n == 0 ? 0 : sequence[0].size();
    words_ = (sites + 63) / 64;
    present_.resize(n * words_);
    equal_.resize(n * (n - 1) / 2 * words_);
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t w = 0; w < words_; ++w)
            present_[i * words_ + w] = wordWhere(sequence[i], 64 * w, std::min(sites, 64 * w + 64), '-');

    // Columns compared per share.
    constexpr std::uint64_t SHARE = 1 << 22;
    const int workers = pool.sharesFor(n * (n - 1) / 2 * sites, SHARE);
    pool.run(workers, [&](int worker) {
        // Each j belongs to one worker, so no two write the same word and no lock is needed. Taxon
        // j brings j pairs, and striding evens that out: of 5 taxa, two workers get 6 and 4 pairs.
        for (std::size_t j = static_cast<std::size_t>(worker); j < n; j += static_cast<std::size_t>(workers))
            for (std::size_t i = 0; i < j; ++i)
                for (std::size_t w = 0; w < words_; ++w)
                    equal_[pairIndex(i, j) * words_ + w] =
                        wordWhereEqual(sequence[i], sequence[j], 64 * w, std::min(sites, 64 * w + 64));
    });
}

const std::uint64_t* ColumnMasks::equal(int i, int j) const
{
    // A pair is stored once, under its larger taxon; i and j must differ, as a taxon has no mask
    // with itself.
    if (j < i)
        std::swap(i, j);
    return &equal_[pairIndex(static_cast<std::size_t>(i), static_cast<std::size_t>(j)) * words_];
}

unsigned long long ColumnMasks::bytesFor(int n, unsigned long long sites)
{
    const unsigned long long taxa = static_cast<unsigned long long>(n);
    // For example, 4 taxa of 100 columns take (6 + 4) * 2 * 8 = 160 bytes.
    return (taxa * (taxa - 1) / 2 + taxa) * ((sites + 63) / 64) * 8;
}

// Each class is one pattern of equalities among the four characters; with
// the six pair masks restricted to the gap-free columns, the columns of a
// class are one conjunction of them.
__attribute__((target_clones("popcnt", "default")))
std::int64_t ColumnMasks::countClasses(int a, int b, int c, int d, std::int64_t* counts) const
{
    const std::uint64_t* pa = &present_[static_cast<std::size_t>(a) * words_];
    const std::uint64_t* pb = &present_[static_cast<std::size_t>(b) * words_];
    const std::uint64_t* pc = &present_[static_cast<std::size_t>(c) * words_];
    const std::uint64_t* pd = &present_[static_cast<std::size_t>(d) * words_];
    const std::uint64_t* eab = equal(a, b);
    const std::uint64_t* eac = equal(a, c);
    const std::uint64_t* ead = equal(a, d);
    const std::uint64_t* ebc = equal(b, c);
    const std::uint64_t* ebd = equal(b, d);
    const std::uint64_t* ecd = equal(c, d);

    std::int64_t k[NUM_CLASSES] = {};
    std::int64_t counted = 0;
    for (std::size_t w = 0; w < words_; ++w) {
        // This also clears the unused bits of the last word. The complements below may set them
        // again, but every class has a factor already cut to v.
        const std::uint64_t v = pa[w] & pb[w] & pc[w] & pd[w];
        const std::uint64_t ab = eab[w] & v, ac = eac[w] & v, ad = ead[w] & v;
        const std::uint64_t bc = ebc[w] & v, bd = ebd[w] & v, cd = ecd[w] & v;
        const std::uint64_t notABC = ~(ab | ac | bc);
        k[0] += __builtin_popcountll(ab & ac & ad);             // 1111
        k[1] += __builtin_popcountll(ab & ac & ~ad);            // 1112
        k[2] += __builtin_popcountll(ab & ad & ~ac);            // 1121
        // Equality is transitive, so few tests settle a class: given a = b and c = d, a != c rules
        // out the other three equalities.
        k[3] += __builtin_popcountll(ab & cd & ~ac);            // 1122
        k[4] += __builtin_popcountll(ab & ~(ac | ad | cd));     // 1123
        k[5] += __builtin_popcountll(ac & ad & ~ab);            // 1211
        k[6] += __builtin_popcountll(ac & bd & ~ab);            // 1212
        k[7] += __builtin_popcountll(ac & ~(ab | ad | bd));     // 1213
        k[8] += __builtin_popcountll(ad & bc & ~ab);            // 1221
        k[9] += __builtin_popcountll(bc & bd & ~ab);            // 1222
        k[10] += __builtin_popcountll(bc & ~(ab | ad | bd));    // 1223
        k[11] += __builtin_popcountll(ad & notABC);             // 1231
        k[12] += __builtin_popcountll(bd & notABC);             // 1232
        k[13] += __builtin_popcountll(cd & notABC);             // 1233
        counted += __builtin_popcountll(v);
    }
    std::int64_t classified = 0;
    for (int m = 0; m < NUM_CLASSES - 1; ++m) {
        counts[m] = k[m];
        classified += k[m];
    }
    counts[NUM_CLASSES - 1] = counted - classified;  // 1234: no two equal
    return counted;
}

} // namespace tessaly
