#pragma once

#include <istream>
#include <string>
#include <vector>

namespace tessaly {

// Most taxa a data set may have: C(n, 4) quartets must fit an int.
constexpr int MAX_TAXA = 477;

// Names of this length or longer make PHYLIP treedist abort.
constexpr std::size_t TREEDIST_NAME_LIMIT = 20;

// The characters a taxon name cannot hold: Newick punctuation, and what
// Newick would need quotes or comments for.
constexpr const char* NEWICK_BREAKERS = "(),:;[]'\"";

// One data set as the file holds it: taxon i is names[i] with sequences[i].
struct DataSet {
    int number = 0;  // 1-based, in file order
    std::vector<std::string> names;
    std::vector<std::string> sequences;
};

struct DataFile {
    std::vector<DataSet> dataSets;
    std::vector<std::string> warnings;  // one line each, without a line end
};

// Reads the whole data file, once: a run of white-space separated words,
// per data set the taxon count n, the sequence length (compared with the
// sequences only to warn), then n pairs of name and sequence; line
// structure carries no meaning. Refuses, with a DataFileError naming the
// file, the data set and the line, anything the analysis cannot work on:
// counts or lengths that are not whole numbers, a data set cut short, fewer
// than 4 or more than MAX_TAXA taxa, more than `memoryBytes` of memory for
// the data and a data set's work on `threads` threads, sequences of different
// lengths, duplicate names, and names with a character that would break a
// Newick tree. What is worked on is exactly what was checked.
DataFile readDataFile(std::istream& in, const std::string& fileName, unsigned long long memoryBytes,
                      int threads);

// Memory the analysis of one data set of n taxa and `sites` columns takes
// beyond its sequences: the quartet table, the column masks and the trees
// under construction.
unsigned long long workingBytes(int n, unsigned long long sites, int threads);

} // namespace tessaly
