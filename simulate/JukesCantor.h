#pragma once

#include "format/DataSet.h"
#include "simulate/ModelTree.h"
#include "simulate/PortableRandom.h"

#include <cstddef>
#include <string>
#include <vector>

namespace tessaly::simulate {

// Probability that a base is the same at both ends of a branch of `length`
// expected substitutions per site: 1/4 + 3/4 e^(-4 length / 3).
double jukesCantorStayProbability(double length);

// Evolves `sites` independent sites down the tree under Jukes-Cantor: the
// root's bases are uniform over A, C, G, T; along each branch a base stays
// with the probability above and otherwise becomes one of the other three,
// each equally likely. The draws are made in a fixed order (the root's
// sites, then each further node in tree order, site by site: one draw per
// site and one more where the base changes), so a seed fixes the result.
DataSet simulateJukesCantor(const ModelTree& tree, std::size_t sites, PortableRandom& random);

// The leaves' sequences, in tree order with their names, from the states
// 0 to 3 (A, C, G, T) that an evolution left in `states`, one string per
// node; the leaves' strings are taken.
DataSet leafAlignment(const ModelTree& tree, std::vector<std::string>& states);

// Replaces each character, taxon by taxon and site by site, by "-" with
// probability `fraction`. A fraction of 0 draws nothing.
void addGaps(DataSet& alignment, double fraction, PortableRandom& random);

} // namespace tessaly::simulate
