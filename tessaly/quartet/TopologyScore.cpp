#include "tessaly/quartet/TopologyScore.h"

#include "tessaly/quartet/Invariants.h"
#include "tessaly/quartet/SitePatterns.h"
#include "tessaly/quartet/TopologyScoreKernel.h"

#include <algorithm>

namespace tessaly {

namespace {

template <typename Real>
Real scoreAs(const Real* p)
{
    Real q[invariants::TRANSFORMED];
    invariants::transform(p, q);
    return invariants::meanAbsoluteInvariant(p, q);
}

// The frequencies of taxon order `topology`, from the counts of the order
// a, b, c, d, as computing them column by column in that order gives them.
template <typename Real>
void frequenciesInOrder(const std::int64_t* counts, std::int64_t counted, int topology, Real* p)
{
    for (int k = 0; k < NUM_CLASSES; ++k)
        p[classInOrder(topology, k) - 1] = static_cast<Real>(counts[k]) / static_cast<Real>(counted);
}

TopologyChoice chooseInLongDouble(const std::int64_t* counts, std::int64_t counted)
{
    long double score[3];
    for (int t = 0; t < 3; ++t) {
        long double p[NUM_CLASSES];
        frequenciesInOrder(counts, counted, t, p);
        score[t] = computeScore(p);
    }
    return lowestScore(score);
}

// The frequencies lie in [0, 1] and add up to 1, so every transformed value
// lies in [-1, 1] and every invariant in [-2, 2]: a score evaluated in
// double is within 1e-12 of its exact value, as is the long double one,
// whose error is smaller. Scores in double that differ by more than this
// margin therefore order the long double scores the same way; closer ones
// (ties among them) are decided in long double.
constexpr double FILTER_MARGIN = 1e-9;

// The choice from the three scores in double, where they are far enough
// apart; in long double otherwise.
TopologyChoice chooseFromDouble(const std::int64_t* counts, std::int64_t counted, double s0, double s1, double s2)
{
    if (counted == 0)
        return TopologyChoice{0, true};
    // Without branches on the scores, which no predictor foresees: the
    // lowest (the earlier of equal ones, a NaN never below), then whether
    // any other lies within the margin of it, which a NaN always does.
    const bool firstBelow = s1 < s0;
    double low = firstBelow ? s1 : s0;
    const bool secondBelow = s2 < low;
    low = secondBelow ? s2 : low;
    const int best = secondBelow ? 2 : (firstBelow ? 1 : 0);
    const int close = int(!(s0 - low > FILTER_MARGIN)) + int(!(s1 - low > FILTER_MARGIN)) +
                      int(!(s2 - low > FILTER_MARGIN));
    if (close != 1)
        return chooseInLongDouble(counts, counted);
    return TopologyChoice{best, false};
}

} // namespace

long double computeScore(const long double* p)
{
    return scoreAs(p);
}

TopologyChoice chooseTopology(const std::int64_t* counts, std::int64_t counted)
{
    TopologyChoice choice;
    chooseTopologies(counts, &counted, 1, &choice);
    return choice;
}

void chooseTopologies(const std::int64_t* counts, const std::int64_t* counted, int count, TopologyChoice* choice,
                      InstructionSet set)
{
    using kernel::LANES;
    for (int first = 0; first < count; first += LANES) {
        const int lanes = std::min(LANES, count - first);
        const std::int64_t* own = &counts[first * NUM_CLASSES];
        double score[3][LANES];
        kernel::scoreOrders(set, own, &counted[first], lanes, score);
        for (int q = 0; q < lanes; ++q)
            choice[first + q] = chooseFromDouble(&own[q * NUM_CLASSES], counted[first + q], score[0][q], score[1][q],
                                                 score[2][q]);
    }
}

} // namespace tessaly
