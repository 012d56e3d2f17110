#pragma once

#include <string>
#include <vector>

namespace tessaly {

// Mean absolute value of the 49 Jukes-Cantor invariants at the class
// frequencies p[0 .. 14] of one taxon order: 0 for data that fit the tree
// joining that order's first two taxa against its last two. Never negative.
long double computeScore(const long double* p);

// Scores ab|cd, ac|bd and ad|bc, writes the best as best[0 .. 3] (the pair
// best[0], best[1] against best[2], best[3]; best[0] is always a) and returns
// its score. Equal scores keep the earlier topology. p is scratch for 15
// values; it ends holding the frequencies of the order a, d, b, c.
long double bestOf(long double* p, const std::vector<std::string>& sequence,
                   int a, int b, int c, int d, int* best);

// bestOf with one pass over the columns instead of three: the same answer
// and score, bit for bit. This is what fills the quartet table.
long double bestOfCounted(const std::vector<std::string>& sequence, int a, int b, int c, int d, int* best);

} // namespace tessaly
