#pragma once

namespace tessaly {

// Number of site-pattern classes of a column of four taxa; class k lives
// at index k - 1 of a frequency array.
constexpr int NUM_CLASSES = 15;

// The class (1 to 15) of one alignment column, from the pattern of
// equalities among its four characters in the order given: 1111 is class 1,
// 1112 class 2, ... 1234 class 15, patterns numbered in ascending order.
int findClass(char w, char x, char y, char z);

// The three taxon orders in which a quartet a, b, c, d is scored: a, b, c, d;
// a, c, b, d; a, d, b, c (the positions of the four taxa in each). Order t
// tests the topology that joins its first two taxa against its last two.
constexpr int TOPOLOGY_ORDER[3][4] = {{0, 1, 2, 3}, {0, 2, 1, 3}, {0, 3, 1, 2}};

// The class, in taxon order `topology`, of a column whose class is k + 1 in
// the order a, b, c, d: a column's class in another order follows from its
// class alone, so one count of the columns serves all three orders.
int classInOrder(int topology, int k);

} // namespace tessaly
