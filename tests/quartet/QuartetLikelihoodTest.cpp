#include "simulate/JukesCantor.h"
#include "simulate/ModelTree.h"
#include "simulate/PortableRandom.h"
#include "tests/support/RandomAlignment.h"
#include "tessaly/quartet/QuartetLikelihood.h"
#include "tessaly/quartet/QuartetTableFill.h"
#include "tessaly/quartet/SitePatterns.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace tessaly {
namespace {

// The reference: each pattern's probability summed over the inner nodes'
// states from the Jukes-Cantor transition probabilities, maximised branch
// by branch (the log-likelihood is concave in each theta = exp(-4t/3)
// alone, so each branch's best theta is found by bisection on its
// derivative), round after round until nothing moves, from several starts.
double patternProbability(int k, const double* theta)
{
    const char* x = CLASS_PATTERNS[k];
    auto stay = [](double t, int from, int to) { return from == to ? 0.25 + 0.75 * t : 0.25 - 0.25 * t; };
    double p = 0;
    for (int u = 0; u < 4; ++u)
        for (int v = 0; v < 4; ++v)
            p += 0.25 * stay(theta[0], u, x[0] - '1') * stay(theta[1], u, x[1] - '1') *
                 stay(theta[4], u, v) * stay(theta[2], v, x[2] - '1') * stay(theta[3], v, x[3] - '1');
    return p;
}

double referenceLogLikelihood(const double* counts, const double* theta)
{
    double sum = 0;
    for (int k = 0; k < NUM_CLASSES; ++k)
        sum += counts[k] > 0 ? counts[k] * std::log(patternProbability(k, theta)) : 0;
    return sum;
}

void bestThetaOfBranch(const double* counts, double* theta, int branch)
{
    double alpha[NUM_CLASSES];
    double beta[NUM_CLASSES];
    for (int k = 0; k < NUM_CLASSES; ++k) {
        theta[branch] = 0;
        alpha[k] = patternProbability(k, theta);
        theta[branch] = 1;
        beta[k] = patternProbability(k, theta) - alpha[k];
    }
    auto slope = [&](double t) {
        double sum = 0;
        for (int k = 0; k < NUM_CLASSES; ++k)
            sum += counts[k] > 0 ? counts[k] * beta[k] / (alpha[k] + beta[k] * t) : 0;
        return sum;
    };
    if (slope(1) >= 0) {
        theta[branch] = 1;
        return;
    }
    double low = 0;
    double high = 1;
    for (int step = 0; step < 200 && high - low > 1e-16; ++step) {
        const double middle = (low + high) / 2;
        (slope(middle) > 0 ? low : high) = middle;
    }
    theta[branch] = (low + high) / 2;
}

double referenceFit(const double* counts)
{
    const double starts[][5] = {
        {0.5, 0.5, 0.5, 0.5, 0.5}, {0.9, 0.9, 0.9, 0.9, 0.99}, {0.2, 0.9, 0.2, 0.9, 0.6}, {0.95, 0.3, 0.6, 0.8, 0.1}};
    double best = -INFINITY;
    for (const auto& start : starts) {
        double theta[5];
        std::copy(start, start + 5, theta);
        double value = referenceLogLikelihood(counts, theta);
        for (int round = 0; round < 100000; ++round) {
            for (int branch = 0; branch < 5; ++branch)
                bestThetaOfBranch(counts, theta, branch);
            const double next = referenceLogLikelihood(counts, theta);
            const bool still = next - value > 1e-13;
            value = next;
            if (!still)
                break;
        }
        best = std::max(best, value);
    }
    return best;
}

// Class counts of quartets of simulated data, in the order s0, s1, s2, s3.
std::vector<std::vector<double>> simulatedQuartetCounts(const std::string& tree, std::size_t sites, unsigned seed)
{
    simulate::PortableRandom random(seed);
    const auto sequence = simulate::simulateJukesCantor(simulate::parseModelTree(tree, "a test"), sites, random).sequences;
    const int n = static_cast<int>(sequence.size());
    std::vector<std::vector<double>> quartets;
    for (int s3 = 3; s3 < n; ++s3)
        for (int s2 = 2; s2 < s3; ++s2)
            for (int s1 = 1; s1 < s2; ++s1)
                for (int s0 = 0; s0 < s1; ++s0) {
                    std::vector<double> counts(NUM_CLASSES, 0);
                    for (std::size_t column = 0; column < sites; ++column)
                        ++counts[findClass(sequence[s0][column], sequence[s1][column], sequence[s2][column],
                                           sequence[s3][column]) - 1];
                    quartets.push_back(counts);
                }
    return quartets;
}

TEST(QuartetLikelihood, ReachesTheReferenceOptimumOnSimulatedQuartets)
{
    struct Case {
        const char* tree;
        std::size_t sites;
    };
    // Long and short branches side by side (the Felsenstein zone among
    // them), a short and a long alignment: 495 + 495 + 210 quartets.
    const Case cases[] = {
        {"((((t0:0.9,t1:0.02):0.03,(t2:0.8,t3:0.05):0.02):0.1,((t4:0.3,t5:0.01):0.2,t6:0.6):0.05):0.02,"
         "(((t7:0.05,t8:1.2):0.01,t9:0.2):0.4,(t10:0.02,t11:0.02):0.001):0.3);",
         200},
        {"((((t0:0.9,t1:0.02):0.03,(t2:0.8,t3:0.05):0.02):0.1,((t4:0.3,t5:0.01):0.2,t6:0.6):0.05):0.02,"
         "(((t7:0.05,t8:1.2):0.01,t9:0.2):0.4,(t10:0.02,t11:0.02):0.001):0.3);",
         1000},
        {"(((t0:0.1,t1:0.1):0.1,(t2:0.1,t3:0.1):0.1):0.1,((t4:0.1,t5:0.1):0.1,(t6:0.1,t7:0.1):0.1):0.1,(t8:0.1,t9:0.1):0.1);",
         500},
    };
    int compared = 0;
    int decided = 0;
    for (const Case& c : cases) {
        for (const auto& quartet : simulatedQuartetCounts(c.tree, c.sites, static_cast<unsigned>(c.sites))) {
            std::int64_t counts[NUM_CLASSES];
            for (int k = 0; k < NUM_CLASSES; ++k)
                counts[k] = static_cast<std::int64_t>(quartet[static_cast<std::size_t>(k)]);
            double fast[3];
            quartetLogLikelihoods(counts, fast);
            double reference[3];
            for (int t = 0; t < 3; ++t) {
                double inOrder[NUM_CLASSES];
                for (int k = 0; k < NUM_CLASSES; ++k)
                    inOrder[classInOrder(t, k) - 1] = quartet[static_cast<std::size_t>(k)];
                reference[t] = referenceFit(inOrder);
                ASSERT_NEAR(fast[t], reference[t], 1e-6) << "quartet " << compared << ", topology " << t;
            }
            const int best = static_cast<int>(std::max_element(reference, reference + 3) - reference);
            double second = -INFINITY;
            for (int t = 0; t < 3; ++t)
                second = t == best ? second : std::max(second, reference[t]);
            if (reference[best] - second > 1e-6) {
                ++decided;
                EXPECT_EQ(mostLikely(fast).topology, best) << "quartet " << compared;
            }
            ++compared;
        }
    }
    EXPECT_GE(compared, 1000);
    EXPECT_GT(decided, compared / 2);
}

TEST(QuartetLikelihood, TheMostLikelyWinsTiesKeepTheEarlierAndWeightsSumToOne)
{
    struct Case {
        double logLikelihood[3];
        int topology;
        bool tied;
    };
    const Case cases[] = {
        {{-20, -10, -30}, 1, false},
        {{-20, -30, -10}, 2, false},
        {{-10, -10, -20}, 0, true},
        {{-20, -10, -10 + 1e-9}, 1, true},  // within the optimiser's precision
        {{-20, -10, -10 + 1e-6}, 2, false},
        {{0, 0, 0}, 0, true},  // no column
    };
    for (const Case& c : cases) {
        const TopologyChoice choice = mostLikely(c.logLikelihood);
        EXPECT_EQ(choice.topology, c.topology) << c.logLikelihood[0] << " " << c.logLikelihood[1];
        EXPECT_EQ(choice.tied, c.tied) << c.logLikelihood[0] << " " << c.logLikelihood[1];
        double posterior[3];
        posteriorWeights(c.logLikelihood, posterior);
        EXPECT_NEAR(posterior[0] + posterior[1] + posterior[2], 1, 1e-15);
    }
    double posterior[3];
    const double logLikelihood[3] = {-1000, -1000 - std::log(2.0), -2000};
    posteriorWeights(logLikelihood, posterior);
    EXPECT_NEAR(posterior[0], 2.0 / 3, 1e-12);
    EXPECT_NEAR(posterior[1], 1.0 / 3, 1e-12);
    EXPECT_EQ(posterior[2], 0);
}

TEST(QuartetLikelihood, FillsEveryQuartetWithItsMostLikelyTopologyAndWeightsOnAnyThreads)
{
    simulate::PortableRandom random(5);
    auto sequence = simulate::simulateJukesCantor(
                        simulate::parseModelTree("((t0:0.1,t1:0.3):0.05,(t2:0.2,(t3:0.1,t4:0.05):0.02):0.1,"
                                                 "((t5:0.4,t6:0.1):0.03,(t7:0.1,t8:0.2):0.1):0.01);",
                                                 "a test"),
                        150, random)
                        .sequences;
    // Gaps, and a taxon that shares no gap-free column with taxon 0.
    sequence[2].replace(0, 40, 40, '-');
    sequence[8] = std::string(75, '-') + sequence[8].substr(75);
    sequence[0] = sequence[0].substr(0, 75) + std::string(75, '-');
    const int n = static_cast<int>(sequence.size());
    const ScoringSettings ml{Scorer::Likelihood, Model::JukesCantor, true};
    WorkerPool one(1);
    WorkerPool many(5);
    const QuartetTableFill fill = fillQuartetTable(sequence, one, nullptr, ml);
    const QuartetTableFill again = fillQuartetTable(sequence, many, nullptr, ml);
    ASSERT_TRUE(fill.weights && again.weights);
    std::uint64_t tied = 0;
    for (int s3 = 3; s3 < n; ++s3)
        for (int s2 = 2; s2 < s3; ++s2)
            for (int s1 = 1; s1 < s2; ++s1)
                for (int s0 = 0; s0 < s1; ++s0) {
                    const int s[4] = {s0, s1, s2, s3};
                    std::int64_t counts[NUM_CLASSES] = {};
                    for (std::size_t column = 0; column < sequence[0].size(); ++column) {
                        const char c[4] = {sequence[s0][column], sequence[s1][column], sequence[s2][column],
                                           sequence[s3][column]};
                        if (std::find(c, c + 4, '-') == c + 4)
                            ++counts[findClass(c[0], c[1], c[2], c[3]) - 1];
                    }
                    double logLikelihood[3];
                    quartetLogLikelihoods(counts, logLikelihood);
                    const TopologyChoice choice = mostLikely(logLikelihood);
                    tied += choice.tied;
                    double posterior[3];
                    posteriorWeights(logLikelihood, posterior);
                    for (const QuartetTableFill* filled : {&fill, &again}) {
                        int best[4];
                        filled->table.bestOf(s0, s1, s2, s3, best);
                        ASSERT_EQ(best[1], s[choice.topology + 1]) << s0 << s1 << s2 << s3;
                        const int pairs[3][4] = {{s0, s1, s2, s3}, {s0, s2, s1, s3}, {s0, s3, s1, s2}};
                        for (int t = 0; t < 3; ++t)
                            EXPECT_EQ(filled->weights->weight(pairs[t][0], pairs[t][1], pairs[t][2], pairs[t][3]),
                                      QuartetWeights::quantise(posterior[t]));
                    }
                }
    EXPECT_EQ(fill.tied, tied);
    EXPECT_EQ(again.tied, tied);
    EXPECT_GT(tied, 0u);
}

} // namespace
} // namespace tessaly
