#pragma once

#include <string>
#include <vector>

namespace tessaly {

// Number of site-pattern classes of a column of four taxa; class k lives
// at index k - 1 of a frequency array.
constexpr int NUM_CLASSES = 15;

// The class (1 to 15) of one alignment column, from the pattern of
// equalities among its four characters in the order given: 1111 is class 1,
// 1112 class 2, ... 1234 class 15, patterns numbered in ascending order.
int findClass(char w, char x, char y, char z);

// Fills p[0 .. 14] with the relative class frequencies of taxa a, b, c, d
// (in that order) over the columns where none of the four has a gap "-",
// and returns the number of such columns. With none, every entry is NaN.
int computeProbabilities(long double* p, const std::vector<std::string>& sequence,
                         int a, int b, int c, int d);

// Counts, per class, the gap-free columns of taxa a, b, c, d (in that order)
// into counts[0 .. 14] and returns the number of such columns.
int countClasses(const std::vector<std::string>& sequence, int a, int b, int c, int d, int* counts);

// The three taxon orders in which a quartet a, b, c, d is scored: a, b, c, d;
// a, c, b, d; a, d, b, c (the positions of the four taxa in each).
constexpr int TOPOLOGY_ORDER[3][4] = {{0, 1, 2, 3}, {0, 2, 1, 3}, {0, 3, 1, 2}};

// The frequencies computeProbabilities gives for taxon order `topology`,
// made from the class counts of the order a, b, c, d: a column's class in
// another order follows from its class alone, so one pass over the columns
// serves all three orders, with the same values to the last bit.
void frequenciesInOrder(const int* counts, int counted, int topology, long double* p);

} // namespace tessaly
