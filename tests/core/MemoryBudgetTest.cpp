#include "tessaly/driver/MemoryBudget.h"

#include "common/Errors.h"

#include <gtest/gtest.h>

#include <string>

namespace tessaly {
namespace {

DataSet dataSet(int number, int line, int n, std::size_t sites)
{
    DataSet set;
    set.number = number;
    set.line = line;
    for (int taxon = 0; taxon < n; ++taxon) {
        set.names.push_back("t" + std::to_string(taxon));
        set.sequences.push_back(std::string(sites, 'A'));
    }
    return set;
}

// Returns an empty string when the set is admitted. An exception of another type is not caught
// here and fails the test.
std::string refusal(MemoryBudget& budget, const DataSet& set)
{
    try {
        budget.admit(set);
    } catch (const DataFileError& error) {
        return error.what();
    }
    return "";
}

TEST(MemoryBudget, RefusesADataSetAtItsFirstLineNamingTheMemoryNeeded)
{
    MemoryBudget roomy("data.txt", 1ULL << 30, 2);
    EXPECT_EQ(refusal(roomy, dataSet(1, 1, 60, 4)), "");

    MemoryBudget tight("data.txt", 1ULL << 20, 2);
    const std::string memory = refusal(tight, dataSet(3, 7, 60, 4));
    EXPECT_NE(memory.find("data.txt: data set 3, line 7: 60 taxa of 4 sites need "), std::string::npos) << memory;
    EXPECT_NE(memory.find("MiB with the data read before them, more than the 1 MiB of memory available"),
              std::string::npos) << memory;
}

TEST(MemoryBudget, CountsTheDataSetsReadBefore)
{
    // Room for one data set of 1.6 MB of sequences and its work, not for two.
    const DataSet big = dataSet(1, 1, 4, 400000);
    // The slack of 100000 bytes leaves room for names and bookkeeping, but is far below the 1.6
    // million bytes the second set adds.
    MemoryBudget budget("data.txt", 4 * 400000 + workingBytes(4, 400000, 1) + 100000, 1);
    EXPECT_EQ(refusal(budget, big), "");
    EXPECT_NE(refusal(budget, dataSet(2, 6, 4, 400000)), "");
}

} // namespace
} // namespace tessaly
