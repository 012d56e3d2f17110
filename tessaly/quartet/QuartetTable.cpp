#include "tessaly/quartet/QuartetTable.h"

#include "tessaly/quartet/Counting.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>

#include <sys/mman.h>

namespace tessaly {

namespace {

// Padding after the last row, for a word read from its start.
constexpr std::size_t PADDING = 8;

std::size_t bytesPerRow(int n)
{
    return (static_cast<std::size_t>(n) + 7) / 8;
}

// A large table is read a taxon's rows at a time, megabytes in a stream:
// on pages of 2 MiB instead of 4 KiB the address translation keeps up.
// Asked for before the memory is first written, where the system lets a
// program ask.
void askForHugePages(const void* start, std::size_t bytes)
{
#ifdef MADV_HUGEPAGE
    const std::uintptr_t huge = std::uintptr_t(1) << 21;
    const std::uintptr_t from = (reinterpret_cast<std::uintptr_t>(start) + huge - 1) & ~(huge - 1);
    const std::uintptr_t to = (reinterpret_cast<std::uintptr_t>(start) + bytes) & ~(huge - 1);
    if (to > from)
        madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#else
    (void)start;
    (void)bytes;
#endif
}

} // namespace

QuartetTable::QuartetTable(int n)
    : n_(n), rowBytes_(bytesPerRow(n)), pairs_(static_cast<std::size_t>(ncr(n, 2)))
{
    const std::size_t bytes = static_cast<std::size_t>(n) * pairs_ * rowBytes_ + PADDING;
    bits_.reserve(bytes);
    askForHugePages(bits_.data(), bytes);
    bits_.assign(bytes, 0);
}

unsigned long long QuartetTable::bytesFor(int n)
{
    const unsigned long long rows = static_cast<unsigned long long>(n) * ncr(n, 2);
    return rows * bytesPerRow(n) + PADDING;
}

void QuartetTable::record(const int* s, int topology)
{
    // Per topology 01|23, 02|13, 03|12: each taxon's partner, then the
    // other two in ascending order (positions in s).
    static const int PAIRED[3][4][3] = {
        {{1, 2, 3}, {0, 2, 3}, {3, 0, 1}, {2, 0, 1}},
        {{2, 1, 3}, {3, 0, 2}, {0, 1, 3}, {1, 0, 2}},
        {{3, 1, 2}, {2, 0, 3}, {1, 0, 3}, {0, 1, 2}},
    };
    for (int position = 0; position < 4; ++position) {
        const int* paired = PAIRED[topology][position];
        const int a = s[paired[0]];
        bits_[rowIndex(s[position], s[paired[1]], s[paired[2]]) * rowBytes_ + static_cast<std::size_t>(a / 8)] |=
            static_cast<unsigned char>(1u << (a % 8));
    }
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
