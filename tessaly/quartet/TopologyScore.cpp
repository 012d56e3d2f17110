#include "tessaly/quartet/TopologyScore.h"

#include "tessaly/quartet/Invariants.h"
#include "tessaly/quartet/SitePatterns.h"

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

// Eight doubles worked on together, one lane per quartet: the scores of
// eight quartets in one evaluation of the formula, each lane computing
// exactly what a double alone would.
constexpr int LANES = 8;
typedef double DoubleLanes __attribute__((vector_size(LANES * sizeof(double))));
typedef std::int64_t BitLanes __attribute__((vector_size(LANES * sizeof(double))));

struct Lanes {
    DoubleLanes v;

    Lanes() = default;
    explicit Lanes(double value) : v(DoubleLanes{} + value) {}
};

inline Lanes operator+(const Lanes& a, const Lanes& b)
{
    Lanes r;
    r.v = a.v + b.v;
    return r;
}

inline Lanes operator-(const Lanes& a, const Lanes& b)
{
    Lanes r;
    r.v = a.v - b.v;
    return r;
}

inline Lanes operator*(const Lanes& a, const Lanes& b)
{
    Lanes r;
    r.v = a.v * b.v;
    return r;
}

inline Lanes operator/(const Lanes& a, const Lanes& b)
{
    Lanes r;
    r.v = a.v / b.v;
    return r;
}

inline Lanes& operator+=(Lanes& a, const Lanes& b)
{
    return a = a + b;
}

// The sign bit cleared, as std::fabs does.
inline Lanes fabs(const Lanes& a)
{
    Lanes r;
    r.v = reinterpret_cast<DoubleLanes>(reinterpret_cast<BitLanes>(a.v) & INT64_MAX);
    return r;
}

// The scores of taxon order `topology` of up to LANES quartets, from their
// class frequencies in the order a, b, c, d (frequency[q][k]); lanes past
// `count` score frequencies of 0. Flattened, so that the formula is
// compiled for the vector unit of each clone; clang refuses flatten beside
// target_clones and inlines the lane operations into each clone itself.
#if defined(__clang__)
__attribute__((target_clones("avx512f", "avx2", "default")))
#else
__attribute__((flatten, target_clones("avx512f", "avx2", "default")))
#endif
void scoreLanes(const double (*frequency)[NUM_CLASSES], int count, int topology, double* score)
{
    Lanes p[NUM_CLASSES];
    for (int k = 0; k < NUM_CLASSES; ++k) {
        Lanes& value = p[classInOrder(topology, k) - 1];
        value = Lanes(0);
        for (int q = 0; q < count; ++q)
            value.v[q] = frequency[q][k];
    }
    const Lanes scores = scoreAs(p);
    for (int q = 0; q < count; ++q)
        score[q] = scores.v[q];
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
    const double score[3] = {s0, s1, s2};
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

void chooseTopologies(const std::int64_t* counts, const std::int64_t* counted, int count, TopologyChoice* choice)
{
    for (int first = 0; first < count; first += LANES) {
        const int lanes = std::min(LANES, count - first);
        double frequency[LANES][NUM_CLASSES] = {};
        for (int q = 0; q < lanes; ++q) {
            // A quartet without a counted column keeps frequencies of 0.
            const std::int64_t columns = counted[first + q];
            for (int k = 0; columns > 0 && k < NUM_CLASSES; ++k)
                frequency[q][k] = static_cast<double>(counts[(first + q) * NUM_CLASSES + k]) / static_cast<double>(columns);
        }
        double score[3][LANES];
        for (int t = 0; t < 3; ++t)
            scoreLanes(frequency, lanes, t, score[t]);
        for (int q = 0; q < lanes; ++q)
            choice[first + q] = chooseFromDouble(&counts[(first + q) * NUM_CLASSES], counted[first + q],
                                                 score[0][q], score[1][q], score[2][q]);
    }
}

} // namespace tessaly
