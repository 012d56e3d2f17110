#include "simulate/RandomTree.h"

#include "simulate/PortableMath.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace tessaly::simulate {

namespace {

// A node as the process makes it: its children and the time it is at.
struct GrowingNode {
    double time = 0;
    std::vector<int> children;
};

// A waiting time of an exponential distribution of rate `rate`.
double exponential(PortableRandom& random, double rate)
{
    return -portableLog(1.0 - random.uniform()) / rate;
}

// Forward in time: the lineages alive are leaves; one of them, chosen at
// random, splits after each waiting time. Returns the nodes, root first.
std::vector<GrowingNode> growYule(int taxa, PortableRandom& random)
{
    std::vector<GrowingNode> nodes(1);
    std::vector<int> alive = {0};
    double now = 0;
    // The root's two children start at once; then each split adds one.
    while (static_cast<int>(alive.size()) < taxa) {
        const std::size_t at = alive.size() == 1 ? 0 : random.below(alive.size());
        const int parent = alive[at];
        nodes[parent].time = now;
        for (int child = 0; child < 2; ++child) {
            nodes[parent].children.push_back(static_cast<int>(nodes.size()));
            nodes.push_back({});
        }
        alive[at] = nodes[parent].children[0];
        alive.push_back(nodes[parent].children[1]);
        now += exponential(random, static_cast<double>(alive.size()));
    }
    for (int leaf : alive)
        nodes[leaf].time = now;
    return nodes;
}

// Backward in time: the taxa start as lineages at time 0; after each
// waiting time two of them, chosen at random, meet in a new node. Times
// count down, so that the root comes earliest as in growYule.
std::vector<GrowingNode> growCoalescent(int taxa, PortableRandom& random)
{
    std::vector<GrowingNode> nodes(static_cast<std::size_t>(taxa));
    std::vector<int> lineages;
    for (int leaf = 0; leaf < taxa; ++leaf)
        lineages.push_back(leaf);
    double now = 0;
    while (lineages.size() > 1) {
        const double k = static_cast<double>(lineages.size());
        now -= exponential(random, k * (k - 1) / 2);
        const std::size_t first = random.below(lineages.size());
        std::size_t second = random.below(lineages.size() - 1);
        if (second >= first)
            ++second;
        nodes.push_back({now, {lineages[first], lineages[second]}});
        // Drop the two lineages and keep the new one, in a fixed order.
        const std::size_t high = std::max(first, second);
        const std::size_t low = std::min(first, second);
        lineages.erase(lineages.begin() + static_cast<std::ptrdiff_t>(high));
        lineages[low] = static_cast<int>(nodes.size()) - 1;
    }
    // The root is the last node made; put it first.
    std::swap(nodes.front(), nodes.back());
    for (GrowingNode& node : nodes) {
        for (int& child : node.children) {
            if (child == 0)
                child = static_cast<int>(nodes.size()) - 1;
            else if (child == static_cast<int>(nodes.size()) - 1)
                child = 0;
        }
    }
    return nodes;
}

} // namespace

ModelTree randomModelTree(RandomTreeShape shape, int taxa, PortableRandom& random)
{
    const std::vector<GrowingNode> grown =
        shape == RandomTreeShape::Yule ? growYule(taxa, random) : growCoalescent(taxa, random);
    // Pre-order from the root (grown[0]), children in the order made; the
    // leaves are named t1, t2, ... in that order.
    ModelTree tree;
    struct Pending {
        int grown;   // the node in `grown`
        int parent;  // its parent's index in the tree; -1 for the root
    };
    std::vector<Pending> pending = {{0, -1}};
    std::vector<double> times;  // per tree node, its time
    while (!pending.empty()) {
        const Pending next = pending.back();
        pending.pop_back();
        const GrowingNode& from = grown[static_cast<std::size_t>(next.grown)];
        const int index = static_cast<int>(tree.nodes.size());
        ModelNode node;
        node.parent = next.parent;
        if (next.parent >= 0) {
            tree.nodes[static_cast<std::size_t>(next.parent)].children.push_back(index);
            node.length = from.time - times[static_cast<std::size_t>(next.parent)];
        }
        if (from.children.empty()) {
            tree.leaves.push_back(index);
            node.name = "t" + std::to_string(tree.leaves.size());
        }
        tree.nodes.push_back(std::move(node));
        times.push_back(from.time);
        for (auto child = from.children.rbegin(); child != from.children.rend(); ++child)
            pending.push_back({*child, index});
    }
    return tree;
}

std::string randomTreeName(RandomTreeShape shape)
{
    return shape == RandomTreeShape::Yule ? "random Yule tree" : "random coalescent tree";
}

} // namespace tessaly::simulate
