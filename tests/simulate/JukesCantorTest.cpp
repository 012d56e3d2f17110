/*
 * Checks the simulator against the Jukes-Cantor model by comparing observed frequencies with
 * computed ones. A model tree is parsed, a seeded generator drives the simulation, and counts over
 * many columns must lie within a set number of standard errors of their expectation. The checks go
 * from pairs of taxa to single bases to whole quartet columns. The remaining tests fix what the
 * seed determines: equal seeds give equal data, one seed gives known bases, and adding gaps uses
 * the generator only after the bases are drawn.
 */
#include "simulate/JukesCantor.h"
#include "tests/simulate/TreePaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

namespace tessaly::simulate {
namespace {

// Long enough that the model's frequencies show within a few standard errors.
constexpr std::size_t SITES = 200000;
// A correct simulator lies outside this many standard errors about once in
// 1.7 million checks.
constexpr double TOLERANCE = 5.0;

// Standard error of a proportion over independent trials. For probability 0.25 and 200000 sites it
// is about 0.00097, so five of them allow a deviation of about 0.0048. A probability of 0 or 1
// gives 0 and so demands an exact match.
double standardError(double probability, std::size_t trials)
{
    return std::sqrt(probability * (1 - probability) / static_cast<double>(trials));
}

// Probability that the two ends of a path differ, written out here so that expectations do not
// rest on the function under test. Length 0 gives 0, length 1 gives about 0.552, and long paths
// approach 0.75, where the ends are unrelated.
double jukesCantorChange(double length)
{
    return 0.75 * (1 - std::exp(-4 * length / 3));
}

TEST(JukesCantor, StayProbabilityIsOneQuarterPlusThreeQuartersOfTheDecay)
{
    EXPECT_EQ(jukesCantorStayProbability(0), 1.0);
    for (double length : {1e-9, 0.001, 0.05, 0.3, 1.0, 2.5, 10.0, 100.0, 700.0})
        EXPECT_DOUBLE_EQ(jukesCantorStayProbability(length), 1 - jukesCantorChange(length)) << length;
    // At this length the exponential underflows to 0, so the result can be compared exactly.
    EXPECT_EQ(jukesCantorStayProbability(1e6), 0.25);
}

TEST(JukesCantor, DifferencesBetweenTwoTaxaFollowTheirPathLength)
{
    // Mixes short, long and zero branches at several depths. For example, t4 and t6 are 0.01 + 0.3
    // + 0 = 0.31 apart.
    const ModelTree tree =
        parseModelTree("((t1:0.05,t2:0.4):0.1,t3:0.2,(t4:0.01,(t5:1.2,t6:0):0.3):0.15);", "model");
    PortableRandom random(2024);
    const DataSet alignment = simulateJukesCantor(tree, SITES, random);
    for (std::size_t a = 0; a < tree.leaves.size(); ++a) {
        for (std::size_t b = a + 1; b < tree.leaves.size(); ++b) {
            // Leaf a of the tree and sequence a of the alignment are taken to be the same taxon,
            // so the simulation must keep the order of the leaves.
            const double expected = jukesCantorChange(pathLength(tree, tree.leaves[a], tree.leaves[b]));
            std::size_t differences = 0;
            for (std::size_t site = 0; site < SITES; ++site)
                differences += alignment.sequences[a][site] != alignment.sequences[b][site];
            EXPECT_NEAR(static_cast<double>(differences) / SITES, expected,
                        TOLERANCE * standardError(expected, SITES))
                << alignment.names[a] << " and " << alignment.names[b];
        }
    }
}

TEST(JukesCantor, TheFourBasesAreEquallyFrequentInEveryTaxon)
{
    // Includes a branch of length 0 and one of length 2, since the frequencies must stay equal
    // however much a lineage has changed.
    const ModelTree tree = parseModelTree("(t1:0.05,t2:0.4,(t3:0,t4:2):0.1);", "model");
    PortableRandom random(99);
    const DataSet alignment = simulateJukesCantor(tree, SITES, random);
    for (std::size_t taxon = 0; taxon < alignment.sequences.size(); ++taxon) {
        const std::string& sequence = alignment.sequences[taxon];
        ASSERT_EQ(sequence.size(), SITES);
        for (char base : {'A', 'C', 'G', 'T'}) {
            const auto count = std::count(sequence.begin(), sequence.end(), base);
            EXPECT_NEAR(static_cast<double>(count) / SITES, 0.25, TOLERANCE * standardError(0.25, SITES))
                << alignment.names[taxon] << " " << base;
        }
        EXPECT_EQ(sequence.find_first_not_of("ACGT"), std::string::npos);
    }
}

// The class 1..15 of a column of four characters: the pattern of equalities
// among them, in the order 1111, 1112, 1121, 1122, 1123, 1211, 1212, 1213,
// 1221, 1222, 1223, 1231, 1232, 1233, 1234.
int patternClass(char a, char b, char c, char d)
{
    // A pattern's position plus 1 is its class, so the order must match the list above the
    // function.
    static const std::array<std::string, 15> PATTERNS = {"1111", "1112", "1121", "1122", "1123",
                                                         "1211", "1212", "1213", "1221", "1222",
                                                         "1223", "1231", "1232", "1233", "1234"};
    std::string pattern;
    std::string seen;  // the distinct characters, in order of first appearance
    // Numbers the characters by first appearance, so only equality counts and not which base it
    // is. A, C, A, G becomes 1213, which is class 8.
    for (char character : {a, b, c, d}) {
        std::size_t at = seen.find(character);
        if (at == std::string::npos) {
            at = seen.size();
            seen += character;
        }
        pattern += static_cast<char>('1' + at);
    }
    for (std::size_t k = 0; k < PATTERNS.size(); ++k) {
        if (PATTERNS[k] == pattern)
            return static_cast<int>(k) + 1;
    }
    // The list holds every pattern four characters can form, so this is not reached. Callers
    // subtract 1 to index an array and rely on a class of at least 1.
    return 0;
}

// Spot checks with different bases in the same roles, because the quartet test below is only as
// good as this numbering.
TEST(JukesCantor, PatternClassesAreNumberedAsListed)
{
    EXPECT_EQ(patternClass('A', 'A', 'A', 'A'), 1);
    EXPECT_EQ(patternClass('G', 'G', 'T', 'T'), 4);
    EXPECT_EQ(patternClass('C', 'A', 'C', 'A'), 7);
    EXPECT_EQ(patternClass('T', 'A', 'A', 'T'), 9);
    EXPECT_EQ(patternClass('A', 'C', 'G', 'G'), 14);
    EXPECT_EQ(patternClass('T', 'G', 'C', 'A'), 15);
}

// Exact class frequencies of the quartet ((1:a,2:b),(3:c,4:d)) with inner
// branch `inner`: a sum over the states x and y at the ends of the inner
// branch and the four leaf states.
std::array<double, 15> expectedClassFrequencies(double a, double b, double c, double d, double inner)
{
    // A change goes to each of the three other bases with equal probability, hence the division by
    // 3; the four values for one start then add up to 1.
    auto transition = [](int from, int to, double length) {
        const double change = jukesCantorChange(length);
        return from == to ? 1 - change : change / 3;
    };
    std::array<double, 15> frequencies{};
    // Adds up all 4^6 = 4096 combinations of states. The factor 0.25 is the equal chance of each
    // base at x; from there the probabilities multiply along the five branches. The digits passed
    // to patternClass are mere labels.
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 4; ++y)
            for (int s1 = 0; s1 < 4; ++s1)
                for (int s2 = 0; s2 < 4; ++s2)
                    for (int s3 = 0; s3 < 4; ++s3)
                        for (int s4 = 0; s4 < 4; ++s4)
                            frequencies[patternClass('0' + s1, '0' + s2, '0' + s3, '0' + s4) - 1] +=
                                0.25 * transition(x, y, inner) * transition(x, s1, a) * transition(x, s2, b)
                                * transition(y, s3, c) * transition(y, s4, d);
    return frequencies;
}

// Looks at four taxa at once, which catches errors in how changes are shared along the inner
// branch that pairwise distances could miss.
TEST(JukesCantor, QuartetSitePatternClassesFollowTheirExpectation)
{
    // Rooted on the inner branch: 0.05 + 0.15 = 0.2 between the cherries.
    const ModelTree tree = parseModelTree("((t1:0.1,t2:0.3):0.05,(t3:0.2,t4:0.6):0.15);", "quartet");
    PortableRandom random(7);
    const DataSet alignment = simulateJukesCantor(tree, SITES, random);
    std::array<std::size_t, 15> counts{};
    const auto& s = alignment.sequences;
    for (std::size_t site = 0; site < SITES; ++site)
        ++counts[patternClass(s[0][site], s[1][site], s[2][site], s[3][site]) - 1];

    const std::array<double, 15> expected = expectedClassFrequencies(0.1, 0.3, 0.2, 0.6, 0.2);
    double total = 0;
    for (std::size_t k = 0; k < 15; ++k) {
        total += expected[k];
        EXPECT_NEAR(static_cast<double>(counts[k]) / SITES, expected[k],
                    TOLERANCE * standardError(expected[k], SITES))
            << "class " << k + 1;
    }
    // Checks the expectation, not the simulation: the 15 classes cover every column, so only
    // rounding may separate their sum from 1.
    EXPECT_NEAR(total, 1.0, 1e-12);
}

// Makes a new generator on each call, so the result depends on the seed and the number of sites
// alone.
DataSet simulateOnce(std::uint64_t seed, std::size_t sites)
{
    const ModelTree tree = parseModelTree("((a:0.1,b:0.2):0.05,(c:0.3,d:0.4):0.05);", "model");
    PortableRandom random(seed);
    return simulateJukesCantor(tree, sites, random);
}

TEST(JukesCantor, TheSeedFixesTheData)
{
    EXPECT_EQ(simulateOnce(42, 1000).sequences, simulateOnce(42, 1000).sequences);
    // Guards against a seed that is ignored, which the comparison above would not notice.
    EXPECT_NE(simulateOnce(42, 1000).sequences, simulateOnce(43, 1000).sequences);
}

TEST(JukesCantor, SeedOneGivesTheseBasesOnEveryMachine)
{
    // Pins the generator arithmetic, which every study's data depend on.
    // The same bases come from an independent reimplementation of the
    // engine and the draws in another language.
    const DataSet alignment = simulateOnce(1, 40);
    EXPECT_EQ(alignment.names, (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(alignment.sequences, (std::vector<std::string>{
                                       "AACACACAGGAGTATACTCCCGTCCAAAGGACGTAGTCAC",
                                       "AACACACAGGAGTTCACTTCCGCCCAAAGGACGTAGTCAG",
                                       "ATCACTCAGGAGTACACTCGCGTACAAAGAGCGCATTCAC",
                                       "AACCCTGAGGACCACTCTCACGACCGGTGGTCACCGTTAG",
                                   }));
}

// Two generators with the same seed produce the same bases; one of them then goes on to place
// gaps. The ungapped data therefore show what each character was before.
TEST(JukesCantor, GapsReplaceTheirFractionOfCharactersAndNothingElse)
{
    const ModelTree tree = parseModelTree("(a:0.1,b:0.2,(c:0.3,d:0.4):0.1);", "model");
    PortableRandom plain(5);
    const DataSet without = simulateJukesCantor(tree, SITES, plain);
    PortableRandom gapped(5);
    DataSet with = simulateJukesCantor(tree, SITES, gapped);
    // Must follow the simulation on the same generator: drawing gaps earlier would shift the later
    // draws and change the bases.
    addGaps(with, 0.3, gapped);
    std::size_t gaps = 0;
    for (std::size_t taxon = 0; taxon < 4; ++taxon) {
        for (std::size_t site = 0; site < SITES; ++site) {
            if (with.sequences[taxon][site] == '-')
                ++gaps;
            else
                ASSERT_EQ(with.sequences[taxon][site], without.sequences[taxon][site]);
        }
    }
    // Counted over all 4 * 200000 = 800000 characters, so the tolerance is about 0.0026.
    EXPECT_NEAR(static_cast<double>(gaps) / (4 * SITES), 0.3, TOLERANCE * standardError(0.3, 4 * SITES));

    // A fraction of 0 changes nothing and draws nothing.
    DataSet same = without;
    // plain still stands where its simulation ended, which makes any draw by this call visible
    // below.
    addGaps(same, 0, plain);
    EXPECT_EQ(same.sequences, without.sequences);
    PortableRandom fresh(5);
    simulateJukesCantor(tree, SITES, fresh);
    // fresh repeats the simulation and so reaches the same state. Equal next values show that a
    // fraction of 0 consumed nothing, so data simulated afterwards stay the same.
    EXPECT_EQ(plain.bits(), fresh.bits());
}

} // namespace
} // namespace tessaly::simulate
