// Edge penalties and the insertion of a taxon: all work is done by scanning
// and rewriting the skeleton text.
#include "tests/reference/NewickTree.h"

#include <algorithm>

namespace tessaly::reference {

bool NewickTree::findPath(int a, int b)
{
    // One pass over the text. The edges on the path are the two leaf edges
    // and the edges of the clades that hold exactly one of the two leaves:
    // between the first leaf and the second, each ")" that takes the depth
    // below its lowest level since the first leaf closes a clade that holds
    // the first leaf only; the clades opened there and still open at the
    // second leaf hold only the second, and they close, after it, at the
    // next new lows. The outermost clade's last child has no edge mark of
    // its own: its edge is the first child's.
    int leaf = 0;
    int edge = 0;
    int found = 0;
    int depth = 0;
    int lowest = 0;
    int stillOpen = 0;
    for (std::string::size_type position = 0; position < shape.size(); ++position) {
        switch (shape[position]) {
        case 'n': {
            const int taxon = leaves[static_cast<std::size_t>(leaf++)];
            if (taxon != a && taxon != b)
                break;
            weights[static_cast<std::size_t>(edge)] += 1;
            if (++found == 2) {
                stillOpen = depth - lowest;
                if (stillOpen == 0)
                    return true;
            }
            depth = 0;
            lowest = 0;
            break;
        }
        case ':':
            ++edge;
            break;
        case '(':
            ++depth;
            break;
        case ')':
            if (found == 0 || --depth >= lowest)
                break;
            lowest = depth;
            if (shape[position + 1] == ':')
                weights[static_cast<std::size_t>(edge)] += 1;
            if (found == 2 && --stillOpen == 0)
                return true;
            break;
        default:
            break;
        }
    }
    return true;
}

bool NewickTree::link(int taxon, int draw)
{
    // The candidates are the edges of least weight in index order; the
    // draw picks one of them.
    const int least = *std::min_element(weights.begin(), weights.end());
    const auto candidates = std::count(weights.begin(), weights.end(), least);
    int skip = static_cast<int>(static_cast<unsigned>(draw) % static_cast<unsigned long>(candidates));
    int chosen = 0;
    while (weights[static_cast<std::size_t>(chosen)] != least || skip-- > 0)
        ++chosen;

    std::string::size_type mark = 0;
    int edgesSeen = 0;
    int leavesBefore = 0;
    for (;; ++mark) {
        if (shape[mark] == 'n')
            ++leavesBefore;
        else if (shape[mark] == ':' && edgesSeen++ == chosen)
            break;
    }

    leaves.insert(leaves.begin() + leavesBefore, taxon);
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

void NewickTree::resetWeights()
{
    std::fill(weights.begin(), weights.end(), 1);
}

} // namespace tessaly::reference
