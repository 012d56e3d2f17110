#include "common/WholeNumber.h"
#include "format/Readers.h"

namespace tessaly {

namespace {

// Splits the stream into blank-separated words as formatted extraction
// does, and remembers the line and column each word starts on.
// Reads the stream in chunks of its own: a word at a time through the
// stream buffer costs more than the rest of the reading.
class WordReader {
public:
    explicit WordReader(std::istream& in) : buffer_(*in.rdbuf()), chunk_(CHUNK), at_(chunk_.data()), end_(at_) {}

    bool next(std::string& word)
    {
        word.clear();
        for (;;) {
            if (at_ == end_ && !refill())
                return false;
            const char c = *at_;
            if (!isBlank(c))
                break;
            ++at_;
            if (c == '\n') {
                ++line_;
                lineStart_ = offset();
            }
        }
        wordLine_ = line_;
        wordColumn_ = static_cast<int>(offset() - lineStart_) + 1;
        for (;;) {
            const char* start = at_;
            while (at_ != end_ && !isBlank(*at_))
                ++at_;
            word.append(start, at_);
            if (at_ != end_ || !refill())
                return true;
        }
    }

    // The line of the last word read. A file that ends too early is
    // reported there, not on the line after its final line end.
    int line() const { return wordLine_; }
    int column() const { return wordColumn_; }

private:
    static constexpr std::size_t CHUNK = 1 << 16;

    bool refill()
    {
        consumed_ += static_cast<unsigned long long>(end_ - chunk_.data());
        const std::streamsize got = buffer_.sgetn(chunk_.data(), static_cast<std::streamsize>(chunk_.size()));
        at_ = chunk_.data();
        end_ = at_ + (got > 0 ? got : 0);
        return got > 0;
    }

    unsigned long long offset() const { return consumed_ + static_cast<unsigned long long>(at_ - chunk_.data()); }

    std::streambuf& buffer_;
    std::vector<char> chunk_;
    const char* at_;
    const char* end_;
    unsigned long long consumed_ = 0;  // bytes of the chunks before this one
    int line_ = 1;
    int wordLine_ = 1;
    int wordColumn_ = 1;
    unsigned long long lineStart_ = 0;
};

// The reader of one file of today's format.
class TessalyReader {
public:
    TessalyReader(std::istream& in, FileReading& file, const DataSetCheck& check)
        : words_(in), file_(file), sets_(file, check)
    {
    }

    std::vector<DataSet> read()
    {
        std::string word;
        while (words_.next(word)) {
            DataSetBuilder set = sets_.next(words_.line());
            const int n = set.taxonCount(word, words_.line());
            getSequences(n, set);
            sets_.finish(set, words_.line());
        }
        return sets_.take();
    }

private:
    // The length field and the n names and sequences of a data set.
    void getSequences(int n, DataSetBuilder& set)
    {
        std::string length;
        if (!words_.next(length))
            set.fail(words_.line(), "the file ends before the sequence length");
        set.requireWholeNumber(length, "sequence length", words_.line());
        const int lengthLine = words_.line();

        std::string name;
        std::string sequence;
        for (int taxon = 0; taxon < n; ++taxon) {
            if (!words_.next(name) || !words_.next(sequence))
                set.fail(words_.line(), "the file ends after " + std::to_string(taxon) + " of " + std::to_string(n) +
                                            " taxa");
            const std::size_t added = set.addTaxon(name, words_.line());
            set.addSequence(added, std::move(sequence), words_.line(), words_.column());
            set.requireSites(added, set.sites(0));
        }

        // The field is not used; a file whose fields disagree with its
        // sequences is worth a word, once.
        const std::size_t sites = set.sites(0);
        if (!warnedLength_ && parseWholeNumber(length, ~0ULL) != sites) {
            warnedLength_ = true;
            file_.warnings.push_back(dataSetPlace(file_.fileName, set.number(), lengthLine) +
                                     ": the sequence length " + quoted(length) + " differs from the " +
                                     std::to_string(sites) +
                                     " sites of the sequences, which are used; later data sets are not checked for this");
        }
    }

    WordReader words_;
    FileReading& file_;
    DataSetList sets_;
    bool warnedLength_ = false;
};

} // namespace

std::vector<DataSet> readTessalyData(std::istream& in, FileReading& file, const DataSetCheck& check)
{
    return TessalyReader(in, file, check).read();
}

} // namespace tessaly
