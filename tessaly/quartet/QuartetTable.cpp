#include "tessaly/quartet/QuartetTable.h"

#include "tessaly/quartet/HugePages.h"
#include "tessaly/quartet/QuartetPairs.h"

#include <algorithm>
#include <cstring>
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
    : n_(n), rows_(n, bytesPerRow(n), n < MIRRORED_BELOW), bits_(zeroedOnHugePages(rows_.totalBytes(n) + PADDING))
{
}

unsigned long long QuartetTable::bytesFor(int n)
{
    return PairRows(n, bytesPerRow(n), n < MIRRORED_BELOW).totalBytes(n) + PADDING;
}

void QuartetTable::mirror()
{
    if (!mirrored())
        return;
    const std::size_t bytes = rows_.rowBytes;
    for (int x = 0; x < n_; ++x) {
        unsigned char* rows = &bits_[rows_.taxonOffset(x)];
        for (int c = 1; c < n_; ++c) {
            const unsigned char* below = rows + rows_.triangleOffset(c);
            for (int b = 0; b < c; ++b)
                std::memcpy(rows + rows_.triangleOffset(b) + rows_.columnOffset(c), below + rows_.columnOffset(b),
                            bytes);
        }
    }
}

void QuartetTable::record(const int* s, int topology)
{
    for (int position = 0; position < 4; ++position) {
        const int* paired = PAIRED[topology][position];
        const int a = s[paired[0]];
        bits_[rows_.offset(s[position], s[paired[1]], s[paired[2]]) + static_cast<std::size_t>(a / 8)] |=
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
