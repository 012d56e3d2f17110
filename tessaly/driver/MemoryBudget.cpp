#include "tessaly/driver/MemoryBudget.h"

#include "common/Errors.h"
#include "tessaly/puzzle/PuzzleStep.h"
#include "tessaly/puzzle/PuzzlingRuns.h"
#include "tessaly/quartet/ColumnMasks.h"
#include "tessaly/quartet/QuartetScorer.h"
#include "tessaly/quartet/QuartetTable.h"
#include "tessaly/quartet/QuartetWeights.h"

#include <algorithm>
#include <vector>

namespace tessaly {

namespace {

// What the run keeps of each data set for its end: its figures, character
// counts and consensus tree's distance in the summary, which is then built
// as JSON and as text at once. Measured with 3,000,000 data sets of 4 taxa:
// 2,980 bytes each at the summary's writing, 170 for what it is made from.
constexpr unsigned long long RECORD_BYTES = 3200;

// The bytes the C library's allocator takes for a block of `request` bytes
// on 64 bits: a size word, rounded up to 16, at least 32.
unsigned long long blockBytes(unsigned long long request)
{
    return std::max<unsigned long long>(32, (request + 8 + 15) / 16 * 16);
}

// A string's block; none when its text sits inside the object.
unsigned long long textBytes(const std::string& text)
{
    const char* const object = reinterpret_cast<const char*>(&text);
    const bool inside = text.data() >= object && text.data() < object + sizeof text;
    return inside ? 0 : blockBytes(text.capacity() + 1);
}

unsigned long long listBytes(const std::vector<std::string>& texts)
{
    unsigned long long bytes = texts.capacity() == 0 ? 0 : blockBytes(texts.capacity() * sizeof(std::string));
    for (const std::string& text : texts)
        bytes += textBytes(text);
    return bytes;
}

} // namespace

unsigned long long workingBytes(int n, unsigned long long sites, int threads, const ScoringSettings& scoring)
{
    return QuartetTable::bytesFor(n) + ColumnMasks::bytesFor(n, sites) + puzzlingBytes(n, threads, scoring.weights) +
           QuartetScorer::bytesFor(n, sites, scoring) + (scoring.weights ? QuartetWeights::bytesFor(n) : 0);
}

unsigned long long heldBytes(const DataSet& set)
{
    // The list of data sets doubles as it grows: while it moves, the old
    // and the new list are held side by side, three places per data set.
    return 3 * sizeof(DataSet) + listBytes(set.names) + listBytes(set.sequences);
}

MemoryBudget::MemoryBudget(const std::string& fileName, unsigned long long availableBytes, int threads,
                           const ScoringSettings& scoring)
    : fileName_(fileName), availableBytes_(availableBytes), threads_(threads), scoring_(scoring)
{
}

void MemoryBudget::admit(const DataSet& set)
{
    heldBytes_ += tessaly::heldBytes(set);
    ++dataSets_;
    const int n = static_cast<int>(set.names.size());
    const unsigned long long sites = set.sequences.empty() ? 0 : set.sequences[0].size();
    // The work of this data set, and the records at the end, each beside
    // the data.
    const unsigned long long needed =
        heldBytes_ + std::max(workingBytes(n, sites, threads_, scoring_), dataSets_ * RECORD_BYTES);
    if (needed > availableBytes_)
        throw DataFileError(dataSetPlace(fileName_, set.number, set.line) + ": " + std::to_string(n) + " taxa of " +
                            std::to_string(sites) + " sites need " + std::to_string(needed >> 20) +
                            " MiB with the data read before them, more than the " +
                            std::to_string(availableBytes_ >> 20) + " MiB of memory available");
}

} // namespace tessaly
