#include "tests/reference/RandomWeights.h"

#include "tessaly/quartet/Counting.h"

#include <random>

namespace tessaly::reference {

std::array<double, 3> randomPosterior(const int* s, unsigned seed)
{
    std::mt19937 generator(seed ^ static_cast<unsigned>(((s[3] * 512 + s[2]) * 512 + s[1]) * 512 + s[0]));
    std::uniform_real_distribution<double> unit(0, 1);
    const int first = static_cast<int>(generator() % 3);
    std::array<double, 3> posterior{};
    switch (generator() % 4) {
    case 0:
        posterior[static_cast<std::size_t>(first)] = 1;
        break;
    case 1:
        posterior = {1.0 / 3, 1.0 / 3, 1.0 / 3};
        break;
    case 2:
        posterior = {0.5, 0.5, 0.5};
        posterior[static_cast<std::size_t>(first)] = 0;
        break;
    default: {
        const double a = unit(generator);
        const double b = unit(generator) * (1 - a);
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

} // namespace tessaly::reference
