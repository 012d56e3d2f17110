// The console dialogue of tessaly, driven through its standard input.
#include "tests/e2e/E2eSupport.h"
#include "common/Text.h"

#include <gtest/gtest.h>

namespace tessaly::test {
namespace {

// A working folder with `sets` in "xA_1" and the first set's tree as
// reference.
void prepare(const TempFolder& work, const std::vector<DataSet>& sets, const std::vector<std::string>& leaves)
{
    prepareWorkFolder(work, "xA_1", dataFileText(sets), caterpillarTree(leaves));
}

TEST(E2eDialogue, PromptsComeInOrderAndEachQuestionOnce)
{
    TempFolder work;
    const auto leaves = taxonNames(5);
    prepare(work, {caterpillarData(leaves, 300, 1), caterpillarData(leaves, 300, 2)}, leaves);
    // This folder is the second answer below: it exists but is no data file.
    fs::create_directory(work / "folder");

    // A missing file and a folder are asked again; the input ends at the
    // closing message, which then ends the run normally.
    const ProgramResult run = runTessaly(work, "missing.txt\nfolder\nxA_1\nn\n3\n");

    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // Five taxa give C(5, 4) * 1! = 5 trees. Matching the start of the output as one string fixes
    // the order of the prompts, and the counts below then rule out a later repeat.
    EXPECT_TRUE(startsWith(run.out, FILE_PROMPT + FILE_PROMPT + FILE_PROMPT + modeQuestion("5") + COUNT_PROMPT +
                                        workingLine(1, "xA_1")))
        << run.out;
    const auto second = run.out.find(workingLine(2, "xA_1"));
    ASSERT_NE(second, std::string::npos) << run.out;
    EXPECT_EQ(countOf(run.out, FILE_PROMPT), 3);
    EXPECT_EQ(countOf(run.out, "Compute all "), 1);
    EXPECT_EQ(countOf(run.out, COUNT_PROMPT), 1);
    EXPECT_EQ(countOf(run.out, "Working on tree "), 2);
    EXPECT_TRUE(endsWith(run.out, closingMessage("xA_1"))) << run.out;
    EXPECT_TRUE(fs::exists(work / "Average_xA_1"));
}

TEST(E2eDialogue, ModeQuestionNamesTheExhaustiveTreeCountOfTheFirstDataSet)
{
    struct Case {
        int taxa;
        std::string treeCount;  // C(n, 4) * (n - 4)!
    };
    // For 6 taxa this is 15 * 2 = 30 and for 8 taxa 70 * 24 = 1680, in both cases n!/24.
    const Case cases[] = {
        {4, "1"},
        {6, "30"},
        {8, "1680"},
        {30, "11052202492174627443179520000000"},  // 30!/24, beyond 64 bits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.taxa);
        TempFolder work;
        const auto leaves = taxonNames(c.taxa);
        // A second data set of other lengths does not change the question.
        prepare(work, {caterpillarData(leaves, 40, 1), caterpillarData(leaves, 60, 2)}, leaves);

        // The input ends before a count is given, so the output stops at the count prompt and the
        // run fails. No tree is worked on, even for 30 taxa.
        const ProgramResult run = runTessaly(work, "xA_1\nn\n");

        EXPECT_EQ(run.out, FILE_PROMPT + modeQuestion(c.treeCount) + COUNT_PROMPT);
        EXPECT_NE(run.status, 0);
    }
}

TEST(E2eDialogue, OnlyYesInOneLetterSelectsExhaustiveModeAndEveryOtherAnswerAsksForTheCount)
{
    struct Case {
        std::string answer;
        int countPrompts;
        std::size_t trees;
    };
    // Five taxa have 5 trees in exhaustive mode. The count typed is 4, so the number of trees
    // tells which mode ran.
    const Case cases[] = {
        {"y", 0, 5}, {"Y", 0, 5}, {"n", 1, 4}, {"no", 1, 4}, {"N", 1, 4}, {"yes", 1, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        TempFolder work;
        const auto leaves = taxonNames(5);
        prepare(work, {caterpillarData(leaves, 300, 1)}, leaves);
        keepConsenseInputs(work);

        const ProgramResult run = runTessaly(work, "xA_1\n" + c.answer + "\n4\n");

        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(countOf(run.out, COUNT_PROMPT), c.countPrompts);
        const auto inputs = consenseInputs(work);
        // Has to be an ASSERT, because inputs[0] does not exist when no copy was kept.
        ASSERT_EQ(inputs.size(), 1u);
        // The consense input is expected to have one line more than trees: 6 in exhaustive mode, 5
        // for a count of 4.
        EXPECT_EQ(linesOf(inputs[0]).size(), c.trees + 1);
    }
}

TEST(E2eDialogue, CountThatIsNotAWholeNumberIsAskedAgain)
{
    // "2x" begins with a valid number. Were it taken as 2, the consense input would still have 3
    // lines, so it is the number of count prompts that shows it was refused.
    for (const std::string bad : {"abc", "-3", "1.5", "2x"}) {
        SCOPED_TRACE(bad);
        TempFolder work;
        const auto leaves = taxonNames(5);
        prepare(work, {caterpillarData(leaves, 300, 1)}, leaves);
        keepConsenseInputs(work);

        const ProgramResult run = runTessaly(work, "xA_1\nn\n" + bad + "\n2\n");

        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(countOf(run.out, COUNT_PROMPT), 2);
        EXPECT_EQ(run.err, "");
        const auto inputs = consenseInputs(work);
        ASSERT_EQ(inputs.size(), 1u);
        EXPECT_EQ(linesOf(inputs[0]).size(), 3u);
    }
}

} // namespace
} // namespace tessaly::test
