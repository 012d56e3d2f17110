#pragma once

#include <vector>

namespace tessaly::reference {

// Enumerates the t-subsets of {0, ..., n - 1} in colexicographic order
// (Knuth's Algorithm T): for n = 6, t = 4 the order is 0123, 0124, 0134,
// 0234, 1234, 0125, ...
class Combination {
public:
    // k is the largest subset size the enumerator will be asked for.
    Combination(int n, int k);

    // With n != -1, starts the enumeration of the t-subsets of
    // {0, ..., n - 1}; with n == -1, goes on with the current one. Writes a
    // subset as ascending indices into out[0 .. t - 1] and returns whether it
    // is a real one: the call after the last subset writes the first one
    // again and returns false. The end is signalled for 1 <= t < n.
    bool next(int* out, int n, int t);

private:
    bool done;
    int n;
    int t;
    int i;
    int j;
    std::vector<int> c;  // c[1 .. t] the subset plus one, then two sentinels
    int x;
};

} // namespace tessaly::reference
