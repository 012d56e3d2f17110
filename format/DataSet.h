#pragma once

#include "format/Alphabet.h"

#include <cstddef>
#include <string>
#include <vector>

namespace tessaly {

// Most taxa a data set may have: C(n, 4) quartets must fit an int.
constexpr int MAX_TAXA = 477;

// The characters a taxon name cannot hold: Newick punctuation, and what
// Newick would need quotes or comments for.
constexpr const char* NEWICK_BREAKERS = "(),:;[]'\"";

// One data set: taxon i is names[i] with sequences[i], all sequences of one
// length.
struct DataSet {
    int number = 0;  // 1-based, in file order
    int line = 0;    // the line of the file it starts on
    std::vector<std::string> names;
    std::vector<std::string> sequences;
    CharacterCounts characters;  // under the bytes alphabet
};

// Where a message about a data set points: "FILE: data set N, line L".
std::string dataSetPlace(const std::string& fileName, int number, int line);

} // namespace tessaly
