#pragma once

#include "common/Text.h"
#include "format/Alphabet.h"
#include "format/DataFile.h"
#include "format/DataSet.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tessaly {

// What the reading of one file shares across its data sets.
struct FileReading {
    std::string fileName;
    Alphabet alphabet = Alphabet::Bytes;
    std::vector<std::string> warnings;  // one line each, without a line end
};

// How the characters of a sequence are written in a format.
struct SiteSyntax {
    bool skipDigits = false;  // PHYLIP numbers its lines' sites
    char match = 0;           // stands for the first taxon's site (NEXUS MATCHCHAR); 0: none
    char gap = '-';           // read as '-'
    char missing = '?';       // read as '?'
};

// Collects one data set as a reader finds it, taxon by taxon and site by
// site, under one alphabet, and refuses what the analysis cannot work on
// with one line naming the file, the data set and the line.
class DataSetBuilder {
public:
    DataSetBuilder(FileReading& file, int number, int line);

    [[noreturn]] void fail(int line, const std::string& problem) const;

    // The taxon count and the sequence length of a header, as written at
    // `line`: whole numbers, the count from 4 to MAX_TAXA.
    void requireWholeNumber(const std::string& word, const char* field, int line) const;
    int taxonCount(const std::string& word, int line) const;
    std::size_t sequenceLength(const std::string& word, int line) const;

    // A taxon as the file names it; blanks inside the name become '_'.
    // Refuses an empty name, a name a Newick tree cannot carry (or with a
    // control character), a name met before, and more than MAX_TAXA taxa.
    // Returns the taxon's index.
    std::size_t addTaxon(std::string_view name, int line);

    // Appends the sites of `text`, which starts at `column` of `line`, to
    // the taxon's sequence; blanks are skipped. A character the alphabet
    // does not hold is refused with its line and column.
    void addSites(std::size_t taxon, std::string_view text, int line, int column, const SiteSyntax& syntax);

    // The same for a taxon's whole sequence as one word, taken over as it
    // is under the bytes alphabet.
    void addSequence(std::size_t taxon, std::string&& word, int line, int column);

    std::size_t taxa() const { return set_.names.size(); }
    std::size_t sites(std::size_t taxon) const { return set_.sequences[taxon].size(); }
    const std::string& name(std::size_t taxon) const { return set_.names[taxon]; }
    int number() const { return set_.number; }

    int line(std::size_t taxon) const { return lines_[taxon]; }

    // Refuses, at its line, a taxon whose sequence does not have `sites`
    // sites.
    void requireSites(std::size_t taxon, std::size_t sites) const;

    // Refuses fewer than 4 taxa (at `line`) and sequences of other lengths
    // than the first's; warns about characters other than A C G T - under
    // the bytes alphabet; gives the data set.
    DataSet finish(int line);

private:
    // Counts, or turns into DNA sites, the characters of `sequence` from
    // `from` on; the first of them stands at `column` of `line`.
    void takeSites(std::string& sequence, std::size_t from, int line, int column);

    FileReading& file_;
    DataSet set_;
    std::vector<int> lines_;
    std::unordered_map<std::string, int> nameLines_;
    ByteTally tally_{};
};

// The data sets of one file in file order, as its reader finishes them.
// Each goes to the caller's check as soon as it is finished, before the
// next is read, so that a refusal stops the reading there.
class DataSetList {
public:
    DataSetList(FileReading& file, const DataSetCheck& check) : file_(file), check_(check) {}

    // The builder of the next data set, which starts at `line`.
    DataSetBuilder next(int line) const { return DataSetBuilder(file_, static_cast<int>(sets_.size()) + 1, line); }

    // Finishes the data set (see DataSetBuilder::finish), keeps it and
    // checks it.
    void finish(DataSetBuilder& set, int line)
    {
        sets_.push_back(set.finish(line));
        if (check_)
            check_(sets_.back());
    }

    bool empty() const { return sets_.empty(); }
    std::vector<DataSet> take() { return std::move(sets_); }

private:
    FileReading& file_;
    const DataSetCheck& check_;
    std::vector<DataSet> sets_;
};

// Counts the sites a piece of text holds: what is neither blank nor, if
// the syntax skips them, a digit.
std::size_t siteCount(std::string_view text, const SiteSyntax& syntax);

// A taxon's name as the data set keeps it: blanks inside become '_'.
std::string taxonName(std::string_view given);

// A word of a file as a message shows it: at most 40 characters, control
// characters written as \xNN so that they cannot act on the terminal, in
// single quotes.
std::string quoted(std::string_view text);
std::string shown(std::string_view text);

} // namespace tessaly
