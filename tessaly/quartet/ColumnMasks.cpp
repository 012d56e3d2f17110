#include "tessaly/quartet/ColumnMasks.h"

#include "tessaly/quartet/ClassCounts.h"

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

ColumnMasks::ColumnMasks(const std::vector<std::string>& sequence, WorkerPool& pool, InstructionSet set)
    : set_(set)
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

void ColumnMasks::combineTriple(int b, int c, int d, std::uint64_t* triple) const
{
    const std::uint64_t* eBC = equal(b, c);
    const std::uint64_t* eBD = equal(b, d);
    const std::uint64_t* eCD = equal(c, d);
    const std::uint64_t* pb = present(b);
    const std::uint64_t* pc = present(c);
    const std::uint64_t* pd = present(d);
    for (std::size_t w = 0; w < words_; ++w) {
        const std::uint64_t v = pb[w] & pc[w] & pd[w];
        triple[w] = v;
        triple[words_ + w] = eBC[w] & v;
        triple[2 * words_ + w] = eBD[w] & v;
        triple[3 * words_ + w] = eCD[w] & v;
    }
}

ClassCountRun ColumnMasks::runFrom(int a, int b, int c, int d, const std::uint64_t* triple, int quartets) const
{
    ClassCountRun run;
    run.presentA = present(a);
    run.equalAB = equal(a, b);
    run.equalAC = equal(a, c);
    run.equalAD = equal(a, d);
    run.triple = triple;
    run.words = words_;
    run.quartets = quartets;
    return run;
}

void ColumnMasks::countClassesBelow(const std::uint64_t* triple, int b, int c, int d, int from, int to,
                                    std::int64_t* counts, std::int64_t* counted) const
{
    // The pairs of a with a larger taxon lie one after another for a
    // ascending, as do the taxa's gap-free columns.
    tessaly::countClasses(set_, runFrom(from, b, c, d, triple, to - from), counts, counted);
}

std::int64_t ColumnMasks::countClasses(int a, int b, int c, int d, std::int64_t* counts) const
{
    std::vector<std::uint64_t> triple(TRIPLE_MASKS * words_);
    combineTriple(b, c, d, triple.data());
    std::int64_t counted = 0;
    tessaly::countClasses(set_, runFrom(a, b, c, d, triple.data(), 1), counts, &counted);
    return counted;
}

} // namespace tessaly
