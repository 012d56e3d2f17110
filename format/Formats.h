#pragma once

#include "format/Alphabet.h"
#include "format/DataFile.h"

#include <cstddef>
#include <istream>
#include <optional>
#include <string>
#include <vector>

namespace tessaly {

// The formats a data file may be written in: today's (the default), PHYLIP
// (its layout found or given), FASTA, NEXUS.
enum class Format { Tessaly, Phylip, PhylipSequential, PhylipInterleaved, Fasta, Nexus };

// PHYLIP's programs read a taxon name as exactly this many characters,
// blanks included, and the sequence may follow at once (strict PHYLIP).
constexpr std::size_t STRICT_NAME = 10;

// "tessaly", "phylip", "phylip-sequential", "phylip-interleaved", "fasta",
// "nexus"; nothing for any other name.
std::optional<Format> formatNamed(const std::string& name);

// The name formatNamed takes for `format`.
std::string formatName(Format format);

// The names formatNamed takes: tessaly, phylip, ..., nexus.
std::vector<std::string> formatNames();

// How a data file is read. Without a format, today's is read, and a file
// that fails it but reads as another format says so: the refusal ends in
// "; this looks like interleaved PHYLIP; " + choose + "phylip", where
// `choose` is what the caller's user does to name a format.
struct Reading {
    std::optional<Format> format;
    Alphabet alphabet = Alphabet::Bytes;
    std::string choose;
};

// Reads the whole data file, once, in its format and alphabet; refuses
// what the analysis cannot work on with a DataFileError naming the file,
// the data set and the line. `in` must be able to go back to its start for
// the look at another format.
DataFile readData(std::istream& in, const std::string& fileName, const Reading& reading,
                  const DataSetCheck& check = {});

} // namespace tessaly
