#pragma once

#include <string>

namespace tessaly {

// n! for 0 <= n <= 12, the range where it fits an int.
int factorial(int n);

// The binomial coefficient C(n, k); 0 when k > n. Exact whenever the result
// fits an int (C(n, 4) does up to n = 477).
int ncr(int n, int k);

// C(n, 4) * (n - 4)!, the number of trees exhaustive mode writes for n taxa,
// in full decimal: it outgrows 64 bits from 25 taxa on.
std::string exhaustiveTreeCount(int n);

} // namespace tessaly
