/*
 * Reads a data file word by word and stops with a DataFileError at the first thing the analysis
 * cannot work on. checkDataFile drives a WordReader through one data set after another, taking the
 * count, the length and then the pairs of name and sequence, and the reader supplies the line
 * numbers for the messages. Overlong names do not stop the check; they are gathered as warnings in
 * the returned summary.
 */
#include "DataFileCheck.h"

#include "Errors.h"
#include "tessaly/quartet/QuartetTable.h"

#include <algorithm>
#include <cctype>
#include <unordered_map>

#include <unistd.h>

namespace tessaly {

namespace {

// Splits the stream into white-space separated words as formatted
// extraction does, and remembers the line each word starts on.
class WordReader {
public:
    // Works on the stream's buffer directly, so the stream must outlive the reader and its state
    // flags do not change at the end of the file.
    explicit WordReader(std::istream& in) : buffer_(*in.rdbuf()) {}

    // Returns false with an empty word once only white space is left.
    bool next(std::string& word)
    {
        word.clear();
        // sgetc looks at a character without consuming it, and snextc moves on before looking. The
        // white space that ends a word therefore stays in the buffer, and its line end is counted
        // by the next call, not by this one.
        int c = buffer_.sgetc();
        while (c != END && std::isspace(static_cast<unsigned char>(c))) {
            if (c == '\n')
                ++line_;
            c = buffer_.snextc();
        }
        if (c == END)
            return false;
        wordLine_ = line_;
        while (c != END && !std::isspace(static_cast<unsigned char>(c))) {
            word += static_cast<char>(c);
            c = buffer_.snextc();
        }
        return true;
    }

    // The line of the last word read. A file that ends too early is
    // reported there, not on the line after its final line end.
    int line() const { return wordLine_; }

private:
    static constexpr int END = std::char_traits<char>::eof();
    std::streambuf& buffer_;
    int line_ = 1;
    int wordLine_ = 1;
};

// Accepts digits only, so -5, +5 and 4.0 are refused, as is an empty word.
bool isWholeNumber(const std::string& word)
{
    if (word.empty())
        return false;
    for (char c : word) {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
    }
    return true;
}

const char* const NEWICK_BREAKERS = "(),:;[]'\"";

// A word of the file as a message shows it: at most 40 characters, and
// control characters written as \xNN so that they cannot act on the terminal.
std::string quoted(const std::string& text)
{
    // The cut is made before escaping, so the visible text can grow beyond this: a control byte
    // takes four characters.
    constexpr std::size_t shown = 40;
    std::string visible;
    for (char c : text.substr(0, shown)) {
        const auto byte = static_cast<unsigned char>(c);
        // The two halves of the byte index the digits: 0x1b gives 1 and 11, written \x1b. Bytes
        // from 0x80 up pass unchanged.
        if (byte < 0x20 || byte == 0x7f) {
            const char* const hex = "0123456789abcdef";
            visible += {'\\', 'x', hex[byte >> 4], hex[byte & 0xf]};
        } else {
            visible += c;
        }
    }
    return "'" + visible + (text.size() > shown ? "...'" : "'");
}

} // namespace

unsigned long long physicalMemoryBytes()
{
    long pages = sysconf(_SC_PHYS_PAGES);
    long pageSize = sysconf(_SC_PAGESIZE);
    // When the system does not tell, the largest value stands for no limit, and the comparison in
    // checkDataFile then refuses nothing.
    if (pages <= 0 || pageSize <= 0)
        return ~0ULL;
    return static_cast<unsigned long long>(pages) * static_cast<unsigned long long>(pageSize);
}

DataFileSummary checkDataFile(std::istream& in, const std::string& fileName, unsigned long long memoryBytes)
{
    DataFileSummary summary;
    WordReader reader(in);
    std::string word;
    std::unordered_map<std::string, int> warnedNames;

    // The file may end only here, before a taxon count; an end further inside a data set is a
    // failure.
    while (reader.next(word)) {
        const int set = ++summary.dataSets;
        // Always throws, so the code after a failed check can rely on what was checked, such as
        // std::stoi being given digits only.
        auto fail = [&](int line, const std::string& problem) {
            throw DataFileError(fileName + ": data set " + std::to_string(set) + ", line " +
                                std::to_string(line) + ": " + problem);
        };

        if (!isWholeNumber(word))
            fail(reader.line(), "the taxon count " + quoted(word) + " is not a whole number");
        // Leading zeros do not make a count large.
        const std::string count = word.substr(std::min(word.find_first_not_of('0'), word.size() - 1));
        // The digit count is tested first because std::stoi throws on a number too large for int;
        // nine digits always fit. A word of zeros such as 000 was cut to 0 above and fails the
        // test for four taxa.
        if (count.size() > 9 || std::stoi(count) > MAX_TAXA)
            fail(reader.line(), "the taxon count " + word + " is more than the " + std::to_string(MAX_TAXA) +
                                    " taxa the quartet table can index");
        const int n = std::stoi(count);
        const int countLine = reader.line();
        if (n < 4)
            fail(countLine, "the taxon count " + word + " is less than 4: a quartet needs four taxa");
        // Tested before any taxon is read, so a count too large for memory is reported at its own
        // line.
        const unsigned long long tableBytes = QuartetTable::bytesFor(n);
        if (tableBytes > memoryBytes)
            fail(countLine, std::to_string(n) + " taxa need " + std::to_string(tableBytes >> 20) +
                                " MiB for the quartet table, more than the " + std::to_string(memoryBytes >> 20) +
                                " MiB of memory");

        if (!reader.next(word))
            fail(reader.line(), "the file ends before the sequence length");
        if (!isWholeNumber(word))
            fail(reader.line(), "the sequence length " + quoted(word) + " is not a whole number");

        // Made anew for each data set: a name may return in another set, but not within one.
        std::unordered_map<std::string, int> nameLines;
        std::string name;
        // Set by the first sequence, which the others must match; the length stated in the file is
        // checked only for its form.
        std::string::size_type sites = 0;
        for (int taxon = 0; taxon < n; ++taxon) {
            // A sequence must be one unbroken word, since a second piece would be taken for the
            // next name. Only complete pairs count in the message: a file that ends after the
            // third name of five reports 2 of 5.
            if (!reader.next(name) || !reader.next(word))
                fail(reader.line(), "the file ends after " + std::to_string(taxon) + " of " + std::to_string(n) +
                                        " taxa");
            // This is the line of the sequence, the later word of the pair, even when the name
            // stands on an earlier line.
            const int line = reader.line();
            if (name.find_first_of(NEWICK_BREAKERS) != std::string::npos)
                fail(line, "the taxon name " + quoted(name) +
                               " holds one of ( ) , : ; [ ] ' \" that a Newick tree cannot carry");
            // emplace leaves an existing entry alone, so on a duplicate earlier still holds the
            // line of the first occurrence.
            auto [earlier, added] = nameLines.emplace(name, line);
            if (!added)
                fail(line, "the taxon name " + quoted(name) + " appears twice (lines " +
                               std::to_string(earlier->second) + " and " + std::to_string(line) + ")");
            if (taxon == 0)
                sites = word.size();
            else if (word.size() != sites)
                fail(line, "the sequence of " + quoted(name) + " has " + std::to_string(word.size()) +
                               " sites instead of " + std::to_string(sites));
            // A name is entered only if it is long enough, and emplace succeeds once per name, so
            // a name repeated across data sets gives a single warning, for the first set that
            // holds it.
            if (name.size() >= TREEDIST_NAME_LIMIT && warnedNames.emplace(name, set).second)
                summary.warnings.push_back(fileName + ": data set " + std::to_string(set) + ", line " +
                                           std::to_string(line) + ": the taxon name " + quoted(name) + " has " +
                                           std::to_string(name.size()) +
                                           " characters; PHYLIP treedist cannot compare names of " +
                                           std::to_string(TREEDIST_NAME_LIMIT) + " or more");
        }
    }
    return summary;
}

} // namespace tessaly
