#pragma once

#include "format/Alphabet.h"
#include "format/DataFile.h"

#include <cstddef>
#include <istream>
#include <optional>
#include <string>
#include <vector>

namespace tessaly {

// PHYLIP's programs read a taxon name as exactly this many characters,
// blanks included, and the sequence may follow at once (strict PHYLIP).
constexpr std::size_t STRICT_NAME = 10;

// "tessaly", "phylip", "phylip-sequential", "phylip-interleaved", "fasta",
// "nexus", "auto"; nothing for any other name.
std::optional<Format> formatNamed(const std::string& name);

// The name formatNamed takes for `format`.
std::string formatName(Format format);

// The names formatNamed takes: tessaly, phylip, ..., nexus.
std::vector<std::string> formatNames();

// How a data file is read. Without a format, today's is read, and a file
// that fails it but reads as another format says so: the refusal ends in
// "; this looks like interleaved PHYLIP; " + choose + "phylip", where
// `choose` is what the caller's user does to name a format. With Auto the
// content decides: NEXUS by its "#", FASTA by its '>' or ';', otherwise
// PHYLIP or today's format, whichever reads the file; one that both read
// alike is today's, one that they read differently is PHYLIP, the more
// specific (it reads the lines), with a note. Without an alphabet, the
// format's own (ownAlphabet).
struct Reading {
    std::optional<Format> format;
    std::optional<Alphabet> alphabet;
    std::string choose;
};

// The alphabet a format's characters mean: bytes for today's, DNA for the
// formats of other programs.
Alphabet ownAlphabet(Format format);

// Reads the whole data file in its format and alphabet (a gzip file as its
// text), and says in the result what it was read as; refuses
// what the analysis cannot work on with a DataFileError naming the file,
// the data set and the line. `in` must be able to go back to its start for
// the look at another format.
DataFile readData(std::istream& in, const std::string& fileName, const Reading& reading,
                  const DataSetCheck& check = {});

} // namespace tessaly
