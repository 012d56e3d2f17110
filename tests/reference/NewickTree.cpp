/*
 * Builds the four-taxon start tree and prints trees by walking the skeleton once, taking the next
 * leaf or weight at each mark.
 */
#include "tests/reference/NewickTree.h"


namespace tessaly::reference {

NewickTree::NewickTree(const int* q) : NewickTree(q[0], q[1], q[2], q[3]) {}

// The five weights belong to the five edge marks in text order; the third is the edge between the
// two pairs.
NewickTree::NewickTree(int q0, int q1, int q2, int q3)
    : leaves{q0, q1, q2, q3}, shape("((n:,n:):,(n:,n:))"), weights(5, 1), edgeCount(5)
{
}

std::string NewickTree::tostring(bool withWeights) const
{
    std::string text;
    text.reserve(shape.size() * 3);
    std::size_t nextLeaf = 0;
    std::size_t nextWeight = 0;
    for (char mark : shape) {
        if (mark == 'n') {
            text += std::to_string(leaves[nextLeaf++]);
        } else if (mark == ':') {
            if (withWeights) {
                text += ':';
                text += std::to_string(weights[nextWeight]);
            }
            ++nextWeight;
        } else {
            text += mark;
        }
    }
    return text;
}

} // namespace tessaly::reference
