#pragma once

// The readers of each format, behind readData; each returns the data sets
// of a whole file, calling `check` after each.

#include "format/DataFile.h"
#include "format/DataSetBuilder.h"

#include <deque>
#include <istream>
#include <string>
#include <utility>
#include <vector>

namespace tessaly {

// How a PHYLIP file lays out its sequences: found from each data set's
// first lines, or as the user says.
enum class PhylipLayout { Detect, Sequential, Interleaved };

// What the first data set of a PHYLIP file turned out to be.
struct PhylipShape {
    bool interleaved = false;
    bool strictNames = false;
};

// Today's format: a run of white-space separated words, per data set the
// taxon count n, the sequence length (compared with the sequences only to
// warn), then n pairs of name and sequence; line structure carries no
// meaning.
std::vector<DataSet> readTessalyData(std::istream& in, FileReading& file, const DataSetCheck& check);
std::vector<DataSet> readPhylipData(std::istream& in, FileReading& file, const DataSetCheck& check,
                                    PhylipLayout layout, PhylipShape* shape = nullptr);
std::vector<DataSet> readFastaData(std::istream& in, FileReading& file, const DataSetCheck& check);
std::vector<DataSet> readNexusData(std::istream& in, FileReading& file, const DataSetCheck& check);

// The lines of a stream, numbered from 1, their line ends removed; lines
// read ahead can be given back, to be read again in the same order.
class LineReader {
public:
    explicit LineReader(std::istream& in) : in_(in) {}

    bool next(std::string& line)
    {
        if (!ahead_.empty()) {
            line = std::move(ahead_.front().first);
            number_ = ahead_.front().second;
            ahead_.pop_front();
            return true;
        }
        if (!std::getline(in_, line))
            return false;
        number_ = ++read_;
        return true;
    }

    // The next line that holds more than blanks.
    bool nextFilled(std::string& line)
    {
        while (next(line)) {
            for (char c : line) {
                if (!isBlank(c))
                    return true;
            }
        }
        return false;
    }

    // `line`, read as line `number`, comes again after those given back
    // before it.
    void giveBack(std::string line, int number) { ahead_.emplace_back(std::move(line), number); }

    // The number of the line last read; at the end, of the file's last line.
    int number() const { return number_; }

    // Where the reading stands, to read again from there: another reading
    // of the same lines after one that failed.
    struct Mark {
        std::streampos position;
        std::deque<std::pair<std::string, int>> ahead;
        int number = 0;
        int read = 0;
    };

    Mark mark()
    {
        const std::ios::iostate state = in_.rdstate();
        in_.clear();
        Mark here{in_.tellg(), ahead_, number_, read_};
        in_.setstate(state);
        return here;
    }

    // False when the stream cannot go back there.
    bool rewind(const Mark& here)
    {
        if (here.position == std::streampos(-1))
            return false;
        in_.clear();
        if (!in_.seekg(here.position))
            return false;
        ahead_ = here.ahead;
        number_ = here.number;
        read_ = here.read;
        return true;
    }

private:
    std::istream& in_;
    std::deque<std::pair<std::string, int>> ahead_;
    int number_ = 0;
    int read_ = 0;
};

} // namespace tessaly
