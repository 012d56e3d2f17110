#include "SitePatterns.h"
#include "TopologyScore.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <random>
#include <cmath>
#include <string>
#include <vector>

namespace tessaly {
namespace {

// The class frequencies that the Jukes-Cantor model predicts for the tree
// (a:da, b:db) -- inner -- (c:dc, d:dd), summed over the states of the two
// inner nodes, with the columns read in the taxon order `order` (indices
// into a, b, c, d).
std::vector<long double> jukesCantorFrequencies(const double (&length)[5], const std::array<int, 4>& order)
{
    // Chance that base `from` has become `to` at the end of the branch. Length 0 gives 1 for the
    // same base and 0 for another; 0.1 gives about 0.906 and 0.031, and 0.906 + 3 * 0.031 is 1 up
    // to rounding.
    auto change = [](double branch, int from, int to) {
        double stay = std::exp(-4.0 * branch / 3.0);
        return from == to ? 0.25 + 0.75 * stay : 0.25 - 0.25 * stay;
    };
    std::vector<long double> p(NUM_CLASSES, 0);
    const char bases[] = "ACGT";
    for (int u = 0; u < 4; ++u)
        for (int v = 0; v < 4; ++v)
            for (int a = 0; a < 4; ++a)
                for (int b = 0; b < 4; ++b)
                    for (int c = 0; c < 4; ++c)
                        for (int d = 0; d < 4; ++d) {
                            const char column[4] = {bases[a], bases[b], bases[c], bases[d]};
                            // findClass counts from 1, hence the - 1, and columns of the same
                            // class add up. The 0.25 is the chance of base u. `order` changes only
                            // the class a term lands in, not its size.
                            p[findClass(column[order[0]], column[order[1]], column[order[2]], column[order[3]]) - 1] +=
                                0.25 * change(length[2], u, v) * change(length[0], u, a) * change(length[1], u, b) *
                                change(length[3], v, c) * change(length[4], v, d);
                        }
    return p;
}

TEST(ComputeScore, IdenticalSequencesScoreZeroAndTheTieKeepsTheFirstTopology)
{
    const std::vector<std::string> sequence(4, "ACGTTGCA");
    long double p[NUM_CLASSES];
    int best[4];
    EXPECT_EQ(bestOf(p, sequence, 0, 1, 2, 3, best), 0);
    EXPECT_EQ(std::vector<int>(best, best + 4), (std::vector<int>{0, 1, 2, 3}));
}

TEST(BestOf, FourColumnExamplesPickEachTopology)
{
    struct Case {
        const char* lastColumn;
        std::vector<int> best;
    };
    const Case cases[] = {
        {"AACC", {0, 1, 2, 3}},
        {"ACAC", {0, 2, 1, 3}},
        {"ACCA", {0, 3, 1, 2}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> sequence;
        for (int taxon = 0; taxon < 4; ++taxon)
            sequence.push_back(std::string("AAA") + c.lastColumn[taxon]);
        long double p[NUM_CLASSES];
        int best[4];
        EXPECT_EQ(bestOf(p, sequence, 0, 1, 2, 3, best), 0) << c.lastColumn;
        EXPECT_EQ(std::vector<int>(best, best + 4), c.best) << c.lastColumn;
    }
}

TEST(BestOf, OtherOrdersOfTheFirstExampleScoreAboutPoint1804AndScratchHoldsTheLastOrder)
{
    const std::vector<std::string> sequence{"AAAA", "AAAA", "AAAC", "AAAC"};
    long double p[NUM_CLASSES];
    computeProbabilities(p, sequence, 0, 2, 1, 3);
    EXPECT_NEAR(static_cast<double>(computeScore(p)), 0.1804, 1e-4);
    computeProbabilities(p, sequence, 0, 3, 1, 2);
    EXPECT_NEAR(static_cast<double>(computeScore(p)), 0.1804, 1e-4);

    int best[4];
    bestOf(p, sequence, 0, 1, 2, 3, best);
    long double last[NUM_CLASSES];
    computeProbabilities(last, sequence, 0, 3, 1, 2);
    for (int k = 0; k < NUM_CLASSES; ++k)
        EXPECT_EQ(p[k], last[k]);
}

TEST(ComputeScore, JukesCantorFrequenciesScoreZeroOnlyForTheirOwnTopology)
{
    // Each row holds the branches to a and b, the inner branch, then those to c and d.
    const double lengths[][5] = {{0.1, 0.2, 0.05, 0.3, 0.15}, {0.5, 0.01, 0.3, 0.02, 0.7}, {1, 1, 1, 1, 1}};
    for (const auto& l : lengths) {
        std::vector<long double> own = jukesCantorFrequencies(l, {0, 1, 2, 3});
        EXPECT_NEAR(static_cast<double>(computeScore(own.data())), 0, 1e-15);
        for (const std::array<int, 4>& other : {std::array<int, 4>{0, 2, 1, 3}, std::array<int, 4>{0, 3, 1, 2}}) {
            std::vector<long double> p = jukesCantorFrequencies(l, other);
            EXPECT_GT(computeScore(p.data()), 1e-6);
        }
    }
}

TEST(ComputeScore, IsNeverNegative)
{
    const std::vector<std::string> sequence{"ACGTACGTAA", "AGGTCCGTAT", "TCGAACGGAA", "ACCTACTTGA"};
    long double p[NUM_CLASSES];
    for (const std::array<int, 4>& order : {std::array<int, 4>{0, 1, 2, 3}, std::array<int, 4>{0, 2, 1, 3}, std::array<int, 4>{0, 3, 1, 2}}) {
        computeProbabilities(p, sequence, order[0], order[1], order[2], order[3]);
        EXPECT_GE(computeScore(p), 0);
    }
}

TEST(BestOf, QuartetWithoutGapFreeColumnKeepsTheFirstTopology)
{
    const std::vector<std::string> sequence{"-A", "A-", "AA", "AC"};
    long double p[NUM_CLASSES];
    int best[4];
    long double score = bestOf(p, sequence, 0, 1, 2, 3, best);
    EXPECT_TRUE(score != score);
    EXPECT_EQ(std::vector<int>(best, best + 4), (std::vector<int>{0, 1, 2, 3}));
}

} // namespace
} // namespace tessaly

namespace tessaly {
namespace {

TEST(BestOfCounted, EqualsTheThreePassScoringToTheLastBit)
{
    std::mt19937 generator(2024);
    const std::string states = "ACGT-aN";
    for (int trial = 0; trial < 400; ++trial) {
        const int sites = 1 + static_cast<int>(generator() % 60);
        // Few states make ties and exact zeros common; gaps make NaNs possible.
        const std::size_t alphabet = 1 + generator() % states.size();
        std::vector<std::string> sequence(4);
        for (std::string& s : sequence)
            for (int i = 0; i < sites; ++i)
                s += states[generator() % alphabet];
        long double p[NUM_CLASSES];
        int expected[4];
        int actual[4];
        const long double slow = bestOf(p, sequence, 0, 1, 2, 3, expected);
        const long double fast = bestOfCounted(sequence, 0, 1, 2, 3, actual);
        EXPECT_EQ(std::memcmp(&slow, &fast, 10), 0) << trial;
        EXPECT_EQ(std::vector<int>(actual, actual + 4), std::vector<int>(expected, expected + 4)) << trial;
    }
}

} // namespace
} // namespace tessaly
