#include "tessaly/quartet/QuartetTable.h"

#include "tessaly/quartet/Counting.h"

#include <algorithm>
#include <stdexcept>

namespace tessaly {

namespace {

// Padding after the last row, for a word read from its start.
constexpr std::size_t PADDING = 8;

std::size_t bytesPerRow(int n)
{
    return (static_cast<std::size_t>(n) + 7) / 8;
}

} // namespace

QuartetTable::QuartetTable(int n)
    : n_(n), rowBytes_(bytesPerRow(n)), pairs_(static_cast<std::size_t>(ncr(n, 2)))
{
    bits_.assign(static_cast<std::size_t>(n) * pairs_ * rowBytes_ + PADDING, 0);
}

unsigned long long QuartetTable::bytesFor(int n)
{
    // The rows, and the two bits per quartet that the filling scores into
    // before the rows are written.
    const unsigned long long rows = static_cast<unsigned long long>(n) * ncr(n, 2);
    return rows * bytesPerRow(n) + PADDING + (ncr(n, 4) + 3) / 4;
}

void QuartetTable::record(const int* s, int topology, int x)
{
    // The partner of each position in topology 0 (01|23), 1 (02|13), 2 (03|12).
    static const int PARTNER[3][4] = {{1, 0, 3, 2}, {2, 3, 0, 1}, {3, 2, 1, 0}};
    const int position = static_cast<int>(std::find(s, s + 4, x) - s);
    const int partner = PARTNER[topology][position];
    int other[2];
    int found = 0;
    for (int p = 0; p < 4; ++p) {
        if (p != position && p != partner)
            other[found++] = s[p];
    }
    const int a = s[partner];
    bits_[rowIndex(x, other[0], other[1]) * rowBytes_ + static_cast<std::size_t>(a / 8)] |=
        static_cast<unsigned char>(1u << (a % 8));
}

bool QuartetTable::bit(int x, int b, int c, int a) const
{
    return (row(x, b, c)[a / 8] >> (a % 8)) & 1u;
}

void QuartetTable::bestOf(int a, int b, int c, int d, int* best) const
{
    int s[4] = {a, b, c, d};
    std::sort(s, s + 4);
    if (s[0] == s[1] || s[1] == s[2] || s[2] == s[3] || s[0] < 0 || s[3] >= n_)
        throw std::logic_error("quartet lookup of taxa outside the table");
    int topology = 2;
    if (bit(s[0], s[2], s[3], s[1]))
        topology = 0;
    else if (bit(s[0], s[1], s[3], s[2]))
        topology = 1;
    best[0] = s[0];
    best[1] = s[topology + 1];
    int next = 2;
    for (int p = 1; p < 4; ++p) {
        if (p != topology + 1)
            best[next++] = s[p];
    }
}

} // namespace tessaly
