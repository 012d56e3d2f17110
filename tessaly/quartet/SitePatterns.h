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

} // namespace tessaly
