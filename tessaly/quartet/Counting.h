#pragma once

#include <cstdint>
#include <string>

namespace tessaly {

// The binomial coefficient C(n, k) for 0 <= n <= 477; 0 when k > n.
std::int64_t ncr(int n, int k);

// Steps the quartet s[0] < s[1] < s[2] < s[3] to the next one in
// colexicographic order (0123, 0124, 0134, 0234, 1234, 0125, ...).
void nextQuartet(int* s);

// C(n, 4) * (n - 4)!, the number of trees exhaustive mode writes for n taxa,
// in full decimal: it outgrows 64 bits from 25 taxa on.
std::string exhaustiveTreeCount(int n);

} // namespace tessaly
