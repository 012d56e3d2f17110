#include "format/DataFileWriter.h"

#include <algorithm>
#include <cstring>

namespace tessaly {

namespace {

constexpr std::size_t FASTA_LINE = 60;

bool fitsStrictNames(const std::vector<std::string>& names)
{
    // One name over the limit makes the whole data set relaxed, so its rows never mix the two
    // layouts.
    return std::all_of(names.begin(), names.end(),
                       [](const std::string& name) { return name.size() <= STRICT_NAME; });
}

// A name as NEXUS writes it: in quotes when it holds NEXUS punctuation.
std::string nexusName(const std::string& name)
{
    if (name.find_first_of("()[]{}/\\,;:=*'\"`+-<>.~!@#$%^&?|") == std::string::npos)
        return name;
    // NEXUS doubles a quote inside a quoted name: a'b is written as 'a''b'.
    std::string quoted = "'";
    for (char c : name)
        quoted += c == '\'' ? std::string("''") : std::string(1, c);
    return quoted + "'";
}

// Kept as separate pieces so that bytesFor can measure exactly what write prints around the
// counts.
const char* const NEXUS_OPENING = "#NEXUS\n";
const char* const NEXUS_BLOCK_START = "BEGIN DATA;\n  DIMENSIONS NTAX=";
const char* const NEXUS_FORMAT = ";\n  FORMAT DATATYPE=DNA MISSING=? GAP=-;\n  MATRIX\n";
const char* const NEXUS_BLOCK_END = "  ;\nEND;\n";

} // namespace

void writeDataSet(std::ostream& out, const DataSet& set)
{
    // The first sequence speaks for all, which relies on the set holding sequences of one length;
    // an empty set gives 0.
    const std::size_t length = set.sequences.empty() ? 0 : set.sequences.front().size();
    out << set.names.size() << ' ' << length << '\n';
    for (std::size_t taxon = 0; taxon < set.names.size(); ++taxon)
        out << set.names[taxon] << ' ' << set.sequences[taxon] << '\n';
}

void DataSetWriter::write(const DataSet& set)
{
    const std::size_t sites = set.sequences.empty() ? 0 : set.sequences.front().size();
    const std::size_t n = set.names.size();
    switch (format_) {
    case Format::Phylip:
    case Format::PhylipSequential:
    case Format::PhylipInterleaved: {
        const bool strict = fitsStrictNames(set.names);
        out_ << n << ' ' << sites << '\n';
        for (std::size_t taxon = 0; taxon < n; ++taxon) {
            const std::string& name = set.names[taxon];
            out_ << name << std::string(strict ? STRICT_NAME - name.size() + 1 : 1, ' ') << set.sequences[taxon]
                 << '\n';
        }
        break;
    }
    case Format::Fasta:
        for (std::size_t taxon = 0; taxon < n; ++taxon) {
            out_ << '>' << set.names[taxon] << '\n';
            const std::string& sequence = set.sequences[taxon];
            for (std::size_t at = 0; at < sequence.size(); at += FASTA_LINE)
                out_.write(sequence.data() + at, static_cast<std::streamsize>(std::min(FASTA_LINE, sequence.size() - at)))
                    << '\n';
        }
        break;
    case Format::Nexus:
        if (!started_)
            out_ << NEXUS_OPENING;
        out_ << NEXUS_BLOCK_START << n << " NCHAR=" << sites << NEXUS_FORMAT;
        for (std::size_t taxon = 0; taxon < n; ++taxon)
            out_ << "    " << nexusName(set.names[taxon]) << ' ' << set.sequences[taxon] << '\n';
        out_ << NEXUS_BLOCK_END;
        break;
    case Format::Tessaly:
    case Format::Auto:  // a reader's choice, never a writer's: today's format
        writeDataSet(out_, set);
        break;
    }
    started_ = true;
}

double DataSetWriter::bytesFor(Format format, const std::vector<std::string>& names, std::size_t sites,
                               std::size_t count)
{
    const double m = static_cast<double>(sites);
    const bool strict = fitsStrictNames(names);
    // The line "n m", or the NEXUS block around the rows.
    double perDataSet = static_cast<double>(std::to_string(names.size()).size() + std::to_string(sites).size() + 2);
    if (format == Format::Nexus)
        perDataSet += static_cast<double>(std::strlen(NEXUS_BLOCK_START) + std::strlen(NEXUS_FORMAT) +
                                          std::strlen(NEXUS_BLOCK_END) + std::strlen(" NCHAR="));
    for (const std::string& name : names) {
        const double written = static_cast<double>(name.size());
        switch (format) {
        case Format::Tessaly:
        case Format::Auto:
            perDataSet += written + m + 2;
            break;
        case Format::Phylip:
        case Format::PhylipSequential:
        case Format::PhylipInterleaved:
            perDataSet += (strict ? STRICT_NAME + 1 : written + 1) + m + 1;
            break;
        case Format::Fasta:
            perDataSet += written + 2 + m + (m + FASTA_LINE - 1) / FASTA_LINE;
            break;
        case Format::Nexus:
            perDataSet += 4 + 2 * written + 2 + 1 + m + 1;  // a quote may double each character
            break;
        }
    }
    return (format == Format::Nexus ? static_cast<double>(std::strlen(NEXUS_OPENING)) : 0) +
           perDataSet * static_cast<double>(count);
}

} // namespace tessaly
