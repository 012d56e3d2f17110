// The share of quartets each scorer gets wrong: the six model trees under
// Jukes-Cantor at the study's largest distances between two taxa (0.3, 1.0
// and 2.0 substitutions per site) and lengths (300 and 600 sites), every
// quartet of each data set against the model tree's (those it leaves
// unresolved count as right), per cell and pooled.
//
// tessaly-quartet-errors MODELS [DATA_SETS [THREADS]]
//   MODELS: the folder of the model trees (examples/models).
#include "tessaly/quartet/Counting.h"
#include "tessaly/quartet/QuartetTableFill.h"
#include "tessaly/quartet/ReferenceQuartets.h"

#include "simulate/JukesCantor.h"
#include "simulate/ModelTree.h"
#include "simulate/PortableRandom.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

int main(int argc, char** argv)
{
    using namespace tessaly;
    if (argc < 2) {
        std::fprintf(stderr, "usage: tessaly-quartet-errors MODELS [DATA_SETS [THREADS]]\n");
        return 2;
    }
    const std::string models = argv[1];
    const int dataSets = argc > 2 ? std::atoi(argv[2]) : 10;
    const int threads = argc > 3 ? std::atoi(argv[3]) : static_cast<int>(std::thread::hardware_concurrency());
    WorkerPool pool(threads);
    const ScoringSettings scorers[] = {{Scorer::Invariants, Model::JukesCantor, false},
                                       {Scorer::FourPoint, Model::JukesCantor, false},
                                       {Scorer::Likelihood, Model::JukesCantor, false}};
    constexpr int SCORERS = 3;
    double pooled[SCORERS] = {};
    double pooledQuartets = 0;
    std::printf("cell");
    for (const ScoringSettings& scoring : scorers)
        std::printf("\t%s", describe(scoring).c_str());
    std::printf("\n");
    for (const char* name : {"AA", "AB", "BB", "CC", "CD", "DD"}) {
        for (double diameter : {0.3, 1.0, 2.0}) {
            for (int sites : {300, 600}) {
                auto tree = simulate::readModelTree(models + "/" + name + ".nwk");
                const double scale = diameter / simulate::longestLeafPath(tree);
                for (auto& node : tree.nodes)
                    node.length *= scale;
                double wrong[SCORERS] = {};
                double quartets = 0;
                for (int k = 0; k < dataSets; ++k) {
                    simulate::PortableRandom random(static_cast<std::uint64_t>(k) * 7919 + static_cast<std::uint64_t>(sites));
                    const auto set = simulate::simulateJukesCantor(tree, static_cast<std::size_t>(sites), random);
                    const auto reference = ReferenceQuartets::of(tree, set.names);
                    for (int s = 0; s < SCORERS; ++s)
                        wrong[s] += static_cast<double>(
                            fillQuartetTable(set.sequences, pool, &*reference, scorers[s]).errors->quartets);
                    quartets += static_cast<double>(ncr(static_cast<int>(set.names.size()), 4));
                }
                std::printf("%s d%.1f %d", name, diameter, sites);
                for (int s = 0; s < SCORERS; ++s) {
                    std::printf("\t%.1f%%", 100 * wrong[s] / quartets);
                    pooled[s] += wrong[s];
                }
                std::printf("\n");
                pooledQuartets += quartets;
            }
        }
    }
    std::printf("pooled");
    for (int s = 0; s < SCORERS; ++s)
        std::printf("\t%.2f%%", 100 * pooled[s] / pooledQuartets);
    std::printf("\n");
    return 0;
}
