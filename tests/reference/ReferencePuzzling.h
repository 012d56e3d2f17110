#pragma once

// The straightforward puzzling, held against the engine's: one tree at a
// time on the text tree, one path walk per triple of the tree's taxa.

#include "tests/reference/NewickTree.h"
#include "tests/reference/SearchedTable.h"
#include "tessaly/random/GlibcRandom.h"

#include <string>

namespace tessaly::reference {

// Inserts taxon x: for every triple of the tree's taxa, penalises the path
// between the pair of the quartet's best topology that does not hold x,
// links x with the draw and clears the penalties.
void puzzleStep(NewickTree& tree, int x, const SearchedTable& table, int draw);

// The lines of "intree" for one data set of n taxa, each draw taken when
// its shuffle or insertion comes.
std::string puzzlingRuns(const SearchedTable& table, int n, bool exhaustive, int orderings,
                         GlibcRandom& random);

} // namespace tessaly::reference
