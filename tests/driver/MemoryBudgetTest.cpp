#include "tessaly/driver/MemoryBudget.h"

#include "common/Errors.h"
#include "format/Formats.h"
#include "tessaly/puzzle/PuzzleStep.h"
#include "tessaly/puzzle/WeightedPuzzleStep.h"
#include "tessaly/quartet/ColumnMasks.h"
#include "tessaly/quartet/QuartetTable.h"
#include "tessaly/quartet/QuartetWeights.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include <malloc.h>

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
    MemoryBudget budget("data.txt", 4 * 400000 + workingBytes(4, 400000, 1) + 100000, 1);
    EXPECT_EQ(refusal(budget, big), "");
    EXPECT_NE(refusal(budget, dataSet(2, 6, 4, 400000)), "");
}

TEST(MemoryBudget, CountsTheTableAndTheScratchOfEveryPuzzlingThread)
{
    // From MEMORY_ORDER_FROM taxa a thread's scratch holds a matrix of the
    // tree's pairs: at 477 taxa on 15 threads 6.8 MB beside a table of 3.2 GB.
    for (int n : {60, MEMORY_ORDER_FROM, 477}) {
        for (int threads : {1, 15}) {
            const unsigned long long parts = QuartetTable::bytesFor(n) + ColumnMasks::bytesFor(n, 500) +
                                             static_cast<unsigned long long>(threads) * PuzzleScratch::bytesFor(n);
            EXPECT_GE(workingBytes(n, 500, threads), parts) << n << " taxa, " << threads << " threads";
        }
    }
}

TEST(MemoryBudget, CountsThePosteriorWeightsOfTheWeightedPuzzling)
{
    // 200 taxa: a table of 100 MB, weights of 414 MB.
    const DataSet set = dataSet(1, 1, 200, 500);
    const ScoringSettings weights{Scorer::Likelihood, Model::JukesCantor, true};
    const unsigned long long unweighted = workingBytes(200, 500, 2);
    EXPECT_GE(workingBytes(200, 500, 2, weights), QuartetTable::bytesFor(200) + QuartetWeights::bytesFor(200) +
                                                      ColumnMasks::bytesFor(200, 500) +
                                                      2 * WeightedPuzzleScratch::bytesFor(200));
    MemoryBudget plain("data.txt", 2 * unweighted, 2);
    EXPECT_EQ(refusal(plain, set), "");
    MemoryBudget weighted("data.txt", 2 * unweighted, 2, weights);
    EXPECT_NE(refusal(weighted, set), "");
}

TEST(MemoryBudget, CountsWhatTheScorerKeepsOfTheDataSet)
{
    // The pairwise distances (n x n doubles) of four-point and of Kimura's
    // likelihood, whose fit also keeps the sequences as nucleotide codes.
    const unsigned long long invariants = workingBytes(100, 10000, 1);
    const unsigned long long distances = 100 * 100 * sizeof(double);
    EXPECT_EQ(workingBytes(100, 10000, 1, {Scorer::FourPoint, Model::JukesCantor, false}), invariants + distances);
    EXPECT_EQ(workingBytes(100, 10000, 1, {Scorer::Likelihood, Model::JukesCantor, false}), invariants);
    EXPECT_EQ(workingBytes(100, 10000, 1, {Scorer::Likelihood, Model::Kimura2P, false}),
              invariants + distances + 100 * 10000);
}

// What the C library's allocator holds.
unsigned long long allocatedBytes()
{
    const struct mallinfo2 figures = mallinfo2();
    return figures.uordblks + figures.hblkhd;
}

TEST(MemoryBudget, CountsWhatTheDataSetsReadHold)
{
    struct Case {
        const char* what;
        std::string dataSet;
        int count;
    };
    const std::string longNames = "4 300 " + std::string(30, 'a') + " " + std::string(300, 'A') + " " +
                                  std::string(30, 'b') + " " + std::string(300, 'C') + " " + std::string(30, 'c') +
                                  " " + std::string(300, 'G') + " " + std::string(30, 'd') + " " +
                                  std::string(300, 'T') + "\n";
    const Case cases[] = {
        {"tiny data sets", "4 2\na AC\nb AC\nc AC\nd AC\n", 100000},
        {"long names and sequences", longNames, 20000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text;
        for (int k = 0; k < c.count; ++k)
            text += c.dataSet;
        std::istringstream in(text);
        MemoryBudget budget("data.txt", ~0ULL, 1);
        const unsigned long long before = allocatedBytes();
        Reading reading;
        reading.format = Format::Tessaly;
        const DataFile file = readData(in, "data.txt", reading, [&budget](const DataSet& set) { budget.admit(set); });
        const unsigned long long held = allocatedBytes() - before;
        if (held == 0)
            GTEST_SKIP() << "the allocator gives no figures (a sanitizer's own)";
        ASSERT_EQ(file.dataSets.size(), static_cast<std::size_t>(c.count));
        // Never less than what is held, and not much more.
        EXPECT_GE(budget.heldBytes(), held);
        EXPECT_LE(budget.heldBytes(), held + held / 2);
    }
}

} // namespace
} // namespace tessaly
