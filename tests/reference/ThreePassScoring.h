#pragma once

// The straightforward quartet scoring, held against the engine's: the class
// frequencies of each of the three taxon orders from a pass of their own
// over the columns, the transform as a 13 x 15 matrix product, and the
// scores compared in long double.

#include <string>
#include <vector>

namespace tessaly::reference {

// Fills p[0 .. 14] with the relative class frequencies of taxa a, b, c, d
// (in that order) over the columns where none of the four has a gap "-",
// and returns the number of such columns. With none, every entry is NaN.
int computeProbabilities(long double* p, const std::vector<std::string>& sequence, int a, int b, int c, int d);

// The score of the frequencies of one taxon order.
long double computeScore(const long double* p);

// Scores ab|cd, ac|bd and ad|bc, writes the best as best[0 .. 3] (the pair
// best[0], best[1] against best[2], best[3]) and returns its score. Equal
// scores keep the earlier topology; a NaN never wins.
long double bestOf(const std::vector<std::string>& sequence, int a, int b, int c, int d, int* best);

} // namespace tessaly::reference
