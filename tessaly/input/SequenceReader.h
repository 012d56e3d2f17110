#pragma once

#include <istream>
#include <string>
#include <vector>

namespace tessaly {

// The data file is a run of white-space separated tokens: per data set the
// taxon count n, the sequence length m (not used), then n pairs of name and
// sequence. Line structure carries no meaning.

// Reads the taxon count that opens the next data set. At the end of the
// file the stream enters its end-of-file state and the value means nothing.
int sequenceCounter(std::istream& in);

// Reads the rest of a data set of n taxa: the length field, then the names
// and sequences into sequenceName[0 .. n-1] and sequence[0 .. n-1].
int getSequences(std::istream& in, std::vector<std::string>& sequenceName,
                 std::vector<std::string>& sequence, int n);

// Lists "index name" per taxon, then an empty line.
void printNames(const std::vector<std::string>& sequenceName, int n, std::ostream& out);

} // namespace tessaly
