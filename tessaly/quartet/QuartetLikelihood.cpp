// Quartet maximum likelihood under Jukes-Cantor. With theta = exp(-4t/3)
// for a branch of length t, the chance that a branch keeps or changes a
// state is linear in its theta, 1/4 + theta (delta - 1/4), so a pattern's
// probability is a polynomial of degree one in each of the five thetas:
// a sum of products of thetas over subsets of the branches. Only 13
// subsets occur (those a Hadamard conjugation would give), and the
// log-likelihood, its gradient and its Hessian follow from the 13
// products in a few hundred operations. Being the logarithm of an affine
// function in each theta alone, the log-likelihood is concave along every
// branch, which keeps the Newton steps in theta well behaved.
#include "tessaly/quartet/QuartetLikelihood.h"

#include "tessaly/quartet/BranchNewton.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tessaly {

namespace {

constexpr int SUBSETS = 1 << QUARTET_BRANCHES;

// Per class, the coefficient of each subset's product of thetas in the
// probability of one pattern of the class on the tree ab|cd: the sum over
// the inner nodes' states u (joined to a and b) and v (to c and d) of
// 1/4 times each branch's 1/4 (off the subset) or delta - 1/4 (in it).
struct SubsetCoefficients {
    double coefficient[NUM_CLASSES][SUBSETS] = {};
};

constexpr SubsetCoefficients makeSubsetCoefficients()
{
    SubsetCoefficients all;
    for (int k = 0; k < NUM_CLASSES; ++k) {
        const char* x = CLASS_PATTERNS[k];
        for (int u = 0; u < 4; ++u) {
            for (int v = 0; v < 4; ++v) {
                const int ends[QUARTET_BRANCHES][2] = {
                    {u, x[0] - '1'}, {u, x[1] - '1'}, {v, x[2] - '1'}, {v, x[3] - '1'}, {u, v}};
                for (int subset = 0; subset < SUBSETS; ++subset) {
                    double term = 0.25;
                    for (int branch = 0; branch < QUARTET_BRANCHES; ++branch) {
                        const bool same = ends[branch][0] == ends[branch][1];
                        term *= (subset >> branch & 1) ? (same ? 0.75 : -0.25) : 0.25;
                    }
                    all.coefficient[k][subset] += term;
                }
            }
        }
    }
    return all;
}

// The subsets that occur (those a Hadamard conjugation gives), padded
// with zero terms to a width the vector unit takes whole; the classes
// likewise.
constexpr int TERMS = 13;
constexpr int WIDTH = 16;
constexpr int PAIRS = QUARTET_BRANCHES * (QUARTET_BRANCHES - 1) / 2;
// An index past the products, where a zero stands: the derivative of a
// product by a branch outside it, and the padding.
constexpr int ZERO = SUBSETS;

// The polynomials over the subsets that occur, with, for each, the subset
// left when a branch (or two) is taken out, which its derivatives
// multiply: ZERO where the branch is not in it.
struct Polynomials {
    double coefficient[NUM_CLASSES][WIDTH] = {};
    int subset[WIDTH] = {};
    int without[QUARTET_BRANCHES][WIDTH] = {};
    int withoutPair[PAIRS][WIDTH] = {};  // pairs (i, l), l < i, in order
    int terms = 0;
};

constexpr Polynomials makePolynomials()
{
    const SubsetCoefficients all = makeSubsetCoefficients();
    Polynomials polynomials;
    for (int j = 0; j < WIDTH; ++j) {
        polynomials.subset[j] = ZERO;
        for (int i = 0; i < QUARTET_BRANCHES; ++i)
            polynomials.without[i][j] = ZERO;
        for (int pair = 0; pair < PAIRS; ++pair)
            polynomials.withoutPair[pair][j] = ZERO;
    }
    for (int subset = 0; subset < SUBSETS; ++subset) {
        bool any = false;
        for (int k = 0; k < NUM_CLASSES; ++k)
            any = any || all.coefficient[k][subset] > 1e-12 || all.coefficient[k][subset] < -1e-12;
        if (!any)
            continue;
        const int j = polynomials.terms++;
        if (j >= TERMS)
            continue;
        polynomials.subset[j] = subset;
        for (int k = 0; k < NUM_CLASSES; ++k)
            polynomials.coefficient[k][j] = all.coefficient[k][subset];
        int pair = 0;
        for (int i = 0; i < QUARTET_BRANCHES; ++i) {
            if (subset >> i & 1)
                polynomials.without[i][j] = subset & ~(1 << i);
            for (int l = 0; l < i; ++l, ++pair) {
                if ((subset >> i & 1) && (subset >> l & 1))
                    polynomials.withoutPair[pair][j] = subset & ~(1 << i) & ~(1 << l);
            }
        }
    }
    return polynomials;
}

constexpr Polynomials POLYNOMIALS = makePolynomials();
static_assert(POLYNOMIALS.terms == TERMS, "a quartet's pattern probabilities take 13 products of thetas");


// The product of the thetas of every subset, and a zero at ZERO.
void productsOf(const double* theta, double* product)
{
    product[0] = 1;
    for (int subset = 1; subset < SUBSETS; ++subset) {
        const int low = __builtin_ctz(static_cast<unsigned>(subset));
        product[subset] = product[subset & (subset - 1)] * theta[low];
    }
    product[ZERO] = 0;
}

// In four partial sums, which the vector unit keeps side by side.
double dot(const double* x, const double* y)
{
    double sum[4] = {};
    for (int j = 0; j < WIDTH; j += 4)
        for (int lane = 0; lane < 4; ++lane)
            sum[lane] += x[j + lane] * y[j + lane];
    return (sum[0] + sum[1]) + (sum[2] + sum[3]);
}

void gather(const double* product, const int* index, double* value)
{
    for (int j = 0; j < WIDTH; ++j)
        value[j] = product[index[j]];
}

void probabilitiesOf(const double* product, double* probability)
{
    double term[WIDTH];
    gather(product, POLYNOMIALS.subset, term);
    for (int k = 0; k < NUM_CLASSES; ++k)
        probability[k] = dot(POLYNOMIALS.coefficient[k], term);
}

// The class probabilities at theta.
void probabilitiesAt(const double* theta, double* probability)
{
    double product[SUBSETS + 1];
    productsOf(theta, product);
    probabilitiesOf(product, probability);
}

// The log of a class probability; one that rounding took to 0 or below
// belongs to columns the branches cannot give.
double logOf(double p)
{
    return p > 0 ? std::log(p) : -std::numeric_limits<double>::infinity();
}

double logLikelihoodOf(const double* counts, const double* probability)
{
    double sum = 0;
    for (int k = 0; k < NUM_CLASSES; ++k)
        sum += counts[k] == 0 ? 0 : counts[k] * logOf(probability[k]);
    return sum;
}

BranchEvaluation evaluateJukesCantor(const double* counts, const double* theta)
{
    double product[SUBSETS + 1];
    productsOf(theta, product);
    double p[NUM_CLASSES];
    probabilitiesOf(product, p);
    BranchEvaluation e;
    e.logLikelihood = logLikelihoodOf(counts, p);
    if (!std::isfinite(e.logLikelihood))
        return e;
    // rho[j]: the sum over classes of n_k / P_k times the term's
    // coefficient, from which the gradient and the first part of the
    // Hessian follow; the second part takes each class's derivatives.
    double rho[WIDTH] = {};
    double w[NUM_CLASSES];
    for (int k = 0; k < NUM_CLASSES; ++k) {
        const double r = counts[k] / p[k];
        w[k] = r / p[k];
        for (int j = 0; j < WIDTH; ++j)
            rho[j] += r * POLYNOMIALS.coefficient[k][j];
    }
    double first[QUARTET_BRANCHES][WIDTH];
    double derivative[QUARTET_BRANCHES][NUM_CLASSES];
    for (int i = 0; i < QUARTET_BRANCHES; ++i) {
        gather(product, POLYNOMIALS.without[i], first[i]);
        e.gradient[i] = dot(rho, first[i]);
        for (int k = 0; k < NUM_CLASSES; ++k)
            derivative[i][k] = dot(POLYNOMIALS.coefficient[k], first[i]);
    }
    int pair = 0;
    for (int i = 0; i < QUARTET_BRANCHES; ++i) {
        for (int l = 0; l <= i; ++l) {
            double h = 0;
            for (int k = 0; k < NUM_CLASSES; ++k)
                h -= w[k] * derivative[i][k] * derivative[l][k];
            if (l < i) {
                double second[WIDTH];
                gather(product, POLYNOMIALS.withoutPair[pair++], second);
                h += dot(rho, second);
            }
            e.hessian[i][l] = e.hessian[l][i] = h;
        }
    }
    return e;
}

// Start: the four-point branch lengths of the quartet's own Jukes-Cantor
// distances, in theta, a saturated pair taken as a long one.
void startingThetas(const double* counts, double* theta)
{
    double columns = 0;
    for (int k = 0; k < NUM_CLASSES; ++k)
        columns += counts[k];
    // log theta of each pair (ab, ac, ad, bc, bd, cd).
    double logTheta[4][4] = {};
    for (int x = 0; x < 4; ++x) {
        for (int y = x + 1; y < 4; ++y) {
            double differ = 0;
            for (int k = 0; k < NUM_CLASSES; ++k)
                differ += CLASS_PATTERNS[k][x] != CLASS_PATTERNS[k][y] ? counts[k] : 0;
            const double pairTheta = columns > 0 ? 1 - 4.0 / 3 * differ / columns : 1;
            logTheta[x][y] = logTheta[y][x] = std::log(std::max(pairTheta, 1e-3));
        }
    }
    double branch[QUARTET_BRANCHES];
    fourPointBranches(logTheta, branch);
    // Just inside the bounds, so that the first step sees both directions.
    for (int i = 0; i < QUARTET_BRANCHES; ++i)
        theta[i] = std::clamp(std::exp(branch[i]), 1e-3, 1 - 1e-6);
}

// Branch i's best theta with the others held: each class probability is
// a + b theta there, so the log-likelihood is concave in it and its slope
// falls from 0 to 1.
void bestThetaOfBranch(const double* counts, double* theta, int i)
{
    double a[NUM_CLASSES];
    double b[NUM_CLASSES];
    theta[i] = 0;
    probabilitiesAt(theta, a);
    theta[i] = 1;
    probabilitiesAt(theta, b);
    for (int k = 0; k < NUM_CLASSES; ++k)
        b[k] -= a[k];
    auto slope = [&](double x, double* curvature) {
        double first = 0;
        double second = 0;
        for (int k = 0; k < NUM_CLASSES; ++k) {
            if (counts[k] == 0 || b[k] == 0)
                continue;
            const double p = a[k] + b[k] * x;
            // A probability that rounding took to 0 or below is one the
            // branch must move away from.
            const double r = p > 0 ? b[k] / p : std::copysign(std::numeric_limits<double>::infinity(), b[k]);
            first += counts[k] * r;
            second -= counts[k] * r * r;
        }
        *curvature = second;
        return first;
    };
    double curvature;
    if (slope(1, &curvature) >= 0)
        return;  // theta stays 1
    theta[i] = zeroOfSlope(slope, 0, 1, 0.5);
}

// A theta this small is a branch as good as saturated (length 10 and more).
constexpr double SATURATED = 1e-6;
constexpr double OTHER_STARTS[][QUARTET_BRANCHES] = {
    {0.5, 0.5, 0.5, 0.5, 0.5}, {0.9, 0.9, 0.9, 0.9, 0.99}, {0.2, 0.9, 0.2, 0.9, 0.6}, {0.95, 0.3, 0.6, 0.8, 0.1}};

// The Jukes-Cantor fit in theta for the Newton steps.
struct JukesCantorFit {
    const double* counts;
    static constexpr double LOWER = 0;
    static constexpr double UPPER = 1;

    BranchEvaluation evaluate(const double* theta) const { return evaluateJukesCantor(counts, theta); }
    bool saturated(const double* theta) const
    {
        return std::any_of(theta, theta + QUARTET_BRANCHES, [](double t) { return t <= SATURATED; });
    }
    void bestOfBranch(double* theta, int i) const { bestThetaOfBranch(counts, theta, i); }
};

double lengthOf(double theta)
{
    return theta > 0 ? -0.75 * std::log(theta) : std::numeric_limits<double>::infinity();
}

// A log-likelihood as a score that ties within LIKELIHOOD_TIE.
struct LikelihoodScore {
    double negated;

    bool operator<(const LikelihoodScore& other) const { return negated < other.negated - LIKELIHOOD_TIE; }
    bool operator==(const LikelihoodScore& other) const { return std::fabs(negated - other.negated) <= LIKELIHOOD_TIE; }
};

} // namespace

QuartetTreeFit fitJukesCantor(const double* counts)
{
    double theta[QUARTET_BRANCHES];
    startingThetas(counts, theta);
    QuartetTreeFit fit;
    fit.logLikelihood = maximiseFromStarts(JukesCantorFit{counts}, theta, OTHER_STARTS);
    for (int i = 0; i < QUARTET_BRANCHES; ++i)
        fit.length[i] = lengthOf(theta[i]);
    return fit;
}

double jukesCantorLogLikelihood(const double* counts, const double* length)
{
    double theta[QUARTET_BRANCHES];
    for (int i = 0; i < QUARTET_BRANCHES; ++i)
        theta[i] = std::exp(-4.0 / 3 * length[i]);
    double probability[NUM_CLASSES];
    probabilitiesAt(theta, probability);
    return logLikelihoodOf(counts, probability);
}

void quartetLogLikelihoods(const std::int64_t* counts, double* logLikelihood)
{
    threeTopologies(
        [&](int t) {
            double inOrder[NUM_CLASSES];
            for (int k = 0; k < NUM_CLASSES; ++k)
                inOrder[classInOrder(t, k) - 1] = static_cast<double>(counts[k]);
            return fitJukesCantor(inOrder);
        },
        logLikelihood);
}

TopologyChoice mostLikely(const double* logLikelihood)
{
    const LikelihoodScore score[3] = {{-logLikelihood[0]}, {-logLikelihood[1]}, {-logLikelihood[2]}};
    return lowestScore(score);
}

void posteriorWeights(const double* logLikelihood, double* posterior)
{
    const double most = std::max({logLikelihood[0], logLikelihood[1], logLikelihood[2]});
    double sum = 0;
    for (int t = 0; t < 3; ++t) {
        posterior[t] = std::exp(logLikelihood[t] - most);
        sum += posterior[t];
    }
    for (int t = 0; t < 3; ++t)
        posterior[t] /= sum;
}

} // namespace tessaly
