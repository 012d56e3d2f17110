/*
 * Builds random model trees with randomModelTree and checks their form, their dependence on the
 * seed and the distribution of their depth. The depth helper climbs the parent links from a leaf,
 * and both the structural test and the statistical test measure a tree with it. The seed test
 * compares trees through the text that referenceTopology writes.
 */
#include "simulate/RandomTree.h"

#include "TreePaths.h"
#include "simulate/ReferenceWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace tessaly::simulate {
namespace {

// The time from the root to a leaf.
double depth(const ModelTree& tree, int leaf)
{
    // The climb stops at node 0, the root, so a length stored on the root is never added. A leaf
    // index of 0 gives 0.
    double total = 0;
    for (int node = leaf; node > 0; node = tree.nodes[static_cast<std::size_t>(node)].parent)
        total += tree.nodes[static_cast<std::size_t>(node)].length;
    return total;
}

const RandomTreeShape SHAPES[] = {RandomTreeShape::Yule, RandomTreeShape::Coalescent};

TEST(RandomTree, IsARootedBinaryUltrametricTreeOfNamedTaxa)
{
    for (RandomTreeShape shape : SHAPES) {
        for (int taxa : {4, 5, 12, 100}) {
            PortableRandom random(taxa);
            const ModelTree tree = randomModelTree(shape, taxa, random);
            SCOPED_TRACE(randomTreeName(shape) + " of " + std::to_string(taxa) + " taxa");
            ASSERT_EQ(tree.leaves.size(), static_cast<std::size_t>(taxa));
            // A rooted binary tree of n leaves has n - 1 inner nodes, so 4 taxa give 7 nodes and
            // 100 give 199.
            ASSERT_EQ(tree.nodes.size(), static_cast<std::size_t>(2 * taxa - 1));
            std::set<std::string> names;
            for (std::size_t at = 0; at < tree.nodes.size(); ++at) {
                const ModelNode& node = tree.nodes[at];
                EXPECT_TRUE(node.children.empty() || node.children.size() == 2);
                EXPECT_EQ(node.parent < 0, at == 0);
                // Pre-order: a parent before its children.
                EXPECT_LT(node.parent, static_cast<int>(at));
                if (at > 0) {
                    EXPECT_GE(node.length, 0);
                }
                if (node.children.empty())
                    names.insert(node.name);
            }
            for (int k = 1; k <= taxa; ++k)
                EXPECT_EQ(names.count("t" + std::to_string(k)), 1u);
            for (int leaf : tree.leaves)
                EXPECT_NEAR(depth(tree, leaf), depth(tree, tree.leaves[0]), 1e-9);
        }
    }
}

TEST(RandomTree, TheSeedGivesTheTree)
{
    for (RandomTreeShape shape : SHAPES) {
        std::set<std::string> topologies;
        for (std::uint64_t seed = 1; seed <= 20; ++seed) {
            PortableRandom first(seed);
            PortableRandom second(seed);
            const std::string one = referenceTopology(randomModelTree(shape, 10, first));
            EXPECT_EQ(one, referenceTopology(randomModelTree(shape, 10, second)));
            topologies.insert(one);
        }
        // Seeds may share a topology by chance, so a few repeats among the 20 are allowed, but at
        // least 16 must differ.
        EXPECT_GT(topologies.size(), 15u);
    }
}

// The depth of the tree has the mean of its process: for n taxa
// 1/2 + ... + 1/n (Yule: waiting times of rates 2 to n) and 2 (1 - 1/n)
// (coalescent: rates k (k - 1) / 2); 4000 trees put the sample mean within
// a few hundredths.
TEST(RandomTree, DepthHasTheMeanOfItsProcess)
{
    const int taxa = 10;
    double yule = 0;
    // For 10 taxa the sum 1/2 + ... + 1/10 is about 1.929, while the coalescent mean below is 2 (1
    // - 1/10) = 1.8.
    for (int k = 2; k <= taxa; ++k)
        yule += 1.0 / k;
    const std::pair<RandomTreeShape, double> expected[] = {{RandomTreeShape::Yule, yule},
                                                           {RandomTreeShape::Coalescent, 2 * (1 - 1.0 / taxa)}};
    for (const auto& [shape, mean] : expected) {
        // One generator runs on through all 4000 trees of a shape. Seeding it anew inside the loop
        // would give the same tree each time.
        PortableRandom random(7);
        double total = 0;
        const int trees = 4000;
        for (int k = 0; k < trees; ++k) {
            const ModelTree tree = randomModelTree(shape, taxa, random);
            // One leaf is enough, because the first test requires all leaves of a tree to lie
            // equally deep.
            total += depth(tree, tree.leaves[0]);
        }
        EXPECT_NEAR(total / trees, mean, 0.04) << randomTreeName(shape);
    }
}

} // namespace
} // namespace tessaly::simulate
