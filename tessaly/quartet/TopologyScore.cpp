#include "TopologyScore.h"

#include "SitePatterns.h"

#include <cmath>

namespace tessaly {

namespace {

// Matrix entries: the fractions are the doubles nearest to them, widened.
constexpr long double O = 1;
constexpr long double Z = 0;
constexpr long double N = -1.0 / 3;
constexpr long double T = 1.0 / 3;
constexpr long double U = 1.0 / 9;
constexpr long double TWO_THIRDS = 2.0 / 3;
constexpr long double ONE_THIRD = 1.0 / 3;

constexpr int TRANSFORMED = 13;
constexpr int INVARIANTS = 49;

// Row i gives q[i] from the 15 class frequencies.
constexpr long double M[TRANSFORMED][NUM_CLASSES] = {
    {O, O, O, O, O, O, O, O, O, O, O, O, O, O, O},
    {O, N, N, O, N, O, N, N, N, O, N, N, N, O, N},
    {O, N, O, N, N, N, O, N, N, O, N, N, O, N, N},
    {O, O, N, N, N, N, N, N, O, O, O, N, N, N, N},
    {O, N, N, N, T, N, N, T, N, O, N, T, N, N, T},
    {O, N, O, N, N, O, N, N, O, N, N, O, N, N, N},
    {O, O, N, N, N, O, O, O, N, N, N, N, N, N, N},
    {O, N, N, N, T, O, N, N, N, N, T, N, T, N, T},
    {O, O, O, O, O, N, N, N, N, N, N, N, N, N, N},
    {O, N, N, O, N, N, U, U, U, N, U, U, U, N, U},
    {O, N, O, N, N, N, N, T, N, N, T, N, N, T, T},
    {O, N, N, N, T, N, T, Z, T, N, Z, Z, Z, T, N},
    {O, O, N, N, N, N, N, N, N, N, N, T, T, T, T},
};

} // namespace

long double computeScore(const long double* p)
{
    long double q[TRANSFORMED];
    for (int i = 0; i < TRANSFORMED; ++i) {
        q[i] = 0;
        for (int j = 0; j < NUM_CLASSES; ++j)
            q[i] += M[i][j] * p[j];
    }

    // The invariants vanish at the Jukes-Cantor pattern frequencies of a
    // tree that joins the first two taxa against the last two. Every product
    // is formed left to right and every term is kept, repeats included, so
    // the score does not depend on how a compiler would regroup it.
    const long double term[INVARIANTS] = {
        p[6] * TWO_THIRDS + p[14] * ONE_THIRD - p[7] * ONE_THIRD - p[12] * ONE_THIRD,
        p[8] * TWO_THIRDS + p[14] * ONE_THIRD - p[11] * ONE_THIRD - p[10] * ONE_THIRD,
        q[6] * q[11] - q[7] * q[12],
        q[3] * q[11] - q[4] * q[12],
        q[7] * q[10] - q[5] * q[11],
        q[6] * q[10] - q[5] * q[12],
        q[4] * q[10] - q[2] * q[11],
        q[3] * q[10] - q[2] * q[12],
        q[1] * q[8] - q[0] * q[9],
        q[4] * q[6] - q[3] * q[7],
        q[4] * q[5] - q[2] * q[7],
        q[3] * q[5] - q[2] * q[6],
        q[8] * q[11] * q[11] - q[9] * q[10] * q[12],
        q[6] * q[9] * q[10] - q[7] * q[8] * q[11],
        q[3] * q[9] * q[10] - q[4] * q[8] * q[11],
        q[1] * q[6] * q[10] - q[0] * q[7] * q[11],
        q[1] * q[3] * q[10] - q[0] * q[4] * q[11],
        q[4] * q[7] * q[9] - q[1] * q[11] * q[11],
        q[4] * q[6] * q[9] - q[1] * q[11] * q[12],
        q[3] * q[6] * q[9] - q[1] * q[12] * q[12],
        q[4] * q[5] * q[9] - q[1] * q[10] * q[11],
        q[2] * q[5] * q[9] - q[1] * q[10] * q[10],
        q[7] * q[7] * q[8] - q[5] * q[6] * q[9],
        q[4] * q[7] * q[8] - q[0] * q[11] * q[11],
        q[4] * q[7] * q[8] - q[1] * q[10] * q[12],
        q[4] * q[7] * q[8] - q[3] * q[5] * q[9],
        q[4] * q[6] * q[8] - q[0] * q[11] * q[12],
        q[3] * q[6] * q[8] - q[0] * q[12] * q[12],
        q[4] * q[5] * q[8] - q[0] * q[10] * q[11],
        q[3] * q[5] * q[8] - q[0] * q[10] * q[12],
        q[2] * q[5] * q[8] - q[0] * q[10] * q[10],
        q[4] * q[4] * q[8] - q[2] * q[3] * q[9],
        q[1] * q[5] * q[6] - q[0] * q[7] * q[7],
        q[1] * q[3] * q[5] - q[0] * q[4] * q[7],
        q[1] * q[2] * q[3] - q[0] * q[4] * q[4],
        q[8] * q[2] * q[7] - q[0] * q[10] * q[11],
        q[8] * q[2] * q[6] - q[0] * q[10] * q[12],
        q[12] * q[10] * q[1] - q[0] * q[11] * q[11],
        q[7] * q[3] * q[8] - q[0] * q[11] * q[12],
        q[12] * q[2] * q[1] - q[0] * q[11] * q[4],
        q[1] * q[6] * q[2] - q[0] * q[7] * q[4],
        q[12] * q[5] * q[1] - q[0] * q[11] * q[7],
        q[2] * q[9] * q[7] - q[10] * q[1] * q[11],
        q[12] * q[10] * q[1] - q[6] * q[2] * q[9],
        q[12] * q[10] * q[1] - q[3] * q[5] * q[9],
        q[3] * q[9] * q[7] - q[12] * q[1] * q[11],
        q[2] * q[9] * q[12] - q[4] * q[8] * q[11],
        q[4] * q[7] * q[8] - q[2] * q[6] * q[9],
        q[5] * q[9] * q[12] - q[7] * q[8] * q[11],
    };

    long double sum = std::fabs(term[0]);
    for (int t = 1; t < INVARIANTS; ++t)
        sum += std::fabs(term[t]);
    return sum / 49;
}

namespace {

// Scores the three topologies in turn with scoreOf(topology) and keeps the
// best. Only a strictly smaller score replaces the current one: ties keep
// the earlier topology and a NaN never wins.
template <typename ScoreOf>
long double chooseTopology(ScoreOf scoreOf, int a, int b, int c, int d, int* best)
{
    const int taxa[4] = {a, b, c, d};
    long double score = 0;
    for (int topology = 0; topology < 3; ++topology) {
        const long double candidate = scoreOf(topology);
        if (topology == 0 || candidate < score) {
            score = candidate;
            for (int position = 0; position < 4; ++position)
                best[position] = taxa[TOPOLOGY_ORDER[topology][position]];
        }
    }
    return score;
}

} // namespace

long double bestOf(long double* p, const std::vector<std::string>& sequence,
                   int a, int b, int c, int d, int* best)
{
    const int taxa[4] = {a, b, c, d};
    return chooseTopology(
        [&](int topology) {
            const int* order = TOPOLOGY_ORDER[topology];
            computeProbabilities(p, sequence, taxa[order[0]], taxa[order[1]], taxa[order[2]], taxa[order[3]]);
            return computeScore(p);
        },
        a, b, c, d, best);
}

long double bestOfCounted(const std::vector<std::string>& sequence, int a, int b, int c, int d, int* best)
{
    int counts[NUM_CLASSES];
    const int counted = countClasses(sequence, a, b, c, d, counts);
    return chooseTopology(
        [&](int topology) {
            long double p[NUM_CLASSES];
            frequenciesInOrder(counts, counted, topology, p);
            return computeScore(p);
        },
        a, b, c, d, best);
}

} // namespace tessaly
