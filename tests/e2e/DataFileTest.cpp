// What tessaly does with the layout and the faults of a data file.
#include "tests/e2e/E2eSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tessaly::test {
namespace {

// A data set of n taxa named t0, t1, ... with 8 sites: 1 + n lines.
std::string goodSet(int n)
{
    const char* sequences[] = {"ACGTACGT", "ACGTACGA", "ACGAACGA", "AGGAACGA", "AGGAACTA", "TGGAACTA"};
    std::string text = std::to_string(n) + " 8\n";
    for (int i = 0; i < n; ++i)
        text += "t" + std::to_string(i) + " " + sequences[i % 6] + "\n";
    return text;
}

std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

TEST(E2eDataFile, FaultyFileIsRefusedBeforeAnythingIsAskedOrWritten)
{
    struct Case {
        std::string text;
        std::string where;    // data set and line
        std::string problem;  // part of what is wrong
    };
    std::vector<Case> cases = {
        {"x4 8\n" + goodSet(4).substr(4), "data set 1, line 1", "the taxon count 'x4' is not a whole number"},
        {"-4 8\n" + goodSet(4).substr(4), "data set 1, line 1", "the taxon count '-4' is not a whole number"},
        {"4 8a\n" + goodSet(4).substr(4), "data set 1, line 1", "the sequence length '8a' is not a whole number"},
        {"4\n8.0\n" + goodSet(4).substr(4), "data set 1, line 2", "the sequence length '8.0' is not a whole number"},
        // A file cut short names its last line, not the one after its last line end.
        {"4 8\nt0 ACGTACGT\nt1 ACGTACGA\n\n", "data set 1, line 3", "the file ends after 2 of 4 taxa"},
        {"4 8\n", "data set 1, line 1", "the file ends after 0 of 4 taxa"},
        {"4 8\nt0 ACGTACGT\nt1", "data set 1, line 3", "the file ends after 1 of 4 taxa"},
        {goodSet(4) + "5\n", "data set 2, line 6", "the file ends before the sequence length"},
        {goodSet(3), "data set 1, line 1", "the taxon count 3 is less than 4"},
        {goodSet(4) + "0 8\n", "data set 2, line 6", "the taxon count 0 is less than 4"},
        {"478 8\n" + goodSet(4).substr(4), "data set 1, line 1", "the taxon count 478 is more than the 477 taxa"},
        {"99999999999 8\n", "data set 1, line 1", "is more than the 477 taxa"},
        {replaced(goodSet(5), "t3 AGGAACGA", "t3 AGGAACG"), "data set 1, line 5",
         "the sequence of 't3' has 7 sites instead of 8"},
        {replaced(goodSet(5), "t3 ", "t1 "), "data set 1, line 5", "the taxon name 't1' appears twice (lines 3 and 5)"},
        // The third data set is refused after two good ones: still nothing is written.
        {goodSet(4) + goodSet(5) + replaced(goodSet(4), "t2 ", "t0 "), "data set 3, line 15",
         "the taxon name 't0' appears twice (lines 13 and 15)"},
        // Line ends of CR LF count as one line end.
        {replaced(goodSet(4) + replaced(goodSet(4), "t2 ", "t0 "), "\n", "\r\n"), "data set 2, line 9",
         "the taxon name 't0' appears twice (lines 7 and 9)"},
    };
    for (const char breaker : std::string("(),:;[]'\"")) {
        const std::string name = std::string("t") + breaker + "x";
        cases.push_back({replaced(goodSet(4), "t2 ", name + " "), "data set 1, line 4",
                         "the taxon name '" + name + "' holds one of ( ) , : ; [ ] ' \""});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 200));
        TempFolder work;
        prepareWorkFolder(work, "xA_1", c.text, "((t0,t1),(t2,t3));\n");
        const auto before = folderContents(work.path());

        const ProgramResult run = runTessaly(work, "xA_1\ny\n");

        EXPECT_NE(run.status, 0);
        EXPECT_EQ(run.out, FILE_PROMPT);
        const auto messages = messageLines(run.err);
        ASSERT_EQ(messages.size(), 1u) << run.err;
        EXPECT_EQ(messages[0].rfind("tessaly: xA_1: " + c.where + ": ", 0), 0u) << messages[0];
        EXPECT_NE(messages[0].find(c.problem), std::string::npos) << messages[0];
        EXPECT_EQ(folderContents(work.path()), before);
    }
}

TEST(E2eDataFile, FileWithoutDataSetsAsksNothingAndHasNothingToEvaluate)
{
    for (const std::string text : {"", " \n\n\t\r\n"}) {
        TempFolder work;
        prepareWorkFolder(work, "xA_1", text, "((t0,t1),(t2,t3));\n");

        const ProgramResult run = runTessaly(work, "xA_1\ny\n");

        EXPECT_NE(run.status, 0);
        EXPECT_EQ(run.out, FILE_PROMPT);
        EXPECT_EQ(messageLines(run.err),
                  (std::vector<std::string>{"tessaly: warning: xA_1 holds no data set; only earlier consensus trees "
                                            "in outtree_xA_1 can be evaluated",
                                            "tessaly: there are no consensus trees to evaluate: outtree_xA_1 is missing"}));
        EXPECT_FALSE(fs::exists(work / "intree"));
    }
}

TEST(E2eDataFile, LayoutOfTheFileDoesNotMatter)
{
    const auto leaves = taxonNames(6);
    const std::string plain = dataFileText({caterpillarData(leaves, 500, 1), caterpillarData(leaves, 500, 2)});
    std::string loose = replaced(plain, " ", "\n\n\t");
    loose.pop_back();
    const std::string layouts[] = {
        plain,
        replaced(plain, "\n", "\r\n"),
        // Every token on one line.
        replaced(plain, "\n", " "),
        // Every token on a line of its own, with blank lines and tabs
        // between, and no line end at the end of the file.
        loose,
    };
    std::vector<std::map<std::string, std::string>> results;
    for (const std::string& text : layouts) {
        TempFolder work;
        prepareWorkFolder(work, "xA_1", text, caterpillarTree(leaves));
        keepConsenseInputs(work);
        const ProgramResult run = runTessaly(work, "xA_1\nn\n30\n");
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        auto files = folderContents(work.path());
        files.erase("xA_1");
        files.erase("consenseLocation.txt");  // names the folder
        results.push_back(files);
    }
    for (std::size_t layout = 1; layout < results.size(); ++layout)
        EXPECT_EQ(results[layout], results[0]) << "layout " << layout;
}

TEST(E2eDataFile, NameTooLongForTreedistIsWarnedAboutAndTheEvaluationFailsClearly)
{
    const std::string longName = "Hylobates_lar_lar_0";  // 19 characters: still fine
    const std::string tooLong = longName + "1";          // 20: treedist aborts
    for (const std::string& name : {longName, tooLong}) {
        SCOPED_TRACE(name);
        std::vector<std::string> leaves = taxonNames(5);
        leaves[2] = name;
        const DataSet set = caterpillarData(leaves, 2000, 1);
        const auto at = std::find(set.names.begin(), set.names.end(), name) - set.names.begin();
        const std::string line = std::to_string(2 + at);
        TempFolder work;
        prepareWorkFolder(work, "xA_1", dataFileText({set}), caterpillarTree(leaves));

        const ProgramResult run = runTessaly(work, "xA_1\nn\n10\n");

        EXPECT_NE(countOf(run.out, workingLine(1, "xA_1")), 0);
        EXPECT_NE(readFile(work / "outtree_xA_1").find(name), std::string::npos);
        if (name == longName) {
            EXPECT_EQ(run.status, 0) << run.err;
            EXPECT_EQ(run.err, "");
            EXPECT_EQ(readFile(work / "Average_xA_1"), "1 zeros = 100%\n\t\taverage distance of 0\n");
            continue;
        }
        EXPECT_NE(run.status, 0);
        const auto messages = messageLines(run.err);
        ASSERT_GE(messages.size(), 2u) << run.err;
        EXPECT_EQ(messages.front(), "tessaly: warning: xA_1: data set 1, line " + line + ": the taxon name '" +
                                        tooLong + "' has 20 characters; PHYLIP treedist cannot compare names of 20 "
                                                  "or more");
        EXPECT_EQ(messages.back(),
                  "tessaly: treedist wrote no distances to RESULTS_xA_1 (it ended with status 134), so no report "
                  "was written; the consensus trees and AA.tree must hold the same taxon names, each shorter than 20 "
                  "characters");
        EXPECT_FALSE(fs::exists(work / "Average_xA_1"));
    }
}

} // namespace
} // namespace tessaly::test
