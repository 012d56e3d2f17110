#include "simulate/JukesCantor.h"

#include <cmath>

namespace tessaly::simulate {

namespace {

constexpr char BASES[4] = {'A', 'C', 'G', 'T'};

// e^x for x <= 0 from exact operations only. The C library's exp is not
// correctly rounded, and its last bit differs between libraries; that bit
// could turn a draw, and so the file, on another machine.
double portableExp(double x)
{
    if (x < -746.0)
        return 0.0;  // below the smallest double
    // x = n ln 2 + r with |r| <= ln 2 / 2; ln 2 in two parts, the first
    // with zero low bits so that n * LN2_HI is exact.
    constexpr double LOG2_E = 1.4426950408889634;
    constexpr double LN2_HI = 6.93147180369123816490e-01;
    constexpr double LN2_LO = 1.90821492927058770002e-10;
    const double n = std::floor(x * LOG2_E + 0.5);
    const double r = (x - n * LN2_HI) - n * LN2_LO;
    double sum = 1.0;  // Taylor series of e^r; 20 terms are far below an ulp
    for (int k = 20; k >= 1; --k)
        sum = 1.0 + sum * r / k;
    return std::ldexp(sum, static_cast<int>(n));
}

} // namespace

double jukesCantorStayProbability(double length)
{
    return 0.25 + 0.75 * portableExp(-4.0 * length / 3.0);
}

Alignment simulateJukesCantor(const ModelTree& tree, std::size_t sites, PortableRandom& random)
{
    // Bases as 0..3 while evolving; letters only for the leaves.
    std::vector<std::string> states(tree.nodes.size());
    states[0].resize(sites);
    for (char& base : states[0])
        base = static_cast<char>(random.bits() >> 62);
    for (std::size_t node = 1; node < tree.nodes.size(); ++node) {
        const double stay = jukesCantorStayProbability(tree.nodes[node].length);
        const std::string& from = states[tree.nodes[node].parent];
        std::string& to = states[node];
        to.resize(sites);
        for (std::size_t site = 0; site < sites; ++site) {
            char base = from[site];
            if (!(random.uniform() < stay)) {
                const auto other = static_cast<char>(random.below(3));
                base = other >= base ? static_cast<char>(other + 1) : other;
            }
            to[site] = base;
        }
        // An inner node is done with once its last child has its bases.
        const int parent = tree.nodes[node].parent;
        if (tree.nodes[parent].children.back() == static_cast<int>(node))
            std::string().swap(states[parent]);
    }
    Alignment alignment;
    for (int leaf : tree.leaves) {
        std::string sequence = std::move(states[leaf]);
        for (char& base : sequence)
            base = BASES[static_cast<int>(base)];
        alignment.names.push_back(tree.nodes[leaf].name);
        alignment.sequences.push_back(std::move(sequence));
    }
    return alignment;
}

void addGaps(Alignment& alignment, double fraction, PortableRandom& random)
{
    if (fraction <= 0)
        return;
    for (std::string& sequence : alignment.sequences) {
        for (char& character : sequence) {
            if (random.uniform() < fraction)
                character = '-';
        }
    }
}

} // namespace tessaly::simulate
