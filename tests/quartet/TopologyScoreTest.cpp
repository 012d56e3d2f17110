#include "tests/support/RandomAlignment.h"
#include "tests/reference/ThreePassScoring.h"
#include "tessaly/quartet/ColumnMasks.h"
#include "tessaly/quartet/SitePatterns.h"
#include "tessaly/quartet/TopologyScore.h"
#include "tessaly/quartet/TopologyScoreKernel.h"
#include "tessaly/quartet/Invariants.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <random>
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
                            p[findClass(column[order[0]], column[order[1]], column[order[2]], column[order[3]]) - 1] +=
                                0.25 * change(length[2], u, v) * change(length[0], u, a) * change(length[1], u, b) *
                                change(length[3], v, c) * change(length[4], v, d);
                        }
    return p;
}

TEST(ComputeScore, JukesCantorFrequenciesScoreZeroOnlyForTheirOwnTopology)
{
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

TopologyChoice choiceFor(const std::vector<std::string>& sequence, InstructionSet set = fastestInstructionSet())
{
    WorkerPool pool(1);
    const ColumnMasks masks(sequence, pool, set);
    std::int64_t counts[NUM_CLASSES];
    const std::int64_t counted = masks.countClasses(0, 1, 2, 3, counts);
    TopologyChoice choice;
    chooseTopologies(counts, &counted, 1, &choice, set);
    return choice;
}

TEST(ChooseTopology, FourColumnExamplesPickEachTopology)
{
    struct Case {
        const char* lastColumn;
        int topology;
    };
    const Case cases[] = {{"AACC", 0}, {"ACAC", 1}, {"ACCA", 2}};
    for (const Case& c : cases) {
        std::vector<std::string> sequence;
        for (int taxon = 0; taxon < 4; ++taxon)
            sequence.push_back(std::string("AAA") + c.lastColumn[taxon]);
        const TopologyChoice choice = choiceFor(sequence);
        EXPECT_EQ(choice.topology, c.topology) << c.lastColumn;
        EXPECT_FALSE(choice.tied) << c.lastColumn;
    }
    // The other orders of the first example score about 0.1804.
    long double p[NUM_CLASSES];
    const std::vector<std::string> first{"AAAA", "AAAA", "AAAC", "AAAC"};
    reference::computeProbabilities(p, first, 0, 2, 1, 3);
    EXPECT_NEAR(static_cast<double>(computeScore(p)), 0.1804, 1e-4);
}

TEST(ChooseTopology, TiesAndQuartetsWithoutAColumnKeepTheFirstTopology)
{
    const TopologyChoice identical = choiceFor(std::vector<std::string>(4, "ACGTTGCA"));
    EXPECT_EQ(identical.topology, 0);
    EXPECT_TRUE(identical.tied);
    const TopologyChoice empty = choiceFor({"-A", "A-", "AA", "AC"});
    EXPECT_EQ(empty.topology, 0);
    EXPECT_TRUE(empty.tied);
}

TEST(ComputeScore, IsTheMatrixFormToTheLastBitAndNeverNegative)
{
    std::mt19937 generator(17);
    for (int trial = 0; trial < 20000; ++trial) {
        // Counts with many zeros and repeats, as short alignments give them.
        std::int64_t counts[NUM_CLASSES];
        std::int64_t total = 0;
        const unsigned spread = trial % 3 == 0 ? 3 : 1000;
        for (std::int64_t& count : counts)
            total += count = generator() % spread;
        if (total == 0)
            continue;
        long double p[NUM_CLASSES];
        for (int k = 0; k < NUM_CLASSES; ++k)
            p[k] = static_cast<long double>(counts[k]) / static_cast<long double>(total);
        const long double fast = computeScore(p);
        const long double matrix = reference::computeScore(p);
        ASSERT_EQ(std::memcmp(&fast, &matrix, 10), 0) << trial;
        ASSERT_GE(fast, 0);
    }
}

TEST(ChooseTopology, AgreesWithTheThreePassScoringOnEveryQuartet)
{
    std::mt19937 generator(2024);
    const std::string states = "ACGT-aN";
    int ties = 0;
    for (int trial = 0; trial < 3000; ++trial) {
        const int sites = 1 + static_cast<int>(generator() % 150);
        // Few states make ties and exact zeros common; gaps make NaNs possible.
        const std::string alphabet = states.substr(0, 1 + generator() % states.size());
        const auto sequence = test::randomAlignment(4, sites, generator(), alphabet, (generator() % 10) / 10.0);
        int expected[4];
        const long double best = reference::bestOf(sequence, 0, 1, 2, 3, expected);
        const TopologyChoice choice = choiceFor(sequence);
        for (InstructionSet set : instructionSetsOfThisCpu()) {
            const TopologyChoice other = choiceFor(sequence, set);
            ASSERT_EQ(other.topology, choice.topology) << trial;
            ASSERT_EQ(other.tied, choice.tied) << trial;
        }
        ASSERT_EQ(expected[1], choice.topology + 1) << trial;
        // A tie: another order scores the same, or nothing was counted.
        bool tied = std::isnan(best);
        for (int t = 0; t < 3; ++t) {
            long double p[NUM_CLASSES];
            const int* o = TOPOLOGY_ORDER[t];
            reference::computeProbabilities(p, sequence, o[0], o[1], o[2], o[3]);
            tied = tied || (t != choice.topology && reference::computeScore(p) == best);
        }
        ASSERT_EQ(choice.tied, tied) << trial;
        ties += tied ? 1 : 0;
    }
    EXPECT_GT(ties, 100);  // the ties were there to be met
}

TEST(ScoreOrders, EveryKernelGivesTheDoublesOfTheFormulaToTheLastBit)
{
    std::mt19937 generator(5);
    for (int trial = 0; trial < 2000; ++trial) {
        const int count = 1 + trial % kernel::LANES;
        std::int64_t counts[kernel::LANES * NUM_CLASSES] = {};
        std::int64_t counted[kernel::LANES] = {};
        for (int q = 0; q < count; ++q) {
            // Many zeros and repeats, and now and then no column at all.
            const unsigned spread = trial % 3 == 0 ? 3 : 500;
            for (int k = 0; k < NUM_CLASSES; ++k)
                counted[q] += counts[q * NUM_CLASSES + k] = trial % 11 == q ? 0 : generator() % spread;
        }
        for (InstructionSet set : instructionSetsOfThisCpu()) {
            double score[3][kernel::LANES];
            kernel::scoreOrders(set, counts, counted, count, score);
            for (int q = 0; q < count; ++q) {
                for (int t = 0; t < 3; ++t) {
                    double p[NUM_CLASSES] = {};
                    for (int k = 0; counted[q] > 0 && k < NUM_CLASSES; ++k)
                        p[classInOrder(t, k) - 1] =
                            static_cast<double>(counts[q * NUM_CLASSES + k]) / static_cast<double>(counted[q]);
                    double transformed[invariants::TRANSFORMED];
                    invariants::transform(p, transformed);
                    const double alone = invariants::meanAbsoluteInvariant(p, transformed);
                    ASSERT_EQ(std::memcmp(&alone, &score[t][q], sizeof alone), 0)
                        << trial << ", set " << static_cast<int>(set) << ", quartet " << q << ", order " << t;
                }
            }
        }
    }
}

} // namespace
} // namespace tessaly
