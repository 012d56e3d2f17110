#include "format/DataFile.h"

#include "common/Errors.h"
#include "common/WholeNumber.h"

#include <cctype>
#include <unordered_map>

namespace tessaly {

namespace {

// Splits the stream into white-space separated words as formatted
// extraction does, and remembers the line each word starts on.
class WordReader {
public:
    explicit WordReader(std::istream& in) : buffer_(*in.rdbuf()) {}

    bool next(std::string& word)
    {
        word.clear();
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


// A word of the file as a message shows it: at most 40 characters, and
// control characters written as \xNN so that they cannot act on the terminal.
std::string shown(const std::string& text)
{
    constexpr std::size_t LIMIT = 40;
    std::string visible;
    for (char c : text.substr(0, LIMIT)) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) {
            const char* const hex = "0123456789abcdef";
            visible += {'\\', 'x', hex[byte >> 4], hex[byte & 0xf]};
        } else {
            visible += c;
        }
    }
    return visible + (text.size() > LIMIT ? "..." : "");
}

std::string quoted(const std::string& text)
{
    return "'" + shown(text) + "'";
}

// The reader of one file: its words, and the file's name and the data set
// at hand for messages.
class DataFileReader {
public:
    DataFileReader(std::istream& in, const std::string& fileName, const DataSetCheck& check)
        : words_(in), fileName_(fileName), check_(check)
    {
    }

    DataFile read()
    {
        DataFile file;
        std::string word;
        while (words_.next(word)) {
            DataSet set;
            set.number = static_cast<int>(file.dataSets.size()) + 1;
            number_ = set.number;
            set.line = words_.line();
            const int n = sequenceCounter(word);
            getSequences(n, set, file.warnings);
            if (check_)
                check_(set);
            file.dataSets.push_back(std::move(set));
        }
        return file;
    }

private:
    [[noreturn]] void fail(int line, const std::string& problem) const
    {
        throw DataFileError(dataSetPlace(fileName_, number_, line) + ": " + problem);
    }

    // The taxon count that opens a data set, already read as `word`.
    int sequenceCounter(const std::string& word)
    {
        if (!isWholeNumber(word))
            fail(words_.line(), "the taxon count " + quoted(word) + " is not a whole number");
        const auto count = parseWholeNumber(word, MAX_TAXA);
        if (!count)
            fail(words_.line(), "the taxon count " + shown(word) + " is more than the " + std::to_string(MAX_TAXA) +
                                    " taxa the quartet table can index");
        const int n = static_cast<int>(*count);
        if (n < 4)
            fail(words_.line(), "the taxon count " + shown(word) + " is less than 4: a quartet needs four taxa");
        return n;
    }

    // The length field and the n names and sequences of a data set.
    void getSequences(int n, DataSet& set, std::vector<std::string>& warnings)
    {
        std::string length;
        if (!words_.next(length))
            fail(words_.line(), "the file ends before the sequence length");
        if (!isWholeNumber(length))
            fail(words_.line(), "the sequence length " + quoted(length) + " is not a whole number");
        const int lengthLine = words_.line();

        std::unordered_map<std::string, int> nameLines;
        set.names.resize(static_cast<std::size_t>(n));
        set.sequences.resize(static_cast<std::size_t>(n));
        for (int taxon = 0; taxon < n; ++taxon) {
            std::string& name = set.names[static_cast<std::size_t>(taxon)];
            std::string& sequence = set.sequences[static_cast<std::size_t>(taxon)];
            if (!words_.next(name) || !words_.next(sequence))
                fail(words_.line(), "the file ends after " + std::to_string(taxon) + " of " + std::to_string(n) +
                                        " taxa");
            // Kept until the run ends: no room to spare beyond the text.
            name.shrink_to_fit();
            sequence.shrink_to_fit();
            const int line = words_.line();
            if (name.find_first_of(NEWICK_BREAKERS) != std::string::npos)
                fail(line, "the taxon name " + quoted(name) +
                               " holds one of ( ) , : ; [ ] ' \" that a Newick tree cannot carry");
            auto [earlier, added] = nameLines.emplace(name, line);
            if (!added)
                fail(line, "the taxon name " + quoted(name) + " appears twice (lines " +
                               std::to_string(earlier->second) + " and " + std::to_string(line) + ")");
            const std::string::size_type sites = set.sequences[0].size();
            if (sequence.size() != sites)
                fail(line, "the sequence of " + quoted(name) + " has " + std::to_string(sequence.size()) +
                               " sites instead of " + std::to_string(sites));
            if (name.size() >= TREEDIST_NAME_LIMIT && warnedNames_.emplace(name, number_).second)
                warnings.push_back(dataSetPlace(fileName_, number_, line) + ": the taxon name " + quoted(name) + " has " +
                                   std::to_string(name.size()) +
                                   " characters; PHYLIP treedist cannot compare names of " +
                                   std::to_string(TREEDIST_NAME_LIMIT) + " or more");
        }

        const std::string::size_type sites = set.sequences[0].size();
        // The field is not used; a file whose fields disagree with its
        // sequences is worth a word, once.
        if (!warnedLength_ && parseWholeNumber(length, ~0ULL) != sites) {
            warnedLength_ = true;
            warnings.push_back(dataSetPlace(fileName_, number_, lengthLine) + ": the sequence length " + quoted(length) +
                               " differs from the " + std::to_string(sites) +
                               " sites of the sequences, which are used; later data sets are not checked for this");
        }
    }

    WordReader words_;
    const std::string& fileName_;
    const DataSetCheck& check_;
    int number_ = 0;
    bool warnedLength_ = false;
    std::unordered_map<std::string, int> warnedNames_;
};

} // namespace

DataFile readDataFile(std::istream& in, const std::string& fileName, const DataSetCheck& check)
{
    return DataFileReader(in, fileName, check).read();
}

} // namespace tessaly
