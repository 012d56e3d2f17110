#include "format/DataSetBuilder.h"

#include "common/Errors.h"
#include "common/WholeNumber.h"

#include <algorithm>
#include <limits>

namespace tessaly {

std::string shown(std::string_view text)
{
    // Long input is cut to 40 bytes, so that a whole sequence in the wrong place cannot flood a
    // message.
    constexpr std::size_t LIMIT = 40;
    std::string visible;
    for (char c : text.substr(0, LIMIT)) {
        const auto byte = static_cast<unsigned char>(c);
        // Control bytes are spelled out to keep a message on one line: a tab, byte 9, shows as
        // \x09. Bytes from 0x80 on pass unchanged.
        if (byte < 0x20 || byte == 0x7f) {
            const char* const hex = "0123456789abcdef";
            visible += {'\\', 'x', hex[byte >> 4], hex[byte & 0xf]};
        } else {
            visible += c;
        }
    }
    return visible + (text.size() > LIMIT ? "..." : "");
}

std::string quoted(std::string_view text)
{
    return "'" + shown(text) + "'";
}

std::size_t siteCount(std::string_view text, const SiteSyntax& syntax)
{
    // Match, gap and missing characters count as one site each, as addSites adds one for each.
    // With skipDigits, "10 ACG" counts 3.
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [&syntax](char c) {
        return !isBlank(c) && !(syntax.skipDigits && c >= '0' && c <= '9');
    }));
}

std::string taxonName(std::string_view given)
{
    std::string name(given);
    std::replace_if(name.begin(), name.end(), isBlank, '_');
    return name;
}

DataSetBuilder::DataSetBuilder(FileReading& file, int number, int line) : file_(file)
{
    set_.number = number;
    set_.line = line;
}

void DataSetBuilder::fail(int line, const std::string& problem) const
{
    // Never returns, and the callers rely on it: the code after a failed test assumes that the
    // test passed.
    throw DataFileError(dataSetPlace(file_.fileName, set_.number, line) + ": " + problem);
}

void DataSetBuilder::requireWholeNumber(const std::string& word, const char* field, int line) const
{
    if (!isWholeNumber(word))
        fail(line, std::string("the ") + field + " " + quoted(word) + " is not a whole number");
}

int DataSetBuilder::taxonCount(const std::string& word, int line) const
{
    requireWholeNumber(word, "taxon count", line);
    // The word is known to be a whole number by now, so no result means too large. The limit is
    // tight: C(477, 4) = 2130031575 fits a 32-bit int, C(478, 4) = 2148006525 does not.
    const auto count = parseWholeNumber(word, MAX_TAXA);
    if (!count)
        fail(line, "the taxon count " + shown(word) + " is more than the " + std::to_string(MAX_TAXA) +
                       " taxa the quartet table can index");
    const int n = static_cast<int>(*count);
    if (n < 4)
        fail(line, "the taxon count " + shown(word) + " is less than 4: a quartet needs four taxa");
    return n;
}

std::size_t DataSetBuilder::sequenceLength(const std::string& word, int line) const
{
    requireWholeNumber(word, "sequence length", line);
    const auto length = parseWholeNumber(word, std::string().max_size());
    if (!length)
        fail(line, "the sequence length " + shown(word) + " is more than a sequence can hold");
    return static_cast<std::size_t>(*length);
}

std::size_t DataSetBuilder::addTaxon(std::string_view given, int line)
{
    std::string name = taxonName(given);
    if (name.empty())
        fail(line, "a taxon has no name");
    if (set_.names.size() == static_cast<std::size_t>(MAX_TAXA))
        fail(line, "the taxon " + quoted(name) + " is one more than the " + std::to_string(MAX_TAXA) +
                       " taxa the quartet table can index");
    if (name.find_first_of(NEWICK_BREAKERS) != std::string::npos)
        fail(line, "the taxon name " + quoted(name) + " holds one of ( ) , : ; [ ] ' \" that a Newick tree cannot carry");
    const auto control = std::find_if(name.begin(), name.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
    });
    if (control != name.end())
        fail(line, "the taxon name " + quoted(name) + " holds a control character (code " +
                       std::to_string(static_cast<unsigned char>(*control)) + "), which a tree cannot carry");
    auto [earlier, added] = nameLines_.emplace(name, line);
    if (!added)
        fail(line, "the taxon name " + quoted(name) + " appears twice (lines " + std::to_string(earlier->second) +
                       " and " + std::to_string(line) + ")");
    set_.names.push_back(std::move(name));
    set_.sequences.emplace_back();
    lines_.push_back(line);
    // The first sequence grows as it is read; the others take its length.
    if (set_.sequences.size() == 2)
        set_.sequences.front().shrink_to_fit();
    if (set_.sequences.size() > 1)
        set_.sequences.back().reserve(set_.sequences.front().size());
    return set_.names.size() - 1;
}

void DataSetBuilder::addSites(std::size_t taxon, std::string_view text, int line, int column,
                              const SiteSyntax& syntax)
{
    std::string& sequence = set_.sequences[taxon];
    // What is not taken as it is: blanks, skipped digits, and the format's
    // own characters for a match, a gap or missing data.
    auto plain = [&syntax](char c) {
        return !isBlank(c) && !(syntax.skipDigits && c >= '0' && c <= '9') && !(c == syntax.match && c != 0) &&
               !(c == syntax.gap && c != '-') && !(c == syntax.missing && c != '?');
    };
    // Sites from text[k] on, as the alphabet takes them.
    auto append = [&](const char* first, std::size_t count, std::size_t k) {
        const std::size_t start = sequence.size();
        sequence.append(first, count);
        takeSites(sequence, start, line, column + static_cast<int>(k));
    };
    std::size_t k = 0;
    while (k < text.size()) {
        std::size_t end = k;
        while (end < text.size() && plain(text[end]))
            ++end;
        append(text.data() + k, end - k, k);
        if (end == text.size())
            return;
        const char c = text[end];
        if (c == syntax.match && c != 0) {
            if (taxon == 0 || sequence.size() >= set_.sequences[0].size())
                fail(line, "the character " + quoted(std::string(1, c)) + " at column " +
                               std::to_string(column + static_cast<int>(end)) +
                               " stands for the first taxon's site, which it does not have");
            // Tallied as the character it stands for.
            append(&set_.sequences[0][sequence.size()], 1, end);
        } else if (c == syntax.gap) {
            append("-", 1, end);
        } else if (c == syntax.missing) {
            append("?", 1, end);
        }
        k = end + 1;
    }
}

void DataSetBuilder::addSequence(std::size_t taxon, std::string&& word, int line, int column)
{
    // A taxon that already has sites gets the word appended; an empty one takes over the word's
    // buffer without a copy. That second way drops no blanks, so the word must hold none.
    if (!set_.sequences[taxon].empty()) {
        addSites(taxon, word, line, column, SiteSyntax{});
        return;
    }
    takeSites(word, 0, line, column);
    set_.sequences[taxon] = std::move(word);
}

void DataSetBuilder::takeSites(std::string& sequence, std::size_t from, int line, int column)
{
    if (file_.alphabet == Alphabet::Bytes) {
        // The bytes stay as they are and are only counted. The cast keeps bytes from 0x80 on from
        // becoming negative indexes.
        for (std::size_t at = from; at < sequence.size(); ++at)
            ++tally_[static_cast<unsigned char>(sequence[at])];
        return;
    }
    const std::array<char, 256>& sites = dnaSites();
    for (std::size_t at = from; at < sequence.size(); ++at) {
        const char c = sequence[at];
        // 0 marks a refusal. The column counts from the first new site: in "ACE" starting at
        // column 5, the E is reported at 5 + 2 = 7.
        const char site = sites[static_cast<unsigned char>(c)];
        if (site == 0)
            fail(line, "the character " + quoted(std::string(1, c)) + " at column " +
                           std::to_string(column + static_cast<int>(at - from)) + " is not IUPAC DNA");
        sequence[at] = site;
    }
}

void DataSetBuilder::requireSites(std::size_t taxon, std::size_t sites) const
{
    const std::size_t has = set_.sequences[taxon].size();
    // Reported at the line where the taxon was added, which may lie well before the line being
    // read.
    if (has != sites)
        fail(lines_[taxon], "the sequence of " + quoted(set_.names[taxon]) + " has " + std::to_string(has) +
                                " sites instead of " + std::to_string(sites));
}

DataSet DataSetBuilder::finish(int line)
{
    // Comes first, as the tests below read taxon 0 without asking whether it exists.
    if (set_.names.size() < 4)
        fail(line, std::to_string(set_.names.size()) + " taxa are fewer than 4: a quartet needs four taxa");
    // Together with the equal lengths required next, this ensures that every sequence has at least
    // one site.
    if (set_.sequences[0].empty())
        fail(lines_[0], "the sequence of " + quoted(set_.names[0]) + " has no site");
    for (std::size_t taxon = 1; taxon < set_.names.size(); ++taxon)
        requireSites(taxon, set_.sequences[0].size());
    for (std::string& sequence : set_.sequences)
        sequence.shrink_to_fit();
    // Under the DNA alphabet nothing was tallied, so the counts stay zero and no warning is due.
    if (file_.alphabet == Alphabet::Bytes) {
        set_.characters = countCharacters(tally_);
        if (set_.characters.any())
            file_.warnings.push_back(dataSetPlace(file_.fileName, set_.number, set_.line) + ": " +
                                     characterWarning(set_.characters));
    }
    // set_ is a member, so without the move the return would copy all sequences. The builder must
    // not be used afterwards.
    return std::move(set_);
}

} // namespace tessaly
