#include "tests/support/RandomAlignment.h"
#include "tessaly/quartet/Counting.h"
#include "tessaly/quartet/FourPointCondition.h"
#include "tessaly/quartet/PairDistances.h"
#include "tessaly/quartet/QuartetTableFill.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace tessaly {
namespace {

constexpr double INF = std::numeric_limits<double>::infinity();
constexpr double NAN_ = std::numeric_limits<double>::quiet_NaN();

TEST(FourPointCondition, PairsTheClosestTaxaAndBreaksTiesAndSaturationByItsRule)
{
    struct Case {
        QuartetDistances d;  // d01, d02, d03, d12, d13, d23
        int topology;
        bool tied;
    };
    const Case cases[] = {
        {{0.1, 0.5, 0.5, 0.5, 0.5, 0.1}, 0, false},
        {{0.5, 0.1, 0.5, 0.5, 0.1, 0.5}, 1, false},
        {{0.5, 0.5, 0.1, 0.1, 0.5, 0.5}, 2, false},
        // Equal sums keep the earlier pairing.
        {{0.25, 0.5, 1.0, 1.0, 0.25, 0.5}, 0, true},
        {{0.9, 0.2, 0.3, 0.2, 0.3, 0.9}, 1, true},
        {{0.2, 0.2, 0.2, 0.2, 0.2, 0.2}, 0, true},
        // A saturated distance loses to any finite sum ...
        {{INF, 0.9, 0.95, 0.9, 0.9, 0.1}, 1, false},
        {{INF, INF, 3.0, 3.0, 0.1, 0.1}, 2, false},
        // ... and pairings that each hold one compare their finite parts.
        {{INF, INF, INF, 0.4, 0.3, 0.2}, 0, false},
        {{INF, INF, INF, 0.2, 0.3, 0.4}, 2, false},
        {{INF, INF, INF, 0.3, 0.3, 0.3}, 0, true},
        {{INF, INF, INF, INF, INF, INF}, 0, true},
        // An unknown distance never wins, and an unknown first pairing is kept.
        {{0.5, NAN_, 0.5, 0.1, 0.5, 0.5}, 2, false},
        {{NAN_, 0.1, 0.1, 0.1, 0.1, 0.5}, 0, true},
        {{NAN_, NAN_, NAN_, NAN_, NAN_, NAN_}, 0, true},
    };
    for (const Case& c : cases) {
        const TopologyChoice choice = fourPointTopology(c.d);
        EXPECT_EQ(choice.topology, c.topology) << c.d.d01 << " " << c.d.d12 << " " << c.d.d23;
        EXPECT_EQ(choice.tied, c.tied) << c.d.d01 << " " << c.d.d12 << " " << c.d.d23;
    }
}

TEST(PairDistances, TakeTheColumnsWhereBothPairsHaveAStateAndSaturate)
{
    WorkerPool pool(1);
    // Taxon 1 differs from taxon 0 in one of its four gap-free columns;
    // taxon 2 shares no column with taxon 3; taxa 1 and 4 differ in 3 of 4.
    const std::vector<std::string> jc{"ACGTA", "ACGA-", "A----", "-ACGT", "ATTTA"};
    const PairDistances d(jc, Model::JukesCantor, pool);
    EXPECT_DOUBLE_EQ(d(0, 1), -0.75 * std::log(1 - 4.0 / 3 * 0.25));
    EXPECT_DOUBLE_EQ(d(1, 0), d(0, 1));
    EXPECT_EQ(d(0, 0), 0);
    EXPECT_TRUE(std::isnan(d(2, 3)));
    EXPECT_EQ(d(1, 4), INF);  // 3 of 4 differ: p = 3/4
    EXPECT_DOUBLE_EQ(d(0, 4), -0.75 * std::log(1 - 4.0 / 3 * 0.4));

    // Kimura: A-G and C-T are transitions, lower case is the same base, U
    // is T, and other characters count as gaps.
    const std::vector<std::string> k2p{"AACCGGTTNA", "GACTGGTuAR", "ACCAGGTTAA", "aaccggttaa"};
    const PairDistances k(k2p, Model::Kimura2P, pool);
    EXPECT_DOUBLE_EQ(k(0, 1), kimuraDistance(2.0 / 8, 0));
    EXPECT_DOUBLE_EQ(k(0, 2), kimuraDistance(0, 2.0 / 9));
    EXPECT_EQ(k(0, 3), 0);
    EXPECT_DOUBLE_EQ(kimuraDistance(0.1, 0.2), -0.5 * std::log(1 - 0.2 - 0.2) - 0.25 * std::log(1 - 0.4));
    EXPECT_EQ(kimuraDistance(0.3, 0.4), INF);
    EXPECT_EQ(kimuraDistance(0, 0.5), INF);
    // Under Jukes-Cantor the same pair of sequences counts every byte.
    EXPECT_DOUBLE_EQ(PairDistances(k2p, Model::JukesCantor, pool)(0, 3), INF);
}

// The rule as it reads: each pairing in turn replaces the one kept when it
// is known, the kept one is known and it is shorter, saturated distances
// first.
std::pair<int, bool> straightforwardChoice(const double* pairDistance)
{
    std::pair<int, double> length[3];
    bool known[3];
    for (int t = 0; t < 3; ++t) {
        length[t] = {0, 0.0};
        known[t] = true;
        for (int k = 0; k < 2; ++k) {
            const double d = pairDistance[2 * t + k];
            known[t] = known[t] && !std::isnan(d);
            if (std::isinf(d))
                ++length[t].first;
            else
                length[t].second += d;
        }
    }
    int best = 0;
    for (int t = 1; t < 3; ++t) {
        if (known[t] && known[best] && length[t] < length[best])
            best = t;
    }
    bool tied = !known[best];
    for (int t = 0; t < 3; ++t)
        tied = tied || (t != best && known[t] && known[best] && length[t] == length[best]);
    return {best, tied};
}

TEST(FourPointCondition, FillsEveryQuartetAsTheStraightforwardRuleOnRandomData)
{
    struct Case {
        int n;
        int sites;
        const char* alphabet;
        double sameness;
        Model model;
    };
    const Case cases[] = {{9, 40, "ACGT", 0.6, Model::JukesCantor},
                          {14, 6, "ACGT--", 0.2, Model::JukesCantor},
                          {23, 30, "ACGTN-", 0.5, Model::Kimura2P},
                          {17, 5, "AGct", 0.1, Model::Kimura2P}};
    for (const Case& c : cases) {
        const auto sequence = test::randomAlignment(c.n, c.sites, static_cast<unsigned>(c.n), c.alphabet, c.sameness);
        WorkerPool pool(3);
        const PairDistances d(sequence, c.model, pool);
        const QuartetTableFill fill =
            fillQuartetTable(sequence, pool, nullptr, ScoringSettings{Scorer::FourPoint, c.model});
        std::uint64_t tied = 0;
        for (int s3 = 3; s3 < c.n; ++s3)
            for (int s2 = 2; s2 < s3; ++s2)
                for (int s1 = 1; s1 < s2; ++s1)
                    for (int s0 = 0; s0 < s1; ++s0) {
                        const int s[4] = {s0, s1, s2, s3};
                        const double pairs[6] = {d(s0, s1), d(s2, s3), d(s0, s2), d(s1, s3), d(s0, s3), d(s1, s2)};
                        const auto [topology, isTied] = straightforwardChoice(pairs);
                        tied += isTied;
                        int best[4];
                        fill.table.bestOf(s3, s1, s2, s0, best);
                        ASSERT_EQ(best[1], s[topology + 1]) << c.n << " taxa: " << s0 << s1 << s2 << s3;
                    }
        EXPECT_EQ(fill.tied, tied) << c.n << " taxa";
        EXPECT_GT(c.n == 14 ? tied : 1, 0u);
    }
}

} // namespace
} // namespace tessaly
