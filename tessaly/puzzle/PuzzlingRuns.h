#pragma once

#include "tessaly/parallel/Workers.h"
#include "tessaly/quartet/QuartetTable.h"
#include "tessaly/quartet/QuartetWeights.h"
#include "tessaly/random/GlibcRandom.h"

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

namespace tessaly {

struct PuzzlingSettings {
    bool exhaustive = false;   // every start quartet with every order of the rest
    int orderings = 0;         // random mode: orders per data set
    std::function<void(std::uint64_t)> progress;  // told the trees written, after each batch
};

// How many trees are built between two writes: enough that the threads'
// work outweighs the drawing and writing between batches, the more the
// smaller a tree.
std::size_t treesPerBatch(int n, int threads);

// What the puzzling of n taxa holds beside the quartet table (and the
// weights, when `weighted`): per tree of a batch its order, draws and text,
// per thread a tree under construction and the scratch of a step.
unsigned long long puzzlingBytes(int n, int threads, bool weighted = false);

// The length of the line a tree of n taxa takes in the trees' file.
long double treeLineBytes(int n);

// Shuffles order[0 .. n - 1] in place: one draw for the number of exchanges
// (n to n + 99), then two draws, each taken modulo n, per exchange.
void randomize(int* order, int n, GlibcRandom& random);

// Takes the draws that runPuzzling takes in random mode for a data set of n
// taxa and `orderings` orders, without building a tree, so that the
// generator stands where that run would leave it.
void skipPuzzlingDraws(int n, int orderings, GlibcRandom& random);

// Builds every tree of one data set on the pool's threads and writes each
// as one line, its text followed by ";", to `trees`. Exhaustive mode writes the tree count to
// `console` after every 1000 trees. The draws are taken in the order of a
// one-tree-at-a-time run (an order's shuffle, then one draw per insertion),
// so the file and the generator's state afterwards are the same for every
// thread count. `where` names the data set in an interruption message.
void runPuzzling(const QuartetTable& table, const PuzzlingSettings& settings, WorkerPool& pool,
                 GlibcRandom& random, std::ostream& trees, std::ostream& console, const std::string& where);

// The same with the weighted step where `weights` is given: each tree
// starts from its first four taxa's best topology in `table`, and every
// insertion reads the quartets' posterior weights, with the same draws.
void runPuzzling(const QuartetTable& table, const QuartetWeights* weights, const PuzzlingSettings& settings,
                 WorkerPool& pool, GlibcRandom& random, std::ostream& trees, std::ostream& console,
                 const std::string& where);

} // namespace tessaly
