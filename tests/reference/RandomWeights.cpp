#include "tests/reference/RandomWeights.h"

#include "tessaly/quartet/Counting.h"

#include <algorithm>
#include <cstdint>

namespace tessaly::reference {

namespace {

// A quartet's own stream of random numbers: splitmix64 from the quartet
// and the seed, cheap enough for every quartet of a large table.
struct QuartetDraws {
    std::uint64_t state;

    std::uint64_t next()
    {
        std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    double unit() { return static_cast<double>(next() >> 11) / 9007199254740992.0; }
};

} // namespace

std::array<double, 3> randomPosterior(const int* s, unsigned seed)
{
    QuartetDraws draws{(((static_cast<std::uint64_t>(seed) * 512 + static_cast<std::uint64_t>(s[3])) * 512 +
                         static_cast<std::uint64_t>(s[2])) * 512 + static_cast<std::uint64_t>(s[1])) * 512 +
                       static_cast<std::uint64_t>(s[0])};
    const std::size_t first = draws.next() % 3;
    std::array<double, 3> posterior{};
    switch (draws.next() % 4) {
    case 0:
        posterior[first] = 1;
        break;
    case 1:
        posterior = {1.0 / 3, 1.0 / 3, 1.0 / 3};
        break;
    case 2:
        posterior = {0.5, 0.5, 0.5};
        posterior[first] = 0;
        break;
    default: {
        const double a = draws.unit();
        const double b = draws.unit() * (1 - a);
        posterior = {a, b, 1 - a - b};
    }
    }
    return posterior;
}

QuartetWeights randomWeights(int n, unsigned seed, WorkerPool& pool)
{
    QuartetWeights weights(n);
    const std::int64_t quartets = ncr(n, 4);
    pool.run(pool.size(), [&](int share) {
        int s[4] = {0, 1, 2, 3};
        for (std::int64_t q = 0; q < quartets; ++q, nextQuartet(s)) {
            if (q % pool.size() == share)
                weights.record(s, randomPosterior(s, seed).data());
        }
    });
    return weights;
}

QuartetWeights certainWeights(const QuartetTable& table)
{
    const int n = table.taxa();
    QuartetWeights weights(n);
    int s[4] = {0, 1, 2, 3};
    for (std::int64_t q = 0; q < ncr(n, 4); ++q, nextQuartet(s)) {
        int best[4];
        table.bestOf(s[0], s[1], s[2], s[3], best);
        double posterior[3] = {0, 0, 0};
        posterior[std::find(s + 1, s + 4, best[1]) - (s + 1)] = 1;
        weights.record(s, posterior);
    }
    return weights;
}

} // namespace tessaly::reference
