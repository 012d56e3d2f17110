/*
 * Reduces a reference tree to a symmetric matrix of branch counts between taxa, so that a quartet
 * is later resolved from six lookups without walking the tree. Taxon names are first matched to
 * leaves, then each pair of leaves is climbed to its meeting point.
 */
#include "tessaly/quartet/ReferenceQuartets.h"

#include <map>
#include <utility>

namespace tessaly {

std::optional<ReferenceQuartets> ReferenceQuartets::of(const NewickTree& tree, const std::vector<std::string>& names)
{
    std::map<std::string, int> leafOf;
    for (int leaf : tree.leaves)
        leafOf[tree.nodes[static_cast<std::size_t>(leaf)].name] = leaf;
    std::vector<int> leaves;
    for (const std::string& name : names) {
        const auto found = leafOf.find(name);
        // Leaves absent from names are ignored, yet the inner nodes they hang from still count as
        // steps.
        if (found == leafOf.end())
            return std::nullopt;
        leaves.push_back(found->second);
    }
    // Depths from the root, then each path through the lowest common
    // ancestor; in pre-order every parent comes before its children.
    std::vector<int> depth(tree.nodes.size(), 0);
    for (std::size_t node = 1; node < tree.nodes.size(); ++node)
        depth[node] = depth[static_cast<std::size_t>(tree.nodes[node].parent)] + 1;
    auto branches = [&](int a, int b) {
        int steps = 0;
        while (a != b) {
            // Only the deeper node climbs, so neither passes the common ancestor; two siblings at
            // depth 2 meet after two steps, one each.
            if (depth[static_cast<std::size_t>(a)] < depth[static_cast<std::size_t>(b)])
                std::swap(a, b);
            a = tree.nodes[static_cast<std::size_t>(a)].parent;
            ++steps;
        }
        return steps;
    };
    ReferenceQuartets quartets;
    quartets.n_ = names.size();
    quartets.paths_.assign(quartets.n_ * quartets.n_, 0);
    for (std::size_t a = 0; a < quartets.n_; ++a) {
        for (std::size_t b = a + 1; b < quartets.n_; ++b) {
            const int steps = branches(leaves[a], leaves[b]);
            quartets.paths_[a * quartets.n_ + b] = steps;
            quartets.paths_[b * quartets.n_ + a] = steps;
        }
    }
    return quartets;
}

} // namespace tessaly
