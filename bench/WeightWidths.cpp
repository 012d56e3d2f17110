// How many bits a quartet's posterior weight needs in the weighted
// puzzling: the model trees CD and DD under Jukes-Cantor at the study's
// depths and lengths, each data set puzzled with its quartets' likelihood
// weights kept at 4, 8 and 16 bits and at full precision, with the same
// orderings and draws, and the rate at which the majority-rule consensus
// (extended, as consense makes it) is the model tree.
//
// tessaly-weight-widths MODELS [DATA_SETS [ORDERINGS [THREADS]]]
//   MODELS: the folder of the model trees (examples/models).
#include "tests/reference/WeightedPenalties.h"
#include "tessaly/puzzle/PuzzleStep.h"
#include "tessaly/puzzle/PuzzleTree.h"
#include "tessaly/puzzle/PuzzlingRuns.h"
#include "tessaly/puzzle/WeightedPuzzleStep.h"
#include "tessaly/quartet/Counting.h"
#include "tessaly/quartet/QuartetLikelihood.h"
#include "tessaly/quartet/QuartetWeights.h"
#include "tessaly/quartet/SitePatterns.h"
#include "tessaly/random/GlibcRandom.h"

#include "simulate/JukesCantor.h"
#include "simulate/ModelTree.h"
#include "simulate/PortableRandom.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <map>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace tessaly;

// The widths compared: levels of a weight (2^bits - 1), 0 for full precision.
constexpr int WIDTHS = 4;
const int BITS[WIDTHS] = {4, 8, 16, 0};

using Split = std::uint64_t;

// A split as the taxa on the side without taxon 0; empty for a trivial one.
Split normalised(Split side, int n)
{
    const Split all = (Split(1) << n) - 1;
    if (side & 1)
        side = all & ~side;
    const int size = __builtin_popcountll(side);
    return size < 2 || size > n - 2 ? 0 : side;
}

std::vector<Split> modelSplits(const simulate::ModelTree& tree, const std::vector<std::string>& names)
{
    const int n = static_cast<int>(names.size());
    std::vector<Split> below(tree.nodes.size(), 0);
    // Pre-order: children after parents, so backwards every child is done first.
    for (std::size_t v = tree.nodes.size(); v-- > 0;) {
        const NewickNode& node = tree.nodes[v];
        if (node.children.empty())
            below[v] = Split(1) << (std::find(names.begin(), names.end(), node.name) - names.begin());
        for (int child : node.children)
            below[v] |= below[static_cast<std::size_t>(child)];
    }
    std::vector<Split> splits;
    for (Split side : below) {
        const Split split = normalised(side, n);
        if (split != 0 && std::find(splits.begin(), splits.end(), split) == splits.end())
            splits.push_back(split);
    }
    std::sort(splits.begin(), splits.end());
    return splits;
}

void addTreeSplits(const PuzzleTree& tree, int n, std::map<Split, int>& counts)
{
    const std::vector<int>& taxa = tree.leafTaxa();
    for (std::size_t k = 0; k < tree.postOrder().size(); ++k) {
        const int v = tree.postOrder()[k];
        if (!tree.hasEdge(v) || tree.isLeaf(v))
            continue;
        Split side = 0;
        for (int at = tree.firstLeaf()[k]; at < tree.endLeaf()[k]; ++at)
            side |= Split(1) << taxa[static_cast<std::size_t>(at)];
        const Split split = normalised(side, n);
        if (split != 0)
            ++counts[split];
    }
}

// The extended majority-rule consensus: the splits by falling frequency,
// each kept when it agrees with those kept before.
std::vector<Split> consensus(const std::map<Split, int>& counts)
{
    std::vector<std::pair<int, Split>> byCount;
    for (const auto& [split, count] : counts)
        byCount.push_back({-count, split});
    std::sort(byCount.begin(), byCount.end());
    std::vector<Split> kept;
    for (const auto& entry : byCount) {
        const Split split = entry.second;
        bool agrees = true;
        for (Split other : kept)
            agrees = agrees && ((split & other) == 0 || (split & other) == split || (split & other) == other);
        if (agrees)
            kept.push_back(split);
    }
    std::sort(kept.begin(), kept.end());
    return kept;
}

struct DataSetPosteriors {
    int n = 0;
    std::vector<std::array<double, 3>> posterior;  // per quartet, colexicographic order
};

DataSetPosteriors likelihoodWeights(const std::vector<std::string>& sequences)
{
    DataSetPosteriors result;
    result.n = static_cast<int>(sequences.size());
    int s[4] = {0, 1, 2, 3};
    for (std::int64_t q = 0; q < ncr(result.n, 4); ++q, nextQuartet(s)) {
        std::int64_t counts[NUM_CLASSES] = {};
        for (std::size_t i = 0; i < sequences[0].size(); ++i)
            ++counts[findClass(sequences[static_cast<std::size_t>(s[0])][i], sequences[static_cast<std::size_t>(s[1])][i],
                               sequences[static_cast<std::size_t>(s[2])][i], sequences[static_cast<std::size_t>(s[3])][i]) -
                     1];
        double logLikelihood[3];
        quartetLogLikelihoods(counts, logLikelihood);
        std::array<double, 3> posterior;
        posteriorWeights(logLikelihood, posterior.data());
        result.posterior.push_back(posterior);
    }
    return result;
}

// The index of the quartet s0 < s1 < s2 < s3 in colexicographic order.
std::size_t quartetIndex(const int* s)
{
    return static_cast<std::size_t>(ncr(s[0], 1) + ncr(s[1], 2) + ncr(s[2], 3) + ncr(s[3], 4));
}

// The weight of the topology xa | bc at `levels` (0: the double itself).
double weightOf(const DataSetPosteriors& p, int levels, int x, int a, int b, int c)
{
    int s[4] = {x, a, b, c};
    std::sort(s, s + 4);
    const int smallest = s[0];
    const int partner = smallest == x ? a : smallest == a ? x : smallest == b ? c : b;
    const int topology = static_cast<int>(std::find(s, s + 4, partner) - s) - 1;
    const double w = p.posterior[quartetIndex(s)][static_cast<std::size_t>(topology)];
    return levels == 0 ? w : std::lround(w * levels);
}

std::size_t leastEdge(const std::vector<double>& penalty, int draw)
{
    const double least = *std::min_element(penalty.begin(), penalty.end());
    const auto candidates = static_cast<unsigned>(std::count(penalty.begin(), penalty.end(), least));
    unsigned skip = static_cast<unsigned>(draw) % candidates;
    for (std::size_t e = 0;; ++e)
        if (penalty[e] == least && skip-- == 0)
            return e;
}

// Whether the consensus of `orderings` trees at each width is the model tree.
std::array<bool, WIDTHS> recovered(const DataSetPosteriors& p, const std::vector<Split>& truth, int orderings,
                                   unsigned seed)
{
    const int n = p.n;
    // The engine keeps the weights at 4 bits; the other widths are summed
    // straightforwardly.
    static_assert(QuartetWeights::LEVELS == 15, "the engine's width is the first compared");
    QuartetWeights engine(n);
    int s[4] = {0, 1, 2, 3};
    for (std::int64_t q = 0; q < ncr(n, 4); ++q, nextQuartet(s))
        engine.record(s, p.posterior[static_cast<std::size_t>(q)].data());
    std::array<bool, WIDTHS> result{};
    for (int w = 0; w < WIDTHS; ++w) {
        GlibcRandom random(seed);
        std::vector<int> order(static_cast<std::size_t>(n));
        std::iota(order.begin(), order.end(), 0);
        std::map<Split, int> counts;
        WeightedPuzzleScratch scratch;
        const int levels = BITS[w] == 0 ? 0 : (1 << BITS[w]) - 1;
        for (int k = 0; k < orderings; ++k) {
            randomize(order.data(), n, random);
            // The start quartet's most likely topology, the earlier on a tie.
            int q[4] = {order[0], order[1], order[2], order[3]};
            std::sort(q, q + 4);
            const std::array<double, 3>& start = p.posterior[quartetIndex(q)];
            const int topology = static_cast<int>(std::max_element(start.begin(), start.end()) - start.begin());
            int best[4] = {q[0], q[topology + 1], 0, 0};
            for (int i = 1, next = 2; i < 4; ++i)
                if (i != topology + 1)
                    best[next++] = q[i];
            PuzzleTree tree(best);
            for (int i = 4; i < n; ++i) {
                const int x = order[static_cast<std::size_t>(i)];
                const int draw = random.next();
                if (BITS[w] == 4) {
                    weightedPuzzleStep(tree, x, engine, draw, scratch);
                    continue;
                }
                const auto penalty = reference::weightedPenalties<double>(
                    tree, x, [&](int xx, int a, int b, int c) { return weightOf(p, levels, xx, a, b, c); });
                tree.linkAt(leastEdge(penalty, draw), x);
            }
            addTreeSplits(tree, n, counts);
        }
        result[static_cast<std::size_t>(w)] = consensus(counts) == truth;
    }
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::cerr << "usage: tessaly-weight-widths MODELS [DATA_SETS [ORDERINGS [THREADS]]]\n";
        return 2;
    }
    const std::string models = argv[1];
    const int dataSets = argc > 2 ? std::atoi(argv[2]) : 100;
    const int orderings = argc > 3 ? std::atoi(argv[3]) : 500;
    const int threads = argc > 4 ? std::atoi(argv[4]) : 4;
    const double diameters[] = {0.1, 0.3, 1.0, 2.0};
    const int lengths[] = {300, 600};
    std::array<double, WIDTHS> total{};
    int cells = 0;
    std::printf("cell            4-bit  8-bit 16-bit double  (%% recovered, %d data sets, %d orderings)\n", dataSets,
                orderings);
    for (const char* name : {"CD", "DD"}) {
        const simulate::ModelTree model = simulate::readModelTree(models + "/" + name + ".nwk");
        const double longest = simulate::longestLeafPath(model);
        for (double diameter : diameters) {
            for (int sites : lengths) {
                simulate::ModelTree scaled = model;
                for (NewickNode& node : scaled.nodes)
                    node.length *= diameter / longest;
                std::vector<std::array<bool, WIDTHS>> outcome(static_cast<std::size_t>(dataSets));
                std::vector<std::thread> workers;
                for (int t = 0; t < threads; ++t) {
                    workers.emplace_back([&, t] {
                        for (int d = t; d < dataSets; d += threads) {
                            simulate::PortableRandom random(static_cast<std::uint64_t>(
                                (cells + 1) * 100000 + d));
                            DataSet set = simulate::simulateJukesCantor(scaled, static_cast<std::size_t>(sites), random);
                            // The taxa in a random order, as the study writes them.
                            for (std::size_t last = set.names.size(); last > 1; --last) {
                                const std::size_t other = random.below(last);
                                std::swap(set.names[last - 1], set.names[other]);
                                std::swap(set.sequences[last - 1], set.sequences[other]);
                            }
                            outcome[static_cast<std::size_t>(d)] =
                                recovered(likelihoodWeights(set.sequences), modelSplits(scaled, set.names), orderings,
                                          static_cast<unsigned>(d + 1));
                        }
                    });
                }
                for (std::thread& worker : workers)
                    worker.join();
                std::printf("%s d%-4g %4d  ", name, diameter, sites);
                for (int w = 0; w < WIDTHS; ++w) {
                    int hits = 0;
                    for (const auto& o : outcome)
                        hits += o[static_cast<std::size_t>(w)] ? 1 : 0;
                    const double rate = 100.0 * hits / dataSets;
                    total[static_cast<std::size_t>(w)] += rate;
                    std::printf(" %6.1f", rate);
                }
                std::printf("\n");
                std::fflush(stdout);
                ++cells;
            }
        }
    }
    std::printf("mean over %d cells", cells);
    for (int w = 0; w < WIDTHS; ++w)
        std::printf(" %6.2f", total[static_cast<std::size_t>(w)] / cells);
    std::printf("\n");
    return 0;
}
