#pragma once

#include "QuartetTable.h"

#include <ostream>
#include <string>

namespace tessaly {

class Combination;
class NewickTree;

struct PuzzlingSettings {
    bool exhaustive = false;   // every start quartet with every order of the rest
    int orderingCount = 0;     // random mode: orders per data set
    int threads = 1;
};

// Shuffles order[0 .. n - 1] in place with rand(): one draw for the number
// of exchanges (n to n + 99), then two draws, each taken modulo n, per exchange.
void randomize(int* order, int n);

// Inserts taxon x into the tree: penalises, for every triple of the tree's
// taxa, the path between the pair of the quartet's best topology that does
// not hold x, then links x on a least-penalised edge with the given draw and
// clears the penalties.
void puzzleStep(NewickTree& tree, int x, const QuartetTable& table, Combination& triples, int draw);

// Builds every tree of one data set of n taxa and writes each as one line,
// its text followed by ";", to `trees`. Exhaustive mode writes the tree count
// to `console` after every 1000 trees. The random draws are taken from rand()
// in the order of a one-tree-at-a-time run, so the file is the same for
// every thread count. `where` names the data set in an interruption message.
void runPuzzling(const QuartetTable& table, int n, const PuzzlingSettings& settings,
                 std::ostream& trees, std::ostream& console, const std::string& where);

} // namespace tessaly
