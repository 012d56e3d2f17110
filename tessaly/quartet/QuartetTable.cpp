#include "tessaly/quartet/QuartetTable.h"

#include "tessaly/quartet/QuartetPairs.h"

#include <algorithm>
#include <cstdint>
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
    : n_(n), rows_(n, bytesPerRow(n), n < MIRRORED_BELOW), bits_(rows_.totalBytes(n) + PADDING)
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

void QuartetTable::recordRun(int from, int count, int s1, int s2, int s3, const int* topology)
{
    const std::size_t rowBytes = rows_.rowBytes;
    // Per topology: the row of s0's own rows where its bit goes, and that
    // bit's byte and value; the two rows of the triangles of s1, s2 and s3
    // whose column is s0, one row apart from one s0 to the next, and their
    // bits; the row of the taxon that s0 partners.
    struct Writes {
        std::size_t own;
        unsigned char ownBit;
        std::size_t column[2];
        unsigned char columnBit[2];
        unsigned char* partnered;
    };
    auto bitOf = [](int a) { return static_cast<unsigned char>(1u << (a % 8)); };
    auto byteOf = [](int a) { return static_cast<std::size_t>(a / 8); };
    auto columnRows = [&](int x, int c, int a) { return rows_.taxonOffset(x) + rows_.triangleOffset(c) + byteOf(a); };
    unsigned char* bits = bits_.data();
    const Writes writes[3] = {
        {rows_.triangleOffset(s3) + rows_.columnOffset(s2) + byteOf(s1), bitOf(s1),
         {columnRows(s2, s1, s3), columnRows(s3, s1, s2)}, {bitOf(s3), bitOf(s2)}, bits + rows_.offset(s1, s2, s3)},
        {rows_.triangleOffset(s3) + rows_.columnOffset(s1) + byteOf(s2), bitOf(s2),
         {columnRows(s1, s2, s3), columnRows(s3, s2, s1)}, {bitOf(s3), bitOf(s1)}, bits + rows_.offset(s2, s1, s3)},
        {rows_.triangleOffset(s2) + rows_.columnOffset(s1) + byteOf(s3), bitOf(s3),
         {columnRows(s1, s3, s2), columnRows(s2, s3, s1)}, {bitOf(s2), bitOf(s1)}, bits + rows_.offset(s3, s1, s2)},
    };
    const int first = from - from % 8;
    std::uint64_t partners[3] = {};
    for (int q = 0; q < count; ++q) {
        const int s0 = from + q;
        const Writes& w = writes[topology[q]];
        bits[rows_.taxonOffset(s0) + w.own] |= w.ownBit;
        const std::size_t column = static_cast<std::size_t>(s0) * rowBytes;
        bits[w.column[0] + column] |= w.columnBit[0];
        bits[w.column[1] + column] |= w.columnBit[1];
        partners[topology[q]] |= std::uint64_t(1) << (s0 - first);
    }
    // Only the bytes that hold a quartet of the run: the others may be
    // another thread's.
    for (int t = 0; t < 3; ++t) {
        for (int byte = first / 8; byte <= (from + count - 1) / 8; ++byte)
            writes[t].partnered[byte] |= static_cast<unsigned char>(partners[t] >> (8 * (byte - first / 8)));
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
