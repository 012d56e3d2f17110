// Edge penalties and the insertion of a taxon: all work is done by scanning
// and rewriting the skeleton text.
#include "NewickTree.h"

#include <algorithm>
#include <cstdlib>

namespace tessaly {

int NewickTree::search(int taxon) const
{
    auto found = std::find(leaves.begin(), leaves.end(), taxon);
    return static_cast<int>(found - leaves.begin());
}

// Mark k belongs to leaves[k], so the marks are counted from the left. Position 0 is skipped
// because the text begins with "(", and npos comes back when there are too few leaf marks.
std::string::size_type NewickTree::leafMarkPosition(int index) const
{
    int seen = 0;
    for (std::string::size_type position = 1; position < shape.size(); ++position) {
        if (shape[position] == 'n' && seen++ == index)
            return position;
    }
    return std::string::npos;
}

// On the start tree ((n:,n:):,(n:,n:)), the path from leaves[0] to leaves[2] raises weights 0, 2
// and 3: the two leaf edges and the middle edge.
bool NewickTree::findPath(int a, int b)
{
    const auto pa = leafMarkPosition(search(a));
    const auto pb = leafMarkPosition(search(b));
    const auto first = std::min(pa, pb);
    const auto last = std::max(pa, pb);

    // The common clade: the innermost one whose parentheses enclose both
    // leaves, i.e. the latest-opened clade that still encloses them.
    std::vector<std::string::size_type> open;
    std::vector<std::string::size_type> close;
    // Indexes into `open` and `close` of the clades not yet closed, so that each ")" finds its own
    // "(".
    std::vector<std::size_t> unclosed;
    for (std::string::size_type position = 0; position < shape.size(); ++position) {
        if (shape[position] == '(') {
            unclosed.push_back(open.size());
            open.push_back(position);
            close.push_back(0);
        } else if (shape[position] == ')') {
            close[unclosed.back()] = position;
            unclosed.pop_back();
        }
    }
    std::size_t common = 0;
    // Clades are numbered in the order they open, so the last match is the innermost.
    for (std::size_t clade = 0; clade < open.size(); ++clade) {
        if (open[clade] < first && close[clade] > last)
            common = clade;
    }

    // Marks before the common clade are counted so that `edge` and `leaf` index the whole tree's
    // vectors during the walk. An edge mark follows its subtree, so at an "n" or ")" `edge` is
    // already the index of the mark to come.
    std::size_t edge = static_cast<std::size_t>(std::count(shape.begin(), shape.begin() + open[common], ':'));
    std::size_t leaf = static_cast<std::size_t>(std::count(shape.begin(), shape.begin() + open[common], 'n'));
    std::vector<std::string::size_type> inner;  // "(" of the clades open during the walk
    for (auto position = open[common] + 1; position < close[common]; ++position) {
        switch (shape[position]) {
        case 'n':
            if (leaves[leaf] == a || leaves[leaf] == b)
                weights[edge] += 1;
            ++leaf;
            break;
        case ':':
            ++edge;
            break;
        case '(':
            inner.push_back(position);
            break;
        case ')': {
            auto opened = inner.back();
            inner.pop_back();
            bool holdsLeaf = (opened < pa && pa < position) || (opened < pb && pb < position);
            // The outermost clade's last child has no mark. Its edge is counted at the first
            // child, so a path across both raises it once.
            if (holdsLeaf && shape[position + 1] == ':')
                weights[edge] += 1;
            break;
        }
        default:
            break;
        }
    }
    return true;
}

bool NewickTree::link(int taxon)
{
    return linkWithDraw(taxon, std::rand());
}

bool NewickTree::linkWithDraw(int taxon, int draw)
{
    // With weights 2,1,3,1,1 the candidates become 1, 3, 4, and draw 5 picks 5 mod 3 = 2, edge 4.
    std::vector<int> candidates{0};
    for (int j = 1; j < edgeCount; ++j) {
        if (weights[j] < weights[candidates.front()])
            candidates.assign(1, j);
        else if (weights[j] == weights[candidates.front()])
            candidates.push_back(j);
    }
    const int chosen = candidates[static_cast<std::size_t>(draw) % candidates.size()];

    std::string::size_type mark = 0;
    int edgesSeen = 0;
    int leavesBefore = 0;
    // Ends without a bound check because `chosen` is below edgeCount, the number of edge marks in
    // `shape`. The leaves counted include those of the subtree before the mark.
    for (;; ++mark) {
        if (shape[mark] == 'n')
            ++leavesBefore;
        else if (shape[mark] == ':' && edgesSeen++ == chosen)
            break;
    }

    leaves.insert(leaves.begin() + leavesBefore, taxon);
    // The old mark keeps its index and weight; the new leaf's and new clade's marks follow it,
    // each with weight 1.
    weights.insert(weights.begin() + chosen + 1, 2, 1);

    // The subtree X that the chosen edge mark follows becomes the first
    // child of a new clade whose second child is the new leaf.
    std::string::size_type start = mark - 1;
    if (shape[mark - 1] == ')') {
        int depth = 1;
        while (depth > 0) {
            --start;
            if (shape[start] == '(')
                --depth;
            else if (shape[start] == ')')
                ++depth;
        }
    }
    shape.replace(start, mark - start + 1, "(" + shape.substr(start, mark - start + 1) + ",n:):");
    edgeCount += 2;
    return true;
}

bool NewickTree::link(int present, int added)
{
    const int index = search(present);
    const auto position = leafMarkPosition(index);
    const auto edge = std::count(shape.begin(), shape.begin() + position, ':');
    leaves.insert(leaves.begin() + index, added);
    // Here the old weight moves up two places to the new clade's mark, and both leaf edges start
    // at 1. `added` comes first in the text, hence its insertion before `present` in `leaves`.
    weights.insert(weights.begin() + edge, 2, 1);
    shape.replace(position, 2, "(n:,n:):");
    edgeCount += 2;
    return true;
}

void NewickTree::resetWeights()
{
    std::fill(weights.begin(), weights.end(), 1);
}

} // namespace tessaly
