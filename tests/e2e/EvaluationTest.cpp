// Consensus trees and their evaluation against a reference tree, on data
// long enough that every consensus tree is the tree the data evolved on.
#include "tests/e2e/E2eSupport.h"

#include <gtest/gtest.h>

namespace tessaly::test {
namespace {

const std::vector<std::string> LEAVES = {"Homo", "Pan", "Gorilla", "Pongo", "Hylobates", "Macaca"};
// The caterpillar of LEAVES, and two at symmetric difference 2 and 4 from it.
const std::string TRUE_TREE = caterpillarTree(LEAVES);
const std::string TREE_AT_2 = caterpillarTree(swapped(LEAVES, 0, 2));
const std::string TREE_AT_4 = caterpillarTree(swapped(LEAVES, 0, 3));

const std::string ANSWERS = "n\n20\n";

// One data set of 5000 sites per leaf order, each with its own seed.
std::string dataOn(const std::vector<std::vector<std::string>>& trees)
{
    std::vector<DataSet> sets;
    unsigned seed = 1;
    for (const auto& leaves : trees)
        sets.push_back(caterpillarData(leaves, 5000, seed++));
    return dataFileText(sets);
}

// One line per data set: a Newick tree of the names, without lengths or blanks.
void expectConsensusLines(const std::string& consensus, std::size_t dataSets)
{
    const auto lines = linesOf(consensus);
    ASSERT_EQ(lines.size(), dataSets) << consensus;
    for (const std::string& line : lines) {
        EXPECT_EQ(line.back(), ';') << line;
        EXPECT_EQ(line.find_first_of(": \t\r"), std::string::npos) << line;
        EXPECT_EQ(sorted(leafLabels(line)), sorted(LEAVES)) << line;
    }
}

TEST(E2eEvaluation, ReportCountsEachConsensusTreeOnceWithItsDistanceToTheReference)
{
    const auto T = LEAVES;
    const auto T2 = swapped(LEAVES, 0, 2);
    const auto T4 = swapped(LEAVES, 0, 3);
    struct Case {
        std::vector<std::vector<std::string>> dataTrees;
        std::string reference;
        std::string report;
        std::string answers = ANSWERS;
    };
    const Case cases[] = {
        {{T, T, T}, TRUE_TREE, "3 zeros = 100%\n\t\taverage distance of 0\n"},
        {{T, T2, T4, T}, TRUE_TREE, "2 zeros = 50%\n\t\taverage distance of 1.5\n"},
        {{T, T2, T2}, TRUE_TREE, "1 zeros = 33.3333%\n\t\taverage distance of 1.33333\n"},
        {{T, T}, TREE_AT_2, "0 zeros = 0%\n\t\taverage distance of 2\n"},
        {{T, T4, T2}, TRUE_TREE, "1 zeros = 33.3333%\n\t\taverage distance of 2\n", "y\n"},  // exhaustive
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.report);
        TempFolder work;
        prepareWorkFolder(work, "xA_1", dataOn(c.dataTrees), c.reference);

        const ProgramResult run = runTessaly(work, "xA_1\n" + c.answers);

        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(readFile(work / "Average_xA_1"), c.report);
        expectConsensusLines(readFile(work / "outtree_xA_1"), c.dataTrees.size());
        EXPECT_EQ(readFile(work / "intree"), readFile(work / "outtree_xA_1"));
        EXPECT_EQ(readFile(work / "intree2"), c.reference);
        EXPECT_FALSE(fs::exists(work / "treedistanswers.txt"));
    }
}

TEST(E2eEvaluation, SecondRunAppendsToTheConsensusFileAndReportsFromItsOwnDistances)
{
    TempFolder work;
    prepareWorkFolder(work, "xA_1", dataOn({LEAVES, LEAVES, LEAVES}), TRUE_TREE);
    // Distances of some earlier run, which this one must not take.
    writeFile(work / "RESULTS_xA_1", "1 4 9\n2 4 9\n4 1 9\n4 2 9\n");

    ProgramResult run = runTessaly(work, "xA_1\n" + ANSWERS);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(readFile(work / "Average_xA_1"), "3 zeros = 100%\n\t\taverage distance of 0\n");
    const std::string firstRun = readFile(work / "outtree_xA_1");
    expectConsensusLines(firstRun, 3);

    // The same file name with data on a tree at distance 2; the first run's
    // results file is still there.
    writeFile(work / "xA_1", dataOn({swapped(LEAVES, 0, 2), swapped(LEAVES, 0, 2), swapped(LEAVES, 0, 2)}));
    run = runTessaly(work, "xA_1\n" + ANSWERS);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string bothRuns = readFile(work / "outtree_xA_1");
    expectConsensusLines(bothRuns, 6);
    EXPECT_EQ(bothRuns.rfind(firstRun, 0), 0u) << bothRuns;
    EXPECT_EQ(readFile(work / "Average_xA_1"), "3 zeros = 50%\n\t\taverage distance of 1\n");
}

TEST(E2eEvaluation, DataFileNameChoosesTheReferenceTree)
{
    struct Case {
        std::string dataFile;
        std::string reference;
    };
    const Case cases[] = {
        {"xA_1", "AA.tree"}, {"xa_1", "AA.tree"}, {"xAb", "AB.tree"}, {"xA", "AB.tree"}, {"xC_", "CC.tree"},
        {"xCD", "CD.tree"},  {"xB", "BB.tree"},   {"xb_", "BB.tree"}, {"xZ", "DD.tree"}, {"A", "DD.tree"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dataFile);
        TempFolder work;
        // Only the chosen reference is the tree of the data.
        prepareWorkFolder(work, c.dataFile, dataOn({LEAVES}), TREE_AT_4);
        writeFile(work / c.reference, TRUE_TREE);

        const ProgramResult run = runTessaly(work, c.dataFile + "\n" + ANSWERS);

        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(readFile(work / ("Average_" + c.dataFile)), "1 zeros = 100%\n\t\taverage distance of 0\n");
    }
}

TEST(E2eEvaluation, DataFileInAnotherFolderGivesFilesNamedByItsLastComponentInTheWorkingFolder)
{
    TempFolder work;
    prepareWorkFolder(work, "sub/xA_1.txt", dataOn({LEAVES, LEAVES}), TREE_AT_4);
    writeFile(work / "AA.tree", TRUE_TREE);

    const ProgramResult run = runTessaly(work, "sub/xA_1.txt\n" + ANSWERS);

    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find(workingLine(2, "sub/xA_1.txt")), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(closingMessage("xA_1.txt")), std::string::npos) << run.out;
    expectConsensusLines(readFile(work / "outtree_xA_1.txt"), 2);
    EXPECT_TRUE(fs::exists(work / "RESULTS_xA_1.txt"));
    EXPECT_EQ(readFile(work / "Average_xA_1.txt"), "2 zeros = 100%\n\t\taverage distance of 0\n");
    EXPECT_EQ(folderContents(work / "sub").size(), 1u);
}

} // namespace
} // namespace tessaly::test
