#include "simulate/JukesCantor.h"
#include "simulate/ModelTree.h"
#include "simulate/PortableRandom.h"
#include "simulate/SubstitutionModel.h"
#include "tessaly/quartet/KimuraLikelihood.h"
#include "tessaly/quartet/Nucleotides.h"
#include "tessaly/quartet/PairDistances.h"
#include "tessaly/quartet/QuartetTableFill.h"
#include "tessaly/quartet/ReferenceQuartets.h"
#include "tessaly/quartet/SitePatterns.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace tessaly {
namespace {

const char* const TREE = "((t0:0.1,t1:0.3):0.05,(t2:0.2,(t3:0.1,t4:0.05):0.02):0.1,"
                         "((t5:0.4,t6:0.1):0.03,(t7:0.1,t8:0.2):0.1):0.01);";

std::vector<std::string> simulated(double kappa, std::size_t sites, unsigned seed)
{
    simulate::SubstitutionModel model;
    model.kind = simulate::ModelKind::K2P;
    model.kappa = kappa;
    simulate::PortableRandom random(seed);
    return simulate::simulateModel(model, simulate::parseModelTree(TREE, "a test"), sites, random).sequences;
}

TEST(KimuraLikelihood, IsThePatternsChanceOnTheTreeAtGivenLengths)
{
    // Straight from the model's transition matrix (bases A, C, G, T),
    // summed over the inner nodes' states, for one column of each class.
    const double kappa = 3.5;
    const double length[5] = {0.1, 0.7, 0.05, 1.3, 0.2};
    simulate::SubstitutionModel model;
    model.kind = simulate::ModelKind::K2P;
    model.kappa = kappa;
    const simulate::TransitionProbabilities chances(model);
    const std::string bases = "ACGT";
    int seen = 0;
    std::vector<bool> classSeen(KIMURA_CLASSES, false);
    for (int column = 0; column < 256; ++column) {
        const int x[4] = {column >> 6 & 3, column >> 4 & 3, column >> 2 & 3, column & 3};
        const int k = kimuraClass(nucleotideCode(bases[x[0]]), nucleotideCode(bases[x[1]]),
                                  nucleotideCode(bases[x[2]]), nucleotideCode(bases[x[3]]));
        ASSERT_GE(k, 0);
        ASSERT_LT(k, KIMURA_CLASSES);
        double expected = 0;
        for (int u = 0; u < 4; ++u)
            for (int v = 0; v < 4; ++v)
                expected += 0.25 * chances.at(length[0])[u][x[0]] * chances.at(length[1])[u][x[1]] *
                            chances.at(length[4])[u][v] * chances.at(length[2])[v][x[2]] *
                            chances.at(length[3])[v][x[3]];
        double counts[KIMURA_CLASSES] = {};
        counts[k] = 1;
        EXPECT_NEAR(kimuraLogLikelihood(counts, kappa, length), std::log(expected), 1e-12) << column;
        seen += classSeen[static_cast<std::size_t>(k)] ? 0 : 1;
        classSeen[static_cast<std::size_t>(k)] = true;
    }
    EXPECT_EQ(seen, KIMURA_CLASSES);
}

TEST(KimuraLikelihood, WithKappaOneIsJukesCantorsOptimum)
{
    const auto sequence = simulated(1, 300, 3);
    const auto codes = nucleotideCodes(sequence);
    int compared = 0;
    for (int s3 = 3; s3 < 9; ++s3)
        for (int s2 = 2; s2 < s3; ++s2)
            for (int s1 = 1; s1 < s2; ++s1)
                for (int s0 = 0; s0 < s1; ++s0) {
                    std::int64_t kimura[KIMURA_CLASSES];
                    countKimuraClasses(codes[s0].data(), codes[s1].data(), codes[s2].data(), codes[s3].data(),
                                       sequence[0].size(), kimura);
                    std::int64_t jukesCantor[NUM_CLASSES] = {};
                    for (std::size_t column = 0; column < sequence[0].size(); ++column)
                        ++jukesCantor[findClass(sequence[s0][column], sequence[s1][column], sequence[s2][column],
                                                sequence[s3][column]) - 1];
                    double byKimura[3];
                    double byJukesCantor[3];
                    kimuraLogLikelihoods(kimura, 1, byKimura);
                    quartetLogLikelihoods(jukesCantor, byJukesCantor);
                    for (int t = 0; t < 3; ++t)
                        ASSERT_NEAR(byKimura[t], byJukesCantor[t], 1e-6) << s0 << s1 << s2 << s3 << " topology " << t;
                    ++compared;
                }
    EXPECT_EQ(compared, 126);
}

TEST(KimuraLikelihood, KappaIsEstimatedAndTheTreeRecoveredUnderAKnownKappa)
{
    const auto sequence = simulated(6, 3000, 11);
    WorkerPool pool(3);
    EXPECT_NEAR(PairDistances(sequence, Model::Kimura2P, pool).kappa(), 6, 0.6);
    // Under strong transition bias the Kimura fit resolves the tree's
    // quartets; its likelihoods at the known kappa beat those at kappa 1.
    const auto reference =
        ReferenceQuartets::of(simulate::parseModelTree(TREE, "a test"),
                              {"t0", "t1", "t2", "t3", "t4", "t5", "t6", "t7", "t8"});
    const QuartetTableFill fill =
        fillQuartetTable(sequence, pool, &*reference, ScoringSettings{Scorer::Likelihood, Model::Kimura2P, false});
    EXPECT_LE(fill.errors->quartets, 3u);
    const auto codes = nucleotideCodes(sequence);
    std::int64_t kimura[KIMURA_CLASSES];
    countKimuraClasses(codes[0].data(), codes[1].data(), codes[2].data(), codes[5].data(), sequence[0].size(), kimura);
    double atKappa[3];
    double atOne[3];
    kimuraLogLikelihoods(kimura, 6, atKappa);
    kimuraLogLikelihoods(kimura, 1, atOne);
    EXPECT_GT(atKappa[0], atOne[0] + 10);
}

} // namespace
} // namespace tessaly
