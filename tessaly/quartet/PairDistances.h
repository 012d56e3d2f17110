#pragma once

#include "tessaly/parallel/Workers.h"
#include "tessaly/quartet/QuartetScoring.h"

#include <string>
#include <vector>

namespace tessaly {

// The distance of every two taxa of a data set, each from the columns
// where both have a state (pairwise complete, as distances are usually
// taken): under Jukes-Cantor every byte but the gap "-" is a state, as for
// the invariants; under Kimura's two parameters the states are the
// nucleotides A, G (purines), C and T or U (pyrimidines), in either case,
// and every other character counts as a gap. A pair too far apart for a
// finite distance (saturated) is +infinity; a pair without a column where
// both have a state has no distance (NaN).
class PairDistances {
public:
    PairDistances() = default;

    // Computed once, on the pool's threads.
    PairDistances(const std::vector<std::string>& sequence, Model model, WorkerPool& pool);

    int taxa() const { return n_; }
    double operator()(int a, int b) const
    {
        return distance_[static_cast<std::size_t>(a) * static_cast<std::size_t>(n_) + static_cast<std::size_t>(b)];
    }

    // Kimura's transition/transversion rate ratio alpha/beta estimated from
    // all pairs at once, (2 sum ln(1 - 2P - Q) / sum ln(1 - 2Q)) - 1 over
    // the pairs with a finite distance, kept between KAPPA_LEAST and
    // KAPPA_MOST (the most when no pair shows a transversion); 1 under
    // Jukes-Cantor.
    static constexpr double KAPPA_LEAST = 0.01;
    static constexpr double KAPPA_MOST = 100;
    double kappa() const { return kappa_; }

    // Memory the distances of n taxa take.
    static unsigned long long bytesFor(int n);

private:
    int n_ = 0;
    double kappa_ = 1;
    std::vector<double> distance_;  // n x n, symmetric, 0 on the diagonal
};

// The two distances from the proportions of differing columns: p under
// Jukes-Cantor; transitions P and transversions Q under Kimura's model.
double jukesCantorDistance(double p);
double kimuraDistance(double transitions, double transversions);

} // namespace tessaly
