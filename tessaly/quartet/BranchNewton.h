#pragma once

// Newton's method on the five branches of a quartet tree, for any
// substitution model whose fit gives the log-likelihood with its gradient
// and Hessian in the branch parameters.

#include "tessaly/quartet/QuartetLikelihood.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

namespace tessaly {

// A log-likelihood at a quartet tree's branch parameters, with its
// gradient and Hessian in them.
struct BranchEvaluation {
    double logLikelihood = 0;
    double gradient[QUARTET_BRANCHES] = {};
    double hessian[QUARTET_BRANCHES][QUARTET_BRANCHES] = {};
};

// Solves A x = b for the symmetric positive definite A restricted to the
// `size` indices of `index` by Cholesky; false when A is not positive
// definite there.
inline bool solvePositiveDefinite(const double (*a)[QUARTET_BRANCHES], const double* b, const int* index, int size,
                                  double* x)
{
    double l[QUARTET_BRANCHES][QUARTET_BRANCHES] = {};
    for (int i = 0; i < size; ++i) {
        for (int j = 0; j <= i; ++j) {
            double sum = a[index[i]][index[j]];
            for (int m = 0; m < j; ++m)
                sum -= l[i][m] * l[j][m];
            if (i == j) {
                if (!(sum > 0))
                    return false;
                l[i][i] = std::sqrt(sum);
            } else {
                l[i][j] = sum / l[j][j];
            }
        }
    }
    double y[QUARTET_BRANCHES];
    for (int i = 0; i < size; ++i) {
        double sum = b[index[i]];
        for (int m = 0; m < i; ++m)
            sum -= l[i][m] * y[m];
        y[i] = sum / l[i][i];
    }
    for (int i = size - 1; i >= 0; --i) {
        double sum = y[i];
        for (int m = i + 1; m < size; ++m)
            sum -= l[m][i] * x[m];
        x[i] = sum / l[i][i];
    }
    return true;
}

constexpr int NEWTON_MOST_STEPS = 40;
constexpr int NEWTON_MOST_HALVINGS = 30;
// A step that gains less than this ends the search: Newton's steps gain
// the square of the last one's gain, so what is left is negligible.
constexpr double NEWTON_ENOUGH = 1e-11;
constexpr double NEWTON_NEGLIGIBLE = 1e-10;

// The branch parameters x that maximise the log-likelihood of `fit`, each
// between Fit::LOWER and Fit::UPPER: Newton steps on the branches not held
// at a bound by their gradient, with the Hessian where it is negative
// definite there and branch by branch otherwise, halved until they gain;
// where no step gains, a round of fit.bestOfBranch for each branch decides
// whether to go on. The fit gives evaluate(x), a BranchEvaluation.
template <typename Fit>
BranchEvaluation maximiseBranches(const Fit& fit, double* theta)
{
    BranchEvaluation at = fit.evaluate(theta);
    for (int step = 0; step < NEWTON_MOST_STEPS; ++step) {
        int free[QUARTET_BRANCHES];
        int freeCount = 0;
        for (int i = 0; i < QUARTET_BRANCHES; ++i) {
            const bool held = (theta[i] >= Fit::UPPER && at.gradient[i] >= 0) ||
                              (theta[i] <= Fit::LOWER && at.gradient[i] <= 0);
            if (!held)
                free[freeCount++] = i;
        }
        if (freeCount == 0)
            break;
        double negated[QUARTET_BRANCHES][QUARTET_BRANCHES];
        for (int i = 0; i < QUARTET_BRANCHES; ++i)
            for (int l = 0; l < QUARTET_BRANCHES; ++l)
                negated[i][l] = -at.hessian[i][l];
        double move[QUARTET_BRANCHES] = {};
        double solved[QUARTET_BRANCHES];
        const bool newton = solvePositiveDefinite(negated, at.gradient, free, freeCount, solved);
        if (newton) {
            // The step's predicted gain, half of g' (-H)^-1 g: when that is
            // negligible, the maximum is as good as reached.
            double predicted = 0;
            for (int f = 0; f < freeCount; ++f) {
                move[free[f]] = solved[f];
                predicted += at.gradient[free[f]] * solved[f] / 2;
            }
            if (predicted < NEWTON_NEGLIGIBLE)
                break;
        } else {
            for (int f = 0; f < freeCount; ++f) {
                const int i = free[f];
                move[i] = negated[i][i] > 0 ? at.gradient[i] / negated[i][i] : 0;
            }
        }
        double scale = 1;
        double next[QUARTET_BRANCHES];
        double gained = -1;
        for (int halving = 0; halving < NEWTON_MOST_HALVINGS; ++halving, scale /= 2) {
            for (int i = 0; i < QUARTET_BRANCHES; ++i)
                next[i] = std::clamp(theta[i] + scale * move[i], Fit::LOWER, Fit::UPPER);
            const BranchEvaluation tried = fit.evaluate(next);
            if (tried.logLikelihood >= at.logLikelihood) {
                gained = tried.logLikelihood - at.logLikelihood;
                std::copy(next, next + QUARTET_BRANCHES, theta);
                at = tried;
                break;
            }
        }
        if (gained >= NEWTON_ENOUGH)
            continue;
        // A whole Newton step that gains next to nothing ends the search.
        if (gained >= 0 && newton && scale == 1)
            break;
        // Newton's step gains nothing where bounds or a saddle bend its
        // direction: a round branch by branch, which gains wherever a
        // branch is not at its best, decides whether to go on.
        const double before = at.logLikelihood;
        for (int i = 0; i < QUARTET_BRANCHES; ++i)
            fit.bestOfBranch(theta, i);
        at = fit.evaluate(theta);
        if (!(at.logLikelihood - before >= NEWTON_ENOUGH))
            break;
    }
    return at;
}

// The point in [low, high] where a slope that falls through it crosses 0,
// from x: Newton steps on slope(x, &curvature) kept inside a bracket that
// halves where a step would leave it.
template <typename Slope>
double zeroOfSlope(const Slope& slope, double low, double high, double x)
{
    for (int step = 0; step < 100 && high - low > 1e-14; ++step) {
        double curvature;
        const double g = slope(x, &curvature);
        (g > 0 ? low : high) = x;
        const double newton = curvature < 0 ? x - g / curvature : -1;
        if (newton > low && newton < high) {
            const bool settled = std::fabs(newton - x) < 1e-13;
            x = newton;
            if (settled)
                break;
        } else {
            x = (low + high) / 2;
        }
    }
    return x;
}

// From `x` and, where fit.saturated(x) says that a branch saturated there,
// from each of `starts` too: a saturated branch leaves the lengths beside
// it to trade against each other, and the maximum found can then lie
// beside a higher one. x ends at the best; returns its log-likelihood.
template <typename Fit, std::size_t STARTS>
double maximiseFromStarts(const Fit& fit, double* x, const double (&starts)[STARTS][QUARTET_BRANCHES])
{
    double best = maximiseBranches(fit, x).logLikelihood;
    if (!fit.saturated(x))
        return best;
    for (const auto& start : starts) {
        double other[QUARTET_BRANCHES];
        std::copy(start, start + QUARTET_BRANCHES, other);
        const double found = maximiseBranches(fit, other).logLikelihood;
        if (found > best) {
            best = found;
            std::copy(other, other + QUARTET_BRANCHES, x);
        }
    }
    return best;
}

// The branches of ab|cd by the four-point condition from additive pair
// values d[x][y] (distances, or their logarithms of theta): each leaf's
// from its pair and the two others, the inner one from the two pairings
// that cross it.
inline void fourPointBranches(const double (*d)[4], double* branch)
{
    branch[0] = (2 * d[0][1] + d[0][2] + d[0][3] - d[1][2] - d[1][3]) / 4;
    branch[1] = (2 * d[0][1] + d[1][2] + d[1][3] - d[0][2] - d[0][3]) / 4;
    branch[2] = (2 * d[2][3] + d[0][2] + d[1][2] - d[0][3] - d[1][3]) / 4;
    branch[3] = (2 * d[2][3] + d[0][3] + d[1][3] - d[0][2] - d[1][2]) / 4;
    branch[4] = (d[0][2] + d[0][3] + d[1][2] + d[1][3] - 2 * d[0][1] - 2 * d[2][3]) / 4;
}

// The three topologies' log-likelihoods, topology t's from fitOf(t) (a
// QuartetTreeFit). A fit whose inner branch ends at length 0 is the star
// tree, which every topology holds (at that length): each is as good as
// the best star found, from whichever start.
template <typename FitOf>
void threeTopologies(const FitOf& fitOf, double* logLikelihood)
{
    double star = -std::numeric_limits<double>::infinity();
    for (int t = 0; t < 3; ++t) {
        const QuartetTreeFit fit = fitOf(t);
        logLikelihood[t] = fit.logLikelihood;
        if (fit.length[QUARTET_BRANCHES - 1] == 0)
            star = std::max(star, fit.logLikelihood);
    }
    for (int t = 0; t < 3; ++t)
        logLikelihood[t] = std::max(logLikelihood[t], star);
}

} // namespace tessaly
