/*
 * Scores the three topologies of a quartet separately and keeps the one with the lowest score. For
 * each, computeProbabilities counts the site patterns afresh with the taxa in that topology's
 * order, and computeScore transforms the shares and hands both vectors to the invariants.
 */
#include "tests/reference/ThreePassScoring.h"

#include "tessaly/quartet/Invariants.h"
#include "tessaly/quartet/SitePatterns.h"

namespace tessaly::reference {

// Fills p with the share of each pattern class among the sites without a gap in these four
// sequences, and returns the number of such sites. With 8 counted sites, a class seen twice gets
// 0.25. The length of the first sequence sets the range, so the others must be at least as long.
int computeProbabilities(long double* p, const std::vector<std::string>& sequence, int a, int b, int c, int d)
{
    for (int k = 0; k < NUM_CLASSES; ++k)
        p[k] = 0;
    const std::string& sa = sequence[static_cast<std::size_t>(a)];
    const std::string& sb = sequence[static_cast<std::size_t>(b)];
    const std::string& sc = sequence[static_cast<std::size_t>(c)];
    const std::string& sd = sequence[static_cast<std::size_t>(d)];
    int counted = 0;
    for (std::size_t i = 0; i < sa.size(); ++i) {
        if (sa[i] == '-' || sb[i] == '-' || sc[i] == '-' || sd[i] == '-')
            continue;
        // findClass numbers the classes from 1, the array from 0.
        p[findClass(sa[i], sb[i], sc[i], sd[i]) - 1] += 1;
        ++counted;
    }
    for (int k = 0; k < NUM_CLASSES; ++k)
        p[k] /= static_cast<long double>(counted);
    return counted;
}

long double computeScore(const long double* p)
{
    constexpr long double O = 1;
    constexpr long double Z = 0;
    // The fractions are divided in double and only then widened; dividing in long double would
    // change the last bits of the scores where that type is wider.
    constexpr long double N = -1.0 / 3;
    constexpr long double T = 1.0 / 3;
    constexpr long double U = 1.0 / 9;
    // One row per transformed value, one column per pattern class. The first row is all ones, so
    // q[0] is the sum of the shares.
    constexpr long double M[invariants::TRANSFORMED][NUM_CLASSES] = {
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
    long double q[invariants::TRANSFORMED];
    for (int i = 0; i < invariants::TRANSFORMED; ++i) {
        q[i] = 0;
        for (int j = 0; j < NUM_CLASSES; ++j)
            q[i] += M[i][j] * p[j];
    }
    return invariants::meanAbsoluteInvariant(p, q);
}

long double bestOf(const std::vector<std::string>& sequence, int a, int b, int c, int d, int* best)
{
    const int taxa[4] = {a, b, c, d};
    long double score = 0;
    for (int topology = 0; topology < 3; ++topology) {
        const int* order = TOPOLOGY_ORDER[topology];
        long double p[NUM_CLASSES];
        computeProbabilities(p, sequence, taxa[order[0]], taxa[order[1]], taxa[order[2]], taxa[order[3]]);
        const long double candidate = computeScore(p);
        // The first topology is taken unconditionally, as score holds no result yet. The strict
        // comparison keeps the earlier topology on a tie.
        if (topology == 0 || candidate < score) {
            score = candidate;
            for (int position = 0; position < 4; ++position)
                best[position] = taxa[order[position]];
        }
    }
    return score;
}

} // namespace tessaly::reference
