#pragma once

#include "simulate/ModelTree.h"
#include "simulate/PortableRandom.h"

#include <string>

namespace tessaly::simulate {

// How a random model tree grows: forward in time by pure birth (Yule: each
// lineage splits at rate 1), or backward by Kingman's coalescent (each pair
// of lineages meets at rate 1). Both give ultrametric trees.
enum class RandomTreeShape { Yule, Coalescent };

// The fewest and the most taxa of a random tree.
constexpr int RANDOM_TREE_MIN_TAXA = 4;
constexpr int RANDOM_TREE_MAX_TAXA = 10000;

// A rooted binary tree of `taxa` leaves named t1, t2, ..., its shape and
// branch lengths drawn from `random` alone, so that a seed gives the same
// tree on every machine. Lengths are in the process's time units (the
// Yule tree's expected depth grows as ln taxa, the coalescent's towards 2);
// --diameter rescales them.
ModelTree randomModelTree(RandomTreeShape shape, int taxa, PortableRandom& random);

// "random Yule tree" or "random coalescent tree", for messages.
std::string randomTreeName(RandomTreeShape shape);

} // namespace tessaly::simulate
