#pragma once

#include <string>
#include <vector>

namespace tessaly {

// A nucleotide as two bits, purines 0 and 1 (A, G), pyrimidines 2 and 3
// (C, T or U), in either case, so that two of them differ by a transition
// where their codes differ in the low bit alone; NOT_NUCLEOTIDE for every
// other character.
constexpr unsigned char NOT_NUCLEOTIDE = 4;

constexpr unsigned char nucleotideCode(char c)
{
    switch (c) {
    case 'A': case 'a': return 0;
    case 'G': case 'g': return 1;
    case 'C': case 'c': return 2;
    case 'T': case 't': case 'U': case 'u': return 3;
    default: return NOT_NUCLEOTIDE;
    }
}

// Each sequence's characters as nucleotide codes.
inline std::vector<std::vector<unsigned char>> nucleotideCodes(const std::vector<std::string>& sequence)
{
    std::vector<std::vector<unsigned char>> codes;
    for (const std::string& s : sequence) {
        std::vector<unsigned char> row(s.size());
        for (std::size_t column = 0; column < s.size(); ++column)
            row[column] = nucleotideCode(s[column]);
        codes.push_back(std::move(row));
    }
    return codes;
}

} // namespace tessaly
