// Quartet maximum likelihood under Kimura's two parameters, kappa fixed:
// each pattern's probability is summed over the two inner nodes' states
// from each branch's chances of no change, a transition and a given
// transversion, whose derivatives in the branch's length give the
// gradient and the Hessian of the log-likelihood in the five lengths.
#include "tessaly/quartet/KimuraLikelihood.h"

#include "tessaly/quartet/BranchNewton.h"
#include "tessaly/quartet/Nucleotides.h"
#include "tessaly/quartet/PairDistances.h"
#include "tessaly/quartet/SitePatterns.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tessaly {

namespace {

// A column as the differences of its last three codes from the first, in
// two bits each: 64 patterns, which exchanging the transversions (codes 2
// and 3 of a difference) pairs off into the 36 classes.
constexpr int PATTERNS = 64;

constexpr int swapTransversions(int pattern)
{
    int swapped = 0;
    for (int shift = 0; shift < 6; shift += 2) {
        const int difference = pattern >> shift & 3;
        swapped |= (difference >= 2 ? difference ^ 1 : difference) << shift;
    }
    return swapped;
}

constexpr int patternOf(const int* code)
{
    return (code[1] ^ code[0]) << 4 | (code[2] ^ code[0]) << 2 | (code[3] ^ code[0]);
}

struct KimuraTables {
    int classOf[PATTERNS] = {};
    int representative[KIMURA_CLASSES][4] = {};  // the codes of the class's first pattern
    int classInOrder[3][KIMURA_CLASSES] = {};
    // Per class and inner states u (joined to a and b) and v (to c and
    // d), the kind of change on each branch: 0 none, 1 a transition, 2 a
    // transversion.
    int change[KIMURA_CLASSES][16][QUARTET_BRANCHES] = {};
    int classes = 0;
};

constexpr int kindOf(int from, int to)
{
    return from == to ? 0 : (from ^ to) == 1 ? 1 : 2;
}

constexpr KimuraTables makeKimuraTables()
{
    KimuraTables tables;
    for (int pattern = 0; pattern < PATTERNS; ++pattern) {
        const int canonical = std::min(pattern, swapTransversions(pattern));
        if (canonical == pattern) {
            const int k = tables.classes++;
            tables.representative[k][0] = 0;
            tables.representative[k][1] = pattern >> 4 & 3;
            tables.representative[k][2] = pattern >> 2 & 3;
            tables.representative[k][3] = pattern & 3;
            tables.classOf[pattern] = k;
        } else {
            tables.classOf[pattern] = tables.classOf[canonical];
        }
    }
    for (int k = 0; k < KIMURA_CLASSES; ++k) {
        const int* x = tables.representative[k];
        for (int t = 0; t < 3; ++t) {
            const int reordered[4] = {x[TOPOLOGY_ORDER[t][0]], x[TOPOLOGY_ORDER[t][1]], x[TOPOLOGY_ORDER[t][2]],
                                      x[TOPOLOGY_ORDER[t][3]]};
            tables.classInOrder[t][k] = tables.classOf[patternOf(reordered)];
        }
        for (int u = 0; u < 4; ++u) {
            for (int v = 0; v < 4; ++v) {
                int* change = tables.change[k][4 * u + v];
                change[0] = kindOf(u, x[0]);
                change[1] = kindOf(u, x[1]);
                change[2] = kindOf(v, x[2]);
                change[3] = kindOf(v, x[3]);
                change[4] = kindOf(u, v);
            }
        }
    }
    return tables;
}

constexpr KimuraTables TABLES = makeKimuraTables();
static_assert(TABLES.classes == KIMURA_CLASSES, "36 classes of four nucleotides under Kimura's model");

// The longest branch fitted: beyond it a branch is saturated.
constexpr double LONGEST = 20;

// A branch's chances of each kind of change at length t and their first
// two derivatives in t, the rates normalised to one substitution per unit.
struct BranchChances {
    double value[3];
    double first[3];
    double second[3];
};

BranchChances chancesAt(double t, double kappa)
{
    const double beta = 1 / (kappa + 2);
    const double alpha = kappa * beta;
    const double rateA = 4 * beta;
    const double rateB = 2 * (alpha + beta);
    const double a = std::exp(-rateA * t);
    const double b = std::exp(-rateB * t);
    BranchChances chances{};
    chances.value[0] = 0.25 + 0.25 * a + 0.5 * b;
    chances.value[1] = 0.25 + 0.25 * a - 0.5 * b;
    chances.value[2] = 0.25 - 0.25 * a;
    chances.first[0] = -rateA * 0.25 * a - rateB * 0.5 * b;
    chances.first[1] = -rateA * 0.25 * a + rateB * 0.5 * b;
    chances.first[2] = rateA * 0.25 * a;
    chances.second[0] = rateA * rateA * 0.25 * a + rateB * rateB * 0.5 * b;
    chances.second[1] = rateA * rateA * 0.25 * a - rateB * rateB * 0.5 * b;
    chances.second[2] = -rateA * rateA * 0.25 * a;
    return chances;
}

struct KimuraFit {
    const double* counts;
    double kappa;
    static constexpr double LOWER = 0;
    static constexpr double UPPER = LONGEST;

    bool saturated(const double* length) const
    {
        return std::any_of(length, length + QUARTET_BRANCHES, [](double t) { return t >= LONGEST; });
    }

    BranchEvaluation evaluate(const double* length) const
    {
        BranchChances chances[QUARTET_BRANCHES];
        for (int i = 0; i < QUARTET_BRANCHES; ++i)
            chances[i] = chancesAt(length[i], kappa);
        BranchEvaluation e;
        for (int k = 0; k < KIMURA_CLASSES; ++k) {
            if (counts[k] == 0)
                continue;
            double p = 0;
            double d[QUARTET_BRANCHES] = {};
            double h[QUARTET_BRANCHES][QUARTET_BRANCHES] = {};
            for (const int* change : TABLES.change[k]) {
                double v[QUARTET_BRANCHES];
                double g[QUARTET_BRANCHES];
                double s[QUARTET_BRANCHES];
                for (int i = 0; i < QUARTET_BRANCHES; ++i) {
                    v[i] = chances[i].value[change[i]];
                    g[i] = chances[i].first[change[i]];
                    s[i] = chances[i].second[change[i]];
                }
                // The products of all values but one or two, from the
                // products before and after each branch.
                double before[QUARTET_BRANCHES + 1];
                double after[QUARTET_BRANCHES + 1];
                before[0] = 0.25;
                after[QUARTET_BRANCHES] = 1;
                for (int i = 0; i < QUARTET_BRANCHES; ++i)
                    before[i + 1] = before[i] * v[i];
                for (int i = QUARTET_BRANCHES - 1; i >= 0; --i)
                    after[i] = after[i + 1] * v[i];
                p += before[QUARTET_BRANCHES];
                for (int i = 0; i < QUARTET_BRANCHES; ++i) {
                    const double others = before[i] * after[i + 1];
                    d[i] += others * g[i];
                    h[i][i] += others * s[i];
                    double between = 1;  // the values strictly between l and i
                    for (int l = i - 1; l >= 0; --l) {
                        h[i][l] += before[l] * between * after[i + 1] * g[i] * g[l];
                        between *= v[l];
                    }
                }
            }
            if (!(p > 0)) {
                e.logLikelihood = -std::numeric_limits<double>::infinity();
                return e;
            }
            e.logLikelihood += counts[k] * std::log(p);
            for (int i = 0; i < QUARTET_BRANCHES; ++i) {
                e.gradient[i] += counts[k] * d[i] / p;
                for (int l = 0; l <= i; ++l)
                    e.hessian[i][l] += counts[k] * (h[i][l] / p - d[i] * d[l] / (p * p));
            }
        }
        for (int i = 0; i < QUARTET_BRANCHES; ++i)
            for (int l = 0; l < i; ++l)
                e.hessian[l][i] = e.hessian[i][l];
        return e;
    }

    // Branch i's best length with the others held, where its slope
    // crosses 0 (at a bound where it does not).
    void bestOfBranch(double* length, int i) const
    {
        auto slope = [&](double x, double* curvature) {
            length[i] = x;
            const BranchEvaluation at = evaluate(length);
            *curvature = at.hessian[i][i];
            return at.gradient[i];
        };
        double curvature;
        if (slope(UPPER, &curvature) >= 0)
            return;
        if (slope(LOWER, &curvature) <= 0)
            return;
        length[i] = zeroOfSlope(slope, LOWER, UPPER, 0.1);
    }
};

// Start: the four-point branch lengths of the quartet's own Kimura
// distances, a saturated pair taken as one of length 3.
void startingLengths(const double* counts, double* length)
{
    double columns = 0;
    for (int k = 0; k < KIMURA_CLASSES; ++k)
        columns += counts[k];
    double d[4][4] = {};
    for (int x = 0; x < 4; ++x) {
        for (int y = x + 1; y < 4; ++y) {
            double transitions = 0;
            double transversions = 0;
            for (int k = 0; k < KIMURA_CLASSES; ++k) {
                const int kind = kindOf(TABLES.representative[k][x], TABLES.representative[k][y]);
                transitions += kind == 1 ? counts[k] : 0;
                transversions += kind == 2 ? counts[k] : 0;
            }
            const double distance =
                columns > 0 ? std::min(kimuraDistance(transitions / columns, transversions / columns), 3.0) : 0;
            d[x][y] = d[y][x] = distance;
        }
    }
    double branch[QUARTET_BRANCHES];
    fourPointBranches(d, branch);
    for (int i = 0; i < QUARTET_BRANCHES; ++i)
        length[i] = std::clamp(branch[i], 1e-3, LONGEST / 2);
}

constexpr double OTHER_STARTS[][QUARTET_BRANCHES] = {
    {0.5, 0.5, 0.5, 0.5, 0.5}, {0.1, 0.1, 0.1, 0.1, 0.01}, {1.5, 0.1, 1.5, 0.1, 0.5}, {0.05, 1.0, 0.5, 0.2, 2.0}};

} // namespace

int kimuraClass(unsigned char a, unsigned char b, unsigned char c, unsigned char d)
{
    const int code[4] = {a, b, c, d};
    return TABLES.classOf[patternOf(code)];
}

void countKimuraClasses(const unsigned char* a, const unsigned char* b, const unsigned char* c,
                        const unsigned char* d, std::size_t sites, std::int64_t* counts)
{
    std::int64_t byPattern[PATTERNS + 1] = {};
    for (std::size_t column = 0; column < sites; ++column) {
        const bool all = (a[column] | b[column] | c[column] | d[column]) < NOT_NUCLEOTIDE;
        const int pattern = (a[column] ^ b[column]) << 4 | (a[column] ^ c[column]) << 2 | (a[column] ^ d[column]);
        ++byPattern[all ? pattern & (PATTERNS - 1) : PATTERNS];
    }
    std::fill(counts, counts + KIMURA_CLASSES, 0);
    for (int pattern = 0; pattern < PATTERNS; ++pattern)
        counts[TABLES.classOf[pattern]] += byPattern[pattern];
}

QuartetTreeFit fitKimura(const double* counts, double kappa)
{
    double length[QUARTET_BRANCHES];
    startingLengths(counts, length);
    QuartetTreeFit fit;
    fit.logLikelihood = maximiseFromStarts(KimuraFit{counts, kappa}, length, OTHER_STARTS);
    for (int i = 0; i < QUARTET_BRANCHES; ++i)
        fit.length[i] = length[i] >= LONGEST ? std::numeric_limits<double>::infinity() : length[i];
    return fit;
}

double kimuraLogLikelihood(const double* counts, double kappa, const double* length)
{
    return KimuraFit{counts, kappa}.evaluate(length).logLikelihood;
}

void kimuraLogLikelihoods(const std::int64_t* counts, double kappa, double* logLikelihood)
{
    threeTopologies(
        [&](int t) {
            double inOrder[KIMURA_CLASSES] = {};
            for (int k = 0; k < KIMURA_CLASSES; ++k)
                inOrder[TABLES.classInOrder[t][k]] += static_cast<double>(counts[k]);
            return fitKimura(inOrder, kappa);
        },
        logLikelihood);
}

} // namespace tessaly
