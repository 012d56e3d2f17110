#include "tessaly/quartet/TopologyScore.h"

#include "tessaly/quartet/Invariants.h"
#include "tessaly/quartet/SitePatterns.h"

#include <cmath>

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
    TopologyChoice choice;
    for (int t = 1; t < 3; ++t) {
        if (score[t] < score[choice.topology])
            choice.topology = t;
    }
    for (int t = 0; t < 3; ++t) {
        if (t != choice.topology && score[t] == score[choice.topology])
            choice.tied = true;
    }
    choice.tied = choice.tied || std::isnan(score[choice.topology]);
    return choice;
}

// Four doubles worked on together, one lane per taxon order (the fourth is
// idle): the three scores of a quartet in one evaluation of the formula,
// each lane computing exactly what a double alone would.
struct Lanes {
    double lane[4];

    Lanes() = default;
    explicit Lanes(double value) : lane{value, value, value, value} {}
};

inline Lanes operator+(const Lanes& a, const Lanes& b)
{
    Lanes r;
    for (int k = 0; k < 4; ++k)
        r.lane[k] = a.lane[k] + b.lane[k];
    return r;
}

inline Lanes operator-(const Lanes& a, const Lanes& b)
{
    Lanes r;
    for (int k = 0; k < 4; ++k)
        r.lane[k] = a.lane[k] - b.lane[k];
    return r;
}

inline Lanes operator*(const Lanes& a, const Lanes& b)
{
    Lanes r;
    for (int k = 0; k < 4; ++k)
        r.lane[k] = a.lane[k] * b.lane[k];
    return r;
}

inline Lanes operator/(const Lanes& a, const Lanes& b)
{
    Lanes r;
    for (int k = 0; k < 4; ++k)
        r.lane[k] = a.lane[k] / b.lane[k];
    return r;
}

inline Lanes& operator+=(Lanes& a, const Lanes& b)
{
    return a = a + b;
}

inline Lanes fabs(const Lanes& a)
{
    Lanes r;
    for (int k = 0; k < 4; ++k)
        r.lane[k] = std::fabs(a.lane[k]);
    return r;
}

// The three scores in double precision, one lane each.
__attribute__((target_clones("avx2", "default")))
void scoreThreeInDouble(const std::int64_t* counts, std::int64_t counted, double* score)
{
    Lanes p[NUM_CLASSES];
    for (int t = 0; t < 3; ++t) {
        double inOrder[NUM_CLASSES];
        frequenciesInOrder(counts, counted, t, inOrder);
        for (int k = 0; k < NUM_CLASSES; ++k)
            p[k].lane[t] = inOrder[k];
    }
    for (Lanes& value : p)
        value.lane[3] = 0;
    const Lanes scores = scoreAs(p);
    for (int t = 0; t < 3; ++t)
        score[t] = scores.lane[t];
}

// The frequencies lie in [0, 1] and add up to 1, so every transformed value
// lies in [-1, 1] and every invariant in [-2, 2]: a score evaluated in
// double is within 1e-12 of its exact value, as is the long double one,
// whose error is smaller. Scores in double that differ by more than this
// margin therefore order the long double scores the same way; closer ones
// (ties among them) are decided in long double.
constexpr double FILTER_MARGIN = 1e-9;

} // namespace

long double computeScore(const long double* p)
{
    return scoreAs(p);
}

TopologyChoice chooseTopology(const std::int64_t* counts, std::int64_t counted)
{
    if (counted == 0)
        return TopologyChoice{0, true};
    double score[3];
    scoreThreeInDouble(counts, counted, score);
    int best = 0;
    for (int t = 1; t < 3; ++t) {
        if (score[t] < score[best])
            best = t;
    }
    for (int t = 0; t < 3; ++t) {
        if (t != best && !(score[t] - score[best] > FILTER_MARGIN))
            return chooseInLongDouble(counts, counted);
    }
    return TopologyChoice{best, false};
}

} // namespace tessaly
