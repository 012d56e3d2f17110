/*
 * Simulates sequences down a tree whose nodes stand parents first: the root's bases are drawn,
 * each branch copies or changes them, and the leaves' strings are then moved into a data set. Gaps
 * come from a separate pass over a finished data set. Adding, dropping or reordering a draw
 * changes what a seed gives.
 */
#include "simulate/JukesCantor.h"

#include "simulate/PortableMath.h"
#include "simulate/SiteLoop.h"

namespace tessaly::simulate {

namespace {

constexpr char BASES[4] = {'A', 'C', 'G', 'T'};

} // namespace

double jukesCantorStayProbability(double length)
{
    // Length 0 gives 1; a very long branch tends to 0.25, where the end base no longer depends on
    // the start.
    return 0.25 + 0.75 * portableExp(-4.0 * length / 3.0);
}

DataSet leafAlignment(const ModelTree& tree, std::vector<std::string>& states)
{
    DataSet alignment;
    for (int leaf : tree.leaves) {
        std::string sequence = std::move(states[static_cast<std::size_t>(leaf)]);
        for (char& base : sequence)
            base = BASES[static_cast<int>(base)];
        alignment.names.push_back(tree.nodes[static_cast<std::size_t>(leaf)].name);
        alignment.sequences.push_back(std::move(sequence));
    }
    return alignment;
}

DataSet simulateJukesCantor(const ModelTree& tree, std::size_t sites, PortableRandom& random)
{
    // Bases as 0..3 while evolving; letters only for the leaves.
    std::vector<std::string> states(tree.nodes.size());
    states[0].resize(sites);
    // The top two of the 64 bits are a uniform code 0 to 3.
    for (char& base : states[0])
        base = static_cast<char>(random.bits() >> 62);
    for (std::size_t node = 1; node < tree.nodes.size(); ++node) {
        const double stay = jukesCantorStayProbability(tree.nodes[node].length);
        const std::string& from = states[tree.nodes[node].parent];
        std::string& to = states[node];
        to.resize(sites);
        for (std::size_t site = 0; site < sites; ++site) {
            stopIfInterruptedAtSite(site);
            char base = from[site];
            if (!(random.uniform() < stay)) {
                const auto other = static_cast<char>(random.below(3));
                // Steps over the current base: with base 1 the draws 0, 1, 2 become 0, 2, 3, so
                // the base does change.
                base = other >= base ? static_cast<char>(other + 1) : other;
            }
            to[site] = base;
        }
        // An inner node is done with once its last child has its bases.
        const int parent = tree.nodes[node].parent;
        if (tree.nodes[parent].children.back() == static_cast<int>(node))
            std::string().swap(states[parent]);
    }
    return leafAlignment(tree, states);
}

void addGaps(DataSet& alignment, double fraction, PortableRandom& random)
{
    if (fraction <= 0)
        return;
    for (std::string& sequence : alignment.sequences) {
        for (std::size_t site = 0; site < sequence.size(); ++site) {
            stopIfInterruptedAtSite(site);
            if (random.uniform() < fraction)
                sequence[site] = '-';
        }
    }
}

} // namespace tessaly::simulate
