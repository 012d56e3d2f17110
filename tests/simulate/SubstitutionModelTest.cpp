/*
 * Checks the substitution models against values worked out separately: transition probabilities
 * against Eigen's matrix exponential, gamma rates against closed forms and published means, and
 * simulated alignments against expected proportions. The simulation tests all rest on reference(),
 * which builds P(t) from a model; expectedPair() and expectedConstant() average it over the
 * classes from rateClasses(). Random results are compared within a number of standard errors, and
 * fixed seeds make each run repeatable. Bases are numbered 0 to 3 in the order A, C, G, T
 * throughout.
 */
#include "simulate/SubstitutionModel.h"
#include "tests/simulate/TreePaths.h"

#include <Eigen/Dense>
#include <unsupported/Eigen/MatrixFunctions>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace tessaly::simulate {
namespace {

// With this many sites, a proportion of 0.25 has a standard error of about 0.00097, so five of
// them allow a deviation of about 0.0048.
constexpr std::size_t SITES = 200000;
constexpr double TOLERANCE = 5.0;  // standard errors

// Binomial standard error of an observed proportion. It is zero at probability 0 or 1, where a
// tolerance built from it would demand an exact match.
double standardError(double probability, std::size_t trials)
{
    return std::sqrt(probability * (1 - probability) / static_cast<double>(trials));
}

// Sets the substitution process alone; gamma, invariant and scale settings keep the defaults of
// SubstitutionModel until a caller or with() changes them.
SubstitutionModel makeModel(ModelKind kind, double kappa, std::array<double, 4> frequencies,
                            std::array<double, 6> rates)
{
    SubstitutionModel model;
    model.kind = kind;
    model.kappa = kappa;
    model.frequencies = frequencies;
    model.rates = rates;
    return model;
}

std::array<double, 4> stationary(const SubstitutionModel& model)
{
    // These two kinds have equal base frequencies by definition, so whatever model.frequencies
    // holds is ignored.
    if (model.kind == ModelKind::JC || model.kind == ModelKind::K2P)
        return {0.25, 0.25, 0.25, 0.25};
    return model.frequencies;
}

// P(t) = exp(Q t) by Eigen's matrix exponential, Q from the textbook
// definitions (q_ij = s_ij pi_j, one substitution per unit of t).
Eigen::Matrix4d reference(const SubstitutionModel& model, double length)
{
    const std::array<double, 4> pi = stationary(model);
    const bool transitionBias = model.kind == ModelKind::K2P || model.kind == ModelKind::HKY;
    // Maps a pair of bases to its place in model.rates: AC, AG, AT, CG, CT, GT. The table is
    // symmetric, which keeps the process reversible; order[1][3] and order[3][1] both give 4, the
    // CT rate. The -1 entries on the diagonal are never used as an index, because the loop skips a
    // == b.
    const int order[4][4] = {{-1, 0, 1, 2}, {0, -1, 3, 4}, {1, 3, -1, 5}, {2, 4, 5, -1}};
    Eigen::Matrix4d q = Eigen::Matrix4d::Zero();
    for (int a = 0; a < 4; ++a) {
        for (int b = 0; b < 4; ++b) {
            if (a == b)
                continue;
            const bool transition = (a == 0 && b == 2) || (a == 2 && b == 0) || (a == 1 && b == 3) || (a == 3 && b == 1);
            double s = 1;
            if (model.kind == ModelKind::GTR)
                s = model.rates[order[a][b]];
            else if (transitionBias && transition)
                s = model.kappa;
            q(a, b) = s * pi[b];
            // Each row of Q must sum to zero for the rows of exp(Q t) to sum to one, so the
            // diagonal collects the negated off-diagonal rates.
            q(a, a) -= q(a, b);
        }
    }
    // Mean substitution rate at stationarity. Dividing by it makes length count expected
    // substitutions per site: for JC each off-diagonal rate is 0.25, the diagonal is -0.75 and
    // total is 0.75.
    double total = 0;
    for (int a = 0; a < 4; ++a)
        total -= pi[a] * q(a, a);
    return (q * (length / total)).exp();
}

const std::array<double, 4> EQUAL = {0.25, 0.25, 0.25, 0.25};
const std::array<double, 6> ONES = {1, 1, 1, 1, 1, 1};
const std::array<double, 4> SKEWED = {0.1, 0.2, 0.3, 0.4};

TEST(SubstitutionModel, TransitionProbabilitiesAreTheMatrixExponential)
{
    // Beyond the ordinary cases, kappa 0.3 makes transitions rarer than transversions. The last
    // GTR model has nonzero rates for AG and CT alone, so its chain splits into two pairs of bases
    // that never mix and Q has a repeated zero eigenvalue.
    const SubstitutionModel models[] = {
        makeModel(ModelKind::JC, 1, EQUAL, ONES),
        makeModel(ModelKind::K2P, 4, EQUAL, ONES),
        makeModel(ModelKind::K2P, 0.3, EQUAL, ONES),
        makeModel(ModelKind::HKY, 3, SKEWED, ONES),
        makeModel(ModelKind::GTR, 1, {0.35, 0.15, 0.2, 0.3}, {1.5, 4, 0.7, 0.2, 6, 1}),
        makeModel(ModelKind::GTR, 1, SKEWED, {0, 1, 0, 0, 1, 0}),
    };
    for (const SubstitutionModel& model : models) {
        const TransitionProbabilities probabilities(model);
        // Length 0 must give the identity matrix, while 30 is long enough for the chain to have
        // nearly forgotten its starting base within the bases it can reach.
        for (double length : {0.0, 1e-4, 0.05, 0.3, 1.0, 4.0, 30.0}) {
            SCOPED_TRACE(static_cast<int>(model.kind));
            SCOPED_TRACE(length);
            const Matrix4 p = probabilities.at(length);
            const Eigen::Matrix4d expected = reference(model, length);
            for (int a = 0; a < 4; ++a)
                for (int b = 0; b < 4; ++b)
                    EXPECT_NEAR(p[a][b], expected(a, b), 1e-12) << a << b;
        }
    }
}

TEST(SubstitutionModel, IncompleteGammaMeetsItsClosedForms)
{
    // The function is the regularised lower incomplete gamma P(a, x), which is elementary for a =
    // 1 and a = 2 and an error function for a = 0.5. The points lie both below and above each a.
    for (double x : {0.01, 0.5, 1.0, 3.0, 12.0, 40.0}) {
        EXPECT_NEAR(incompleteGamma(1, x), 1 - std::exp(-x), 1e-14) << x;
        EXPECT_NEAR(incompleteGamma(0.5, x), std::erf(std::sqrt(x)), 1e-13) << x;
        EXPECT_NEAR(incompleteGamma(2, x), 1 - (1 + x) * std::exp(-x), 1e-14) << x;
    }
    EXPECT_EQ(incompleteGamma(0.7, 0), 0);
}

TEST(SubstitutionModel, DiscreteGammaRatesAreTheCategoryMeans)
{
    // Yang (1994), the mean rates of four categories at alpha = 0.5.
    const std::vector<double> rates = discreteGammaRates(0.5, 4);
    const double published[] = {0.0334, 0.2519, 0.8203, 2.8944};
    ASSERT_EQ(rates.size(), 4u);
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(rates[k], published[k], 1e-4) << k;
    // Categories are equally likely, so their plain average must be 1 to leave branch lengths
    // unchanged. A single category therefore has to have rate 1.
    for (auto [alpha, categories] : {std::pair{0.2, 8}, std::pair{1.0, 4}, std::pair{5.0, 3}, std::pair{2.0, 1}}) {
        const std::vector<double> r = discreteGammaRates(alpha, categories);
        double sum = 0;
        for (double rate : r)
            sum += rate;
        EXPECT_NEAR(sum / categories, 1.0, 1e-12) << alpha;
        EXPECT_TRUE(std::is_sorted(r.begin(), r.end())) << alpha;
    }
    // One category at alpha = 1 (exponential): the mean of the lower half
    // is 1 - ln 2.
    EXPECT_NEAR(discreteGammaRates(1.0, 2)[0], 1 - std::log(2.0), 1e-9);
}

TEST(SubstitutionModel, SiteRatesFallIntoTheirClassesInProportion)
{
    // gammaCategories stays at its default, which the test expects to be four: four gamma rates
    // plus the zero rate make the five distinct values checked below.
    SubstitutionModel model;
    model.gammaAlpha = 0.5;
    model.invariant = 0.25;
    PortableRandom random(11);
    const std::vector<double> rates = drawSiteRates(model, SITES, random);
    // Rates are counted by exact double value, so sites of one class must carry bit-identical
    // rates.
    std::map<double, std::size_t> counts;
    for (double rate : rates)
        ++counts[rate];
    const std::vector<double> categories = discreteGammaRates(0.5, 4);
    // Has to come before the lookups below, since operator[] inserts a zero count for a missing
    // key and would change the size.
    ASSERT_EQ(counts.size(), 5u);
    EXPECT_NEAR(static_cast<double>(counts[0.0]) / SITES, 0.25, TOLERANCE * standardError(0.25, SITES));
    // Each category holds 0.75 / 4 = 0.1875 of the sites. The key is computed as (1 / 0.75) * rate
    // because rate / 0.75 may round differently and miss the entry.
    for (double rate : categories)
        EXPECT_NEAR(static_cast<double>(counts[(1 / 0.75) * rate]) / SITES, 0.1875, TOLERANCE * standardError(0.1875, SITES))
            << rate;

    // Continuous: mean 1, variance 1 / alpha, and P(r < 1) of the gamma.
    for (double alpha : {0.3, 0.5, 2.0}) {
        SubstitutionModel continuous;
        continuous.gammaAlpha = alpha;
        // Zero categories selects draws from the continuous gamma instead of a discrete set of
        // rates.
        continuous.gammaCategories = 0;
        const std::vector<double> draws = drawSiteRates(continuous, SITES, random);
        double sum = 0;
        std::size_t below = 0;
        for (double rate : draws) {
            sum += rate;
            below += rate < 1;
        }
        // The variance of one draw is 1 / alpha, so the mean of SITES draws has standard error
        // sqrt(1 / alpha / SITES); at alpha 0.3 that is about 0.0041.
        EXPECT_NEAR(sum / SITES, 1.0, TOLERANCE * std::sqrt(1 / alpha / SITES)) << alpha;
        // With shape alpha and mean 1 the scale is 1 / alpha, so P(r < 1) is the incomplete gamma
        // at x = alpha * 1.
        const double lower = incompleteGamma(alpha, alpha);
        EXPECT_NEAR(static_cast<double>(below) / SITES, lower, TOLERANCE * standardError(lower, SITES)) << alpha;
    }
}

// The rate classes of a model as (weight, rate); a fine discrete gamma
// stands in for the continuous one.
std::vector<std::pair<double, double>> rateClasses(const SubstitutionModel& model)
{
    std::vector<std::pair<double, double>> classes;
    // Variable sites are sped up by 1 / variable so that the mean rate over all sites stays 1:
    // with invariant 0.3, 0.3 * 0 + 0.7 * (1 / 0.7) = 1. The invariant share must be below 1, or
    // this divides by zero.
    const double variable = 1 - model.invariant;
    if (model.invariant > 0)
        classes.emplace_back(model.invariant, 0.0);
    // An alpha of 0 means no rate variation among the variable sites, whatever gammaCategories
    // says.
    if (model.gammaAlpha == 0) {
        classes.emplace_back(variable, 1 / variable);
        return classes;
    }
    const int count = model.gammaCategories > 0 ? model.gammaCategories : 1000;
    for (double rate : discreteGammaRates(model.gammaAlpha, count))
        classes.emplace_back(variable / count, rate / variable);
    return classes;
}

// Expected proportions of all sites, not counts; their sum is the probability that two taxa differ
// at a site.
struct PairExpectation {
    double transitions = 0;
    double transversions = 0;
};

// Treats the path between two leaves as a single branch starting from stationary frequencies,
// which holds because the models are reversible. The length must already include model.scale,
// unlike in expectedConstant(), which applies the scale itself.
PairExpectation expectedPair(const SubstitutionModel& model, double length)
{
    const std::array<double, 4> pi = stationary(model);
    PairExpectation expected;
    for (auto [weight, rate] : rateClasses(model)) {
        const Eigen::Matrix4d p = reference(model, rate * length);
        for (int a = 0; a < 4; ++a) {
            for (int b = 0; b < 4; ++b) {
                // Transitions are the pairs 0-2 and 1-3, whose numbers differ in bit 1 alone, so a
                // ^ b is 2; the other unequal pairs give 1 or 3.
                if (a != b)
                    ((a ^ b) == 2 ? expected.transitions : expected.transversions) += weight * pi[a] * p(a, b);
            }
        }
    }
    return expected;
}

// The proportion of sites with one base in every taxon, by pruning.
double expectedConstant(const SubstitutionModel& model, const ModelTree& tree)
{
    const std::array<double, 4> pi = stationary(model);
    double constant = 0;
    for (auto [weight, rate] : rateClasses(model)) {
        // all[node](x, s): every leaf below node has s, given x at node.
        std::vector<Eigen::Matrix4d> all(tree.nodes.size(), Eigen::Matrix4d::Identity());
        // Walks from the last node to the root at index 0, which relies on children having higher
        // indices than their parent. Leaves keep the identity matrix: a leaf shows s exactly when
        // its own base is s.
        for (std::size_t node = tree.nodes.size(); node-- > 0;) {
            if (tree.nodes[node].children.empty())
                continue;
            // Multiplying P by all[child] sums over the base at the child. Subtrees are
            // independent given the base at this node, so their results are multiplied element by
            // element.
            Eigen::Matrix4d product = Eigen::Matrix4d::Ones();
            for (int child : tree.nodes[node].children)
                product = product.cwiseProduct(reference(model, rate * tree.nodes[child].length * model.scale)
                                               * all[child]);
            all[node] = product;
        }
        // Summing a root row over s adds the chances of an all-A, all-C, all-G or all-T site,
        // weighted by the root base's frequency and the class weight.
        for (int x = 0; x < 4; ++x)
            constant += weight * pi[x] * all[0].row(x).sum();
    }
    return constant;
}

struct ModelCase {
    const char* name;
    SubstitutionModel model;
};

// Works on a copy, so the shared model constants stay as they are. With alpha 0 the category count
// has no effect on the expected values.
SubstitutionModel with(SubstitutionModel model, double alpha, int categories, double invariant, double scale)
{
    model.gammaAlpha = alpha;
    model.gammaCategories = categories;
    model.invariant = invariant;
    model.scale = scale;
    return model;
}

const SubstitutionModel K2P4 = makeModel(ModelKind::K2P, 4, EQUAL, ONES);
const SubstitutionModel HKY = makeModel(ModelKind::HKY, 3, SKEWED, ONES);
const SubstitutionModel GTR = makeModel(ModelKind::GTR, 1, {0.35, 0.15, 0.2, 0.3}, {1.5, 4, 0.7, 0.2, 6, 1});
const SubstitutionModel JC = makeModel(ModelKind::JC, 1, EQUAL, ONES);

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ModelCase; failures then print the case name instead of raw bytes.
void PrintTo(const ModelCase& c, std::ostream* out)
{
    *out << c.name;
}

class ModelSimulationTest : public ::testing::TestWithParam<ModelCase> {};

// Pair divergences split into transitions and transversions, base
// frequencies and constant sites, all against the model's P(t).
TEST_P(ModelSimulationTest, FollowsTheModel)
{
    const SubstitutionModel& model = GetParam().model;
    // The tree mixes short and long branches, a three-way split at the root and a zero-length
    // branch to t6.
    const ModelTree tree =
        parseModelTree("((t1:0.05,t2:0.4):0.1,t3:0.2,(t4:0.01,(t5:1.2,t6:0):0.3):0.15);", "model");
    PortableRandom random(2027);
    const DataSet alignment = simulateModel(model, tree, SITES, random);
    ASSERT_EQ(alignment.sequences.size(), 6u);

    const char* bases = "ACGT";
    const std::array<double, 4> pi = stationary(model);
    for (std::size_t taxon = 0; taxon < 6; ++taxon) {
        const std::string& sequence = alignment.sequences[taxon];
        ASSERT_EQ(sequence.size(), SITES);
        for (int base = 0; base < 4; ++base) {
            const auto count = std::count(sequence.begin(), sequence.end(), bases[base]);
            // The expected frequencies are the same at each taxon, however deep, because a process
            // started from its stationary frequencies stays there.
            EXPECT_NEAR(static_cast<double>(count) / SITES, pi[base], TOLERANCE * standardError(pi[base], SITES))
                << alignment.names[taxon] << " " << bases[base];
        }
    }

    const auto isTransition = [](char x, char y) { return (x == 'A' && y == 'G') || (x == 'G' && y == 'A')
                                                      || (x == 'C' && y == 'T') || (x == 'T' && y == 'C'); };
    for (std::size_t a = 0; a < 6; ++a) {
        for (std::size_t b = a + 1; b < 6; ++b) {
            // Assumes tree.leaves and alignment.sequences list the taxa in the same order. The
            // scale is applied here, before expectedPair() multiplies by the class rates.
            const double length = pathLength(tree, tree.leaves[a], tree.leaves[b]) * model.scale;
            const PairExpectation expected = expectedPair(model, length);
            std::size_t transitions = 0;
            std::size_t transversions = 0;
            for (std::size_t site = 0; site < SITES; ++site) {
                const char x = alignment.sequences[a][site];
                const char y = alignment.sequences[b][site];
                if (x != y)
                    ++(isTransition(x, y) ? transitions : transversions);
            }
            SCOPED_TRACE(alignment.names[a] + " and " + alignment.names[b]);
            // The total checks the amount of divergence; the separate checks below also catch a
            // wrong transition bias that leaves the total unchanged.
            EXPECT_NEAR(static_cast<double>(transitions + transversions) / SITES,
                        expected.transitions + expected.transversions,
                        TOLERANCE * standardError(expected.transitions + expected.transversions, SITES));
            EXPECT_NEAR(static_cast<double>(transitions) / SITES, expected.transitions,
                        TOLERANCE * standardError(expected.transitions, SITES));
            EXPECT_NEAR(static_cast<double>(transversions) / SITES, expected.transversions,
                        TOLERANCE * standardError(expected.transversions, SITES));
        }
    }

    std::size_t constant = 0;
    for (std::size_t site = 0; site < SITES; ++site) {
        bool same = true;
        for (std::size_t taxon = 1; taxon < 6 && same; ++taxon)
            same = alignment.sequences[taxon][site] == alignment.sequences[0][site];
        constant += same;
    }
    const double expected = expectedConstant(model, tree);
    EXPECT_NEAR(static_cast<double>(constant) / SITES, expected, TOLERANCE * standardError(expected, SITES));
    // Compares two expected values, not simulated ones: the same model without invariant sites
    // must predict at least 0.1 fewer constant sites, so the check above can tell the two apart.
    if (model.invariant > 0 && model.gammaAlpha == 0) {
        // Invariant sites add to the constant ones.
        EXPECT_GT(expected, expectedConstant(with(model, 0, 4, 0, model.scale), tree) + 0.1);
    }

}

// The cases cover scaling, discrete gamma, invariant sites and their combination with a continuous
// gamma. Zero categories in that last one makes rateClasses() approximate the expectation with
// 1000 classes. Names become test name suffixes, so they must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Models, ModelSimulationTest,
    ::testing::Values(ModelCase{"K2P", K2P4}, ModelCase{"K2PScaled", with(K2P4, 0, 4, 0, 2.5)},
                      ModelCase{"HKY", HKY}, ModelCase{"GTR", GTR},
                      ModelCase{"GTRGamma", with(GTR, 0.5, 4, 0, 1)},
                      ModelCase{"HKYInvariant", with(HKY, 0, 4, 0.3, 1)},
                      ModelCase{"JCContinuousGammaInvariant", with(JC, 0.7, 0, 0.2, 1)},
                      ModelCase{"JCGammaScaled", with(JC, 1.5, 6, 0, 0.4)}),
    [](const auto& info) { return std::string(info.param.name); });

// Each base has one transition partner at rate kappa and two transversion partners at rate 1,
// hence the limit kappa / 2, which is 2 for K2P4.
TEST(SubstitutionModel, TransitionsAreKappaHalfTheTransversionsUnderK2P)
{
    // At a short distance ts/tv tends to kappa / 2.
    const ModelTree tree = parseModelTree("((a:0.01,b:0.01):0,(c:1,d:1):1);", "pair");
    PortableRandom random(3);
    // Only about 2% of sites differ between a and b, so a million sites are drawn to get roughly
    // 13,000 transitions and 6,600 transversions.
    const DataSet alignment = simulateModel(K2P4, tree, SITES * 5, random);
    std::size_t transitions = 0;
    std::size_t transversions = 0;
    for (std::size_t site = 0; site < SITES * 5; ++site) {
        const char x = alignment.sequences[0][site];
        const char y = alignment.sequences[1][site];
        if (x != y)
            ++((x == 'A' && y == 'G') || (x == 'G' && y == 'A') || (x == 'C' && y == 'T') || (x == 'T' && y == 'C')
                   ? transitions
                   : transversions);
    }
    // The path from a to b is 0.01 + 0.01.
    const PairExpectation expected = expectedPair(K2P4, 0.02);
    const double ratio = expected.transitions / expected.transversions;
    // Repeated changes at a site already pull the ratio slightly below its limit, to about 1.975
    // at this distance.
    EXPECT_NEAR(ratio, 2.0, 0.03);
    // The ratio's standard error by the delta method on two counts.
    const double observed = static_cast<double>(transitions) / static_cast<double>(transversions);
    const double error = observed * std::sqrt(1.0 / static_cast<double>(transitions) + 1.0 / static_cast<double>(transversions));
    EXPECT_NEAR(observed, ratio, TOLERANCE * error);
}

TEST(SubstitutionModel, PlainJukesCantorAndUnitScaleDrawAsBefore)
{
    // Pins exact sequences for one seed, so a change in the number or order of random draws shows
    // up here even when the distribution stays correct.
    const ModelTree tree = parseModelTree("((a:0.1,b:0.2):0.05,(c:0.3,d:0.4):0.05);", "model");
    PortableRandom random(1);
    const DataSet alignment = simulateModel(JC, tree, 40, random);
    EXPECT_EQ(alignment.sequences[0], "AACACACAGGAGTATACTCCCGTCCAAAGGACGTAGTCAC");
    EXPECT_EQ(alignment.sequences[3], "AACCCTGAGGACCACTCTCACGACCGGTGGTCACCGTTAG");
}

} // namespace
} // namespace tessaly::simulate
