// Filling the quartet table: every quartet is scored once, into two bits
// per quartet in colexicographic order, and the rows are then written from
// those bits, each taxon's rows by one thread.
#include "tessaly/quartet/QuartetTable.h"

#include "tessaly/parallel/Workers.h"
#include "tessaly/quartet/ColumnMasks.h"
#include "tessaly/quartet/Counting.h"
#include "tessaly/quartet/SitePatterns.h"
#include "tessaly/quartet/TopologyScore.h"

#include "common/Interrupt.h"

#include <algorithm>
#include <atomic>

namespace tessaly {

namespace {

// Quartets scored per claim of a thread; a multiple of 4, so that no two
// threads write the same byte of the codes.
constexpr std::int64_t CHUNK = 4096;

// binomial[k][v] = C(v, k) for k = 1 .. 4: the colexicographic rank of the
// quartet s0 < s1 < s2 < s3 is C(s0, 1) + C(s1, 2) + C(s2, 3) + C(s3, 4).
struct Ranks {
    std::vector<std::int64_t> binomial[5];

    explicit Ranks(int n)
    {
        for (int k = 1; k <= 4; ++k)
            for (int v = 0; v <= n; ++v)
                binomial[k].push_back(ncr(v, k));
    }

    std::int64_t rank(const int* s) const
    {
        return binomial[1][s[0]] + binomial[2][s[1]] + binomial[3][s[2]] + binomial[4][s[3]];
    }

    // The quartet of a rank: its largest taxon first.
    void unrank(std::int64_t rank, int* s) const
    {
        for (int k = 4; k >= 1; --k) {
            int v = k - 1;
            while (binomial[k][static_cast<std::size_t>(v + 1)] <= rank)
                ++v;
            s[k - 1] = v;
            rank -= binomial[k][static_cast<std::size_t>(v)];
        }
    }
};

int codeAt(const std::vector<unsigned char>& codes, std::int64_t rank)
{
    return (codes[static_cast<std::size_t>(rank / 4)] >> (2 * (rank % 4))) & 3;
}

} // namespace

QuartetTableFill fillQuartetTable(const std::vector<std::string>& sequence, int threads)
{
    const int n = static_cast<int>(sequence.size());
    const std::int64_t quartets = ncr(n, 4);
    const Ranks ranks(n);
    QuartetTableFill fill;
    std::vector<unsigned char> codes(static_cast<std::size_t>((quartets + 3) / 4), 0);
    {
        const ColumnMasks masks(sequence, threads);
        std::atomic<std::int64_t> nextChunk{0};
        std::atomic<std::uint64_t> tied{0};
        const int workers = static_cast<int>(std::max<std::int64_t>(1, std::min<std::int64_t>(threads, quartets / CHUNK + 1)));
        runWorkers(workers, [&](int) {
            std::uint64_t ownTies = 0;
            for (;;) {
                const std::int64_t first = CHUNK * nextChunk++;
                if (first >= quartets || pendingSignal() != 0)
                    break;
                const std::int64_t last = std::min(quartets, first + CHUNK);
                int s[4];
                ranks.unrank(first, s);
                for (std::int64_t rank = first; rank < last; ++rank, nextQuartet(s)) {
                    std::int64_t counts[NUM_CLASSES];
                    const std::int64_t counted = masks.countClasses(s[0], s[1], s[2], s[3], counts);
                    const TopologyChoice choice = chooseTopology(counts, counted);
                    codes[static_cast<std::size_t>(rank / 4)] |=
                        static_cast<unsigned char>(choice.topology << (2 * (rank % 4)));
                    ownTies += choice.tied ? 1 : 0;
                }
            }
            tied += ownTies;
        });
        fill.tied = tied;
    }
    if (pendingSignal() != 0)
        return fill;

    fill.table = QuartetTable(n);
    const int workers = std::max(1, std::min(threads, n));
    runWorkers(workers, [&](int worker) {
        for (int x = worker; x < n && pendingSignal() == 0; x += workers) {
            for (int c = 1; c < n; ++c) {
                for (int b = 0; b < c; ++b) {
                    for (int a = 0; a < b; ++a) {
                        if (a == x || b == x || c == x)
                            continue;
                        int s[4] = {a, b, c, x};
                        std::sort(s, s + 4);
                        fill.table.record(s, codeAt(codes, ranks.rank(s)), x);
                    }
                }
            }
        }
    });
    return fill;
}

} // namespace tessaly
