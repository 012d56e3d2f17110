// The trees that tessaly hands to consense for each data set, and the
// reproducibility of every file a run writes.
#include "tests/e2e/E2eSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tessaly::test {
namespace {

// A trees file of `trees` lines, each a tree of the taxon numbers 0 .. n-1
// ended by ";", and one empty line after them.
void expectTreesFile(const std::string& intree, std::size_t trees, int taxa)
{
    const auto lines = linesOf(intree);
    // An ASSERT, because the calls of back() and the loop below index these lines. It leaves only
    // this helper: the calling test goes on with its next case. The message shows just the first
    // 500 characters, as a file can hold 1680 trees.
    ASSERT_EQ(lines.size(), trees + 1) << intree.substr(0, 500);
    EXPECT_EQ(lines.back(), "");
    EXPECT_EQ(intree.back(), '\n');
    std::vector<std::string> numbers;
    for (int taxon = 0; taxon < taxa; ++taxon)
        numbers.push_back(std::to_string(taxon));
    for (std::size_t i = 0; i < trees; ++i) {
        ASSERT_EQ(lines[i].back(), ';') << lines[i];
        // Both sides are sorted as text, so the order of the leaves in a tree does not matter,
        // while a taxon that is missing, doubled or named instead of numbered fails.
        ASSERT_EQ(sorted(leafLabels(lines[i])), sorted(numbers)) << lines[i];
    }
}

// Runs tessaly on one data set of 300 sites and returns what consense was given. `answers` follows
// the file name, so it starts with the reply to the mode question. One data set must mean one call
// of consense: with none or several the result is empty, which cannot pass for a file of one or
// more trees.
std::string treesFileOfARun(int taxa, const std::string& answers, std::string* out = nullptr)
{
    TempFolder work;
    const auto leaves = taxonNames(taxa);
    prepareWorkFolder(work, "xA_1", dataFileText({caterpillarData(leaves, 300, 3)}), caterpillarTree(leaves));
    // Has to come before the run, since consenseInputs reads back afterwards what was kept during
    // it.
    keepConsenseInputs(work);
    const ProgramResult run = runTessaly(work, "xA_1\n" + answers);
    EXPECT_EQ(run.status, 0) << run.err;
    if (out != nullptr)
        *out = run.out;
    const auto inputs = consenseInputs(work);
    return inputs.size() == 1 ? inputs[0] : "";
}

TEST(E2ePuzzling, ExhaustiveModeBuildsATreeForEveryStartQuartetAndOrderOfTheOthers)
{
    struct Case {
        int taxa;
        std::size_t trees;     // C(n, 4) * (n - 4)!
        int progressLines;     // one per 1000 trees
    };
    // For six taxa 15 start quartets times 2 orders of the other two give 30 trees, for seven 35 *
    // 6 = 210, for eight 70 * 24 = 1680. Only the last passes 1000, and it ends before 2000, so
    // one progress line is due.
    const Case cases[] = {{4, 1, 0}, {5, 5, 0}, {6, 30, 0}, {7, 210, 0}, {8, 1680, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.taxa);
        std::string out;
        expectTreesFile(treesFileOfARun(c.taxa, "y\n", &out), c.trees, c.taxa);
        const auto lines = linesOf(out);
        // Counts whole lines that read "1000", so the number inside a longer line does not count.
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "1000"), c.progressLines);
    }
}

TEST(E2ePuzzling, RandomModeBuildsTheAskedNumberOfTrees)
{
    // Six taxa have 30 combinations of start quartet and order, so 100 shows that the asked number
    // is not capped there and that repeats are kept.
    for (int count : {1, 7, 100}) {
        SCOPED_TRACE(count);
        expectTreesFile(treesFileOfARun(6, "n\n" + std::to_string(count) + "\n"), static_cast<std::size_t>(count), 6);
    }
    // Four taxa have one tree, whatever the order.
    const auto lines = linesOf(treesFileOfARun(4, "n\n3\n"));
    // Three trees and the empty line. The two comparisons below index the list, so a wrong size
    // must stop here.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], lines[1]);
    EXPECT_EQ(lines[0], lines[2]);
}

TEST(E2ePuzzling, CountOfZeroBuildsNoTreeAndTheRunSaysConsenseHasNoneToSummarise)
{
    TempFolder work;
    const auto leaves = taxonNames(5);
    // Two data sets, so that the test can tell whether the run goes on to the second after the
    // first has failed.
    prepareWorkFolder(work, "xA_1", dataFileText({caterpillarData(leaves, 300, 1), caterpillarData(leaves, 300, 2)}),
                      caterpillarTree(leaves));

    const ProgramResult run = runTessaly(work, "xA_1\nn\n0\n");

    EXPECT_NE(run.status, 0);
    // No tree lines, then the one empty line that ends every trees file.
    EXPECT_EQ(readFile(work / "intree"), "\n");
    const auto messages = messageLines(run.err);
    ASSERT_EQ(messages.size(), 1u) << run.err;
    EXPECT_EQ(messages[0].rfind("tessaly: data set 1: ", 0), 0u) << messages[0];
    EXPECT_EQ(messages[0], "tessaly: data set 1: 0 tree orderings give consense no trees to summarise");
    EXPECT_EQ(countOf(run.out, "Working on tree 2"), 0);
    EXPECT_FALSE(fs::exists(work / "outtree_xA_1"));
    EXPECT_FALSE(fs::exists(work / "Average_xA_1"));
}

// Everything a run leaves that depends on its trees.
struct RunFiles {
    std::string out;
    std::vector<std::string> treesFiles;
    std::string consensus;
    std::string results;
    std::string report;

    // Standard error is not compared. A field added to the struct must be added here too, or a
    // difference in it goes unnoticed.
    bool operator==(const RunFiles& other) const
    {
        return out == other.out && treesFiles == other.treesFiles && consensus == other.consensus &&
               results == other.results && report == other.report;
    }
};

// Runs two data sets of seven taxa and collects the files before the temporary folder goes out of
// scope.
RunFiles filesOfARun(const std::string& answers, const Environment& environment)
{
    TempFolder work;
    const auto leaves = taxonNames(7);
    // Short sequences: the orders then matter and the trees differ.
    prepareWorkFolder(work, "xA_1", dataFileText({caterpillarData(leaves, 150, 1), caterpillarData(leaves, 150, 2)}),
                      caterpillarTree(leaves));
    keepConsenseInputs(work);
    const ProgramResult run = runTessaly(work, "xA_1\n" + answers, environment);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(consenseInputs(work).size(), 2u);
    // The values fill RunFiles in the order of its fields. The last three are all strings, so a
    // swap would compile.
    return {run.out, consenseInputs(work), readFile(work / "outtree_xA_1"), readFile(work / "RESULTS_xA_1"),
            readFile(work / "Average_xA_1")};
}

TEST(E2ePuzzling, SameSeedGivesByteIdenticalFilesAndAnotherSeedOtherTrees)
{
    const RunFiles first = filesOfARun("n\n40\n", {{"TESSALY_SEED", "7"}});
    const RunFiles second = filesOfARun("n\n40\n", {{"TESSALY_SEED", "7"}});
    const RunFiles other = filesOfARun("n\n40\n", {{"TESSALY_SEED", "8"}});

    EXPECT_TRUE(first == second);
    // Only the trees files have to differ: other orderings can still lead to the same consensus,
    // and so to the same results.
    EXPECT_NE(first.treesFiles, other.treesFiles);
}

TEST(E2ePuzzling, ThreadCountChangesNoFile)
{
    // Covers both modes: all 210 trees for seven taxa, and 300 random orderings. Only the thread
    // count is passed, so the random runs agree only if the orders drawn do not depend on it.
    for (const std::string answers : {"y\n", "n\n300\n"}) {
        SCOPED_TRACE(answers);
        const RunFiles one = filesOfARun(answers, {{"TESSALY_THREADS", "1"}});
        const RunFiles eight = filesOfARun(answers, {{"TESSALY_THREADS", "8"}});
        EXPECT_TRUE(one == eight);
    }
}

std::vector<std::string> prefixed(const std::string& prefix, int n)
{
    std::vector<std::string> names;
    for (int i = 0; i < n; ++i)
        names.push_back(prefix + std::to_string(i));
    return names;
}

TEST(E2ePuzzling, DataSetsOfOtherTaxaThanTheReferenceTreeAreRefusedBeforeTheWork)
{
    // treedist compares trees of one taxon set only: such a file could give
    // no report, so it is refused before hours of work rather than after.
    TempFolder work;
    // Data set 1 fits the reference tree and data set 2 does not, so the check has to look past
    // the first one.
    const std::vector<DataSet> sets = {caterpillarData(prefixed("c", 6), 400, 1),
                                       caterpillarData(prefixed("b", 5), 400, 2)};
    prepareWorkFolder(work, "xA_1", dataFileText(sets), caterpillarTree(prefixed("c", 6)));
    const auto before = folderContents(work.path());

    const ProgramResult run = runTessaly(work, "xA_1\ny\n");

    EXPECT_EQ(run.status, 1);
    // The mode question is missing from the output although its answer was supplied: the refusal
    // comes before it.
    EXPECT_EQ(run.out, FILE_PROMPT);
    // The two sets share no name, so 6 + 5 = 11 names are in only one of them: three are listed in
    // sorted order and 8 are left.
    EXPECT_EQ(messageLines(run.err),
              std::vector<std::string>{"tessaly: the reference tree AA.tree and data set 2 do not hold the same taxa "
                                       "(b0, b1, b2 and 8 more only in one of them), so treedist could not compare "
                                       "them"});
    EXPECT_EQ(folderContents(work.path()), before);
}

} // namespace
} // namespace tessaly::test

namespace tessaly::test {
namespace {

TEST(E2ePuzzling, QuartetsWithTiedScoresAreCountedPerDataSet)
{
    // Equal sequences tie every quartet, so the file's taxon order decides
    // their topology: the run says how many were so decided.
    TempFolder work;
    const auto leaves = taxonNames(6);
    // Six copies of one sequence of 10 sites, without gaps: here the warning can only come from
    // ties.
    DataSet equal{leaves, std::vector<std::string>(6, "ACGTACGTAC")};
    prepareWorkFolder(work, "xA_1", dataFileText({caterpillarData(leaves, 400, 1), equal}), caterpillarTree(leaves));

    const ProgramResult run = runTessaly(work, "xA_1\nn\n10\n\n\n");

    ASSERT_EQ(run.status, 0) << run.err;
    // Six taxa have C(6, 4) = 15 quartets, and all of them tie. The list is compared whole, so
    // data set 1 must give no warning of its own.
    EXPECT_EQ(messageLines(run.err),
              std::vector<std::string>{"tessaly: warning: data set 2: 15 of 15 quartets had tied best scores or no "
                                       "gap-free column; the first topology was kept"});
}

} // namespace
} // namespace tessaly::test
