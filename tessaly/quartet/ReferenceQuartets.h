#pragma once

#include "common/NewickTree.h"

#include <optional>
#include <string>
#include <vector>

namespace tessaly {

// The reference tree as the quartets of a data set see it: the number of
// branches between every two taxa, in the data set's taxon order. By the
// four-point condition a quartet's topology in the tree is its pairing
// whose two paths are the shortest together.
class ReferenceQuartets {
public:
    // The paths of `tree` between the taxa `names`; nullopt when the tree
    // does not hold each of them (the evaluation then says so).
    static std::optional<ReferenceQuartets> of(const NewickTree& tree, const std::vector<std::string>& names);

    // The topology of s0 < s1 < s2 < s3 in the tree, numbered as
    // QuartetTable::record numbers them (0: s0 s1 | s2 s3, 1: s0 s2 | s1 s3,
    // 2: s0 s3 | s1 s2), or -1 where the tree leaves it unresolved.
    int topology(const int* s) const
    {
        const int pairings[3] = {path(s[0], s[1]) + path(s[2], s[3]), path(s[0], s[2]) + path(s[1], s[3]),
                                 path(s[0], s[3]) + path(s[1], s[2])};
        const int best = pairings[0] < pairings[1] ? (pairings[0] < pairings[2] ? 0 : 2)
                                                   : (pairings[1] < pairings[2] ? 1 : 2);
        for (int other = 0; other < 3; ++other) {
            if (other != best && pairings[other] == pairings[best])
                return -1;
        }
        return best;
    }

private:
    int path(int a, int b) const { return paths_[static_cast<std::size_t>(a) * n_ + static_cast<std::size_t>(b)]; }

    std::size_t n_ = 0;
    std::vector<int> paths_;
};

} // namespace tessaly
