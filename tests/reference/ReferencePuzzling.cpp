#include "tests/reference/ReferencePuzzling.h"

#include "tests/reference/Combination.h"

#include <algorithm>
#include <numeric>
#include <vector>

namespace tessaly::reference {

void puzzleStep(NewickTree& tree, int x, const SearchedTable& table, int draw)
{
    Combination triples(static_cast<int>(tree.leaves.size()), 3);
    int triple[3];
    int best[4];
    bool more = triples.next(triple, static_cast<int>(tree.leaves.size()), 3);
    while (more) {
        bestOf(tree.leaves[static_cast<std::size_t>(triple[0])], tree.leaves[static_cast<std::size_t>(triple[1])],
               tree.leaves[static_cast<std::size_t>(triple[2])], x, best, table);
        // best holds the pairs best[0] best[1] and best[2] best[3], so the pair without x is the
        // one to penalise.
        if (x == best[0] || x == best[1])
            tree.findPath(best[2], best[3]);
        else
            tree.findPath(best[0], best[1]);
        more = triples.next(triple, -1, -1);
    }
    // link reads the penalties, so clearing them has to wait until it is done.
    tree.link(x, draw);
    tree.resetWeights();
}

std::string puzzlingRuns(const SearchedTable& table, int n, bool exhaustive, int orderings, GlibcRandom& random)
{
    std::string trees;
    int best[4];
    auto build = [&](NewickTree& tree, const std::vector<int>& order, std::size_t from) {
        for (std::size_t p = from; p < order.size(); ++p)
            puzzleStep(tree, order[p], table, random.next());
        trees += tree.tostring(true) + ";\n";
    };
    if (exhaustive) {
        for (int s = 0; s < table.count; ++s) {
            const int* q = &table.combinations[4 * static_cast<std::size_t>(s)];
            bestOf(q[3], q[2], q[1], q[0], best, table);
            const NewickTree start(best);
            std::vector<int> rest;
            for (int taxon = 0; taxon < n; ++taxon)
                if (std::find(q, q + 4, taxon) == q + 4)
                    rest.push_back(taxon);
            do {
                NewickTree working = start;
                build(working, rest, 0);
            } while (std::next_permutation(rest.begin(), rest.end()));
        }
        return trees;
    }
    std::vector<int> seqOrder(static_cast<std::size_t>(n));
    std::iota(seqOrder.begin(), seqOrder.end(), 0);
    for (int k = 0; k < orderings; ++k) {
        const int exchanges = n + random.next() % 100;
        for (int e = 0; e < exchanges; ++e) {
            const int a = random.next() % n;
            const int b = random.next() % n;
            std::swap(seqOrder[static_cast<std::size_t>(a)], seqOrder[static_cast<std::size_t>(b)]);
        }
        bestOf(seqOrder[0], seqOrder[1], seqOrder[2], seqOrder[3], best, table);
        NewickTree tree(best);
        build(tree, seqOrder, 4);
    }
    return trees;
}

} // namespace tessaly::reference
