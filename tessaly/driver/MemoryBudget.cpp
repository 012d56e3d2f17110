#include "tessaly/driver/MemoryBudget.h"

#include "common/Errors.h"
#include "tessaly/puzzle/PuzzlingRuns.h"
#include "tessaly/quartet/ColumnMasks.h"
#include "tessaly/quartet/QuartetTable.h"

namespace tessaly {

unsigned long long workingBytes(int n, unsigned long long sites, int threads)
{
    // A tree of a batch holds its order, its draws and its text, and each
    // thread has a tree under construction with the scratch of a step:
    // a few dozen bytes per taxon each.
    const unsigned long long taxa = static_cast<unsigned long long>(n);
    const unsigned long long batch = treesPerBatch(n, threads) + static_cast<unsigned long long>(threads);
    return QuartetTable::bytesFor(n) + ColumnMasks::bytesFor(n, sites) + batch * 48 * taxa;
}

MemoryBudget::MemoryBudget(const std::string& fileName, unsigned long long availableBytes, int threads)
    : fileName_(fileName), availableBytes_(availableBytes), threads_(threads)
{
}

void MemoryBudget::admit(const DataSet& set)
{
    for (std::size_t taxon = 0; taxon < set.names.size(); ++taxon)
        heldBytes_ += set.names[taxon].size() + set.sequences[taxon].size();
    const int n = static_cast<int>(set.names.size());
    const unsigned long long sites = set.sequences.empty() ? 0 : set.sequences[0].size();
    const unsigned long long needed = heldBytes_ + workingBytes(n, sites, threads_);
    if (needed > availableBytes_)
        throw DataFileError(dataSetPlace(fileName_, set.number, set.line) + ": " + std::to_string(n) + " taxa of " +
                            std::to_string(sites) + " sites need " + std::to_string(needed >> 20) +
                            " MiB with the data read before them, more than the " +
                            std::to_string(availableBytes_ >> 20) + " MiB of memory available");
}

} // namespace tessaly
