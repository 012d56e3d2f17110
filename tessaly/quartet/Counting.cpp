/*
 * Counts and steps through quartets in plain integers, and computes the far larger number of
 * exhaustive trees in limbs of nine decimal digits.
 */
#include "tessaly/quartet/Counting.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace tessaly {

std::int64_t ncr(int n, int k)
{
    if (k < 0 || k > n)
        return 0;
    k = std::min(k, n - k);
    // Each partial product C(n - k + i, i) is an integer, so the division is exact.
    std::int64_t result = 1;
    for (int i = 1; i <= k; ++i)
        result = result * (n - k + i) / i;
    return result;
}

void nextQuartet(int* s)
{
    // Raises the lowest entry that has room below its neighbour and resets those under it: 0 1 4 5
    // becomes 0 2 4 5. The last entry has no bound here, so the caller must count the quartets to
    // know when to stop.
    int i = 0;
    while (i < 3 && s[i] + 1 == s[i + 1])
        ++i;
    ++s[i];
    for (int j = 0; j < i; ++j)
        s[j] = j;
}

std::string exhaustiveTreeCount(int n)
{
    if (n < 4)
        return "0";
    // C(n, 4) * (n - 4)! = n! / 24 = 5 * 6 * ... * n; digits in base 10^9, least first.
    const std::uint32_t base = 1000000000;
    std::vector<std::uint32_t> limbs{1};
    for (int factor = 5; factor <= n; ++factor) {
        std::uint64_t carry = 0;
        for (std::uint32_t& limb : limbs) {
            std::uint64_t value = std::uint64_t(limb) * std::uint64_t(factor) + carry;
            limb = static_cast<std::uint32_t>(value % base);
            carry = value / base;
        }
        if (carry != 0)
            limbs.push_back(static_cast<std::uint32_t>(carry));
    }
    std::string text = std::to_string(limbs.back());
    // Lower limbs need their leading zeros: limbs 5 and 2, least first, print as 2000000005.
    for (auto limb = limbs.rbegin() + 1; limb != limbs.rend(); ++limb) {
        std::string part = std::to_string(*limb);
        text += std::string(9 - part.size(), '0') + part;
    }
    return text;
}

} // namespace tessaly
