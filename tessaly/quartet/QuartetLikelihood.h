#pragma once

#include "tessaly/quartet/SitePatterns.h"
#include "tessaly/quartet/TopologyChoice.h"

#include <cstdint>

namespace tessaly {

// The branches of a quartet tree ab|cd: the four leaves' and the inner one.
constexpr int QUARTET_BRANCHES = 5;

// A quartet tree ab|cd fitted to its columns under Jukes-Cantor: the
// log-likelihood of the columns (each column's probability is that of its
// own pattern of states, so the figure is the usual per-site one) at the
// branch lengths that maximise it, and those lengths in expected
// substitutions per site (a, b, c, d, inner; +infinity for a branch that
// saturates).
struct QuartetTreeFit {
    double logLikelihood = 0;
    double length[QUARTET_BRANCHES] = {};
};

// The fit from the class counts of the order a, b, c, d (counts[k] the
// columns of class k + 1). Newton steps on the five branches from their
// four-point lengths, each kept between length 0 and saturation.
QuartetTreeFit fitJukesCantor(const double* counts);

// The log-likelihood of the tree ab|cd at the given branch lengths.
double jukesCantorLogLikelihood(const double* counts, const double* length);

// The three topologies' log-likelihoods of the quartet whose class counts
// in the order s0, s1, s2, s3 are counts[0 .. 14] (as TOPOLOGY_ORDER
// numbers the topologies).
void quartetLogLikelihoods(const std::int64_t* counts, double* logLikelihood);

// The choice by likelihood: the highest wins; topologies within
// LIKELIHOOD_TIE log-units of it are tied with it, the earlier one kept.
// A quartet without a column scores 0 for each and is tied.
constexpr double LIKELIHOOD_TIE = 1e-8;
TopologyChoice mostLikely(const double* logLikelihood);

// Each topology's posterior weight with equal priors: exp(lnL_t - max)
// over their sum.
void posteriorWeights(const double* logLikelihood, double* posterior);

} // namespace tessaly
