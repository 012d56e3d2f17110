// tessaly-simulate driven through its command line, in a fresh folder each.
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace tessaly::test {
namespace {

const std::string PROGRAM = TESSALY_SIMULATE_BIN;
const std::string MODELS = std::string(TESSALY_SOURCE_DIR) + "/examples/models/";
const std::string HINT = "Try 'tessaly-simulate --help' for more information.\n";

ProgramResult simulate(const TempFolder& folder, const std::vector<std::string>& arguments)
{
    return runProgram(PROGRAM, arguments, "", folder.path());
}

TEST(SimulateProgram, HelpGoesToStandardOutput)
{
    TempFolder folder;
    const ProgramResult run = simulate(folder, {"--help"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out.rfind("Usage: tessaly-simulate --tree FILE --sites N [options]\n", 0), 0u) << run.out;
    for (const char* option : {"--tree", "--sites", "--datasets", "--seed", "--gaps", "--output", "--reference"})
        EXPECT_NE(run.out.find(option), std::string::npos) << option;
    EXPECT_EQ(run.err, "");
}

TEST(SimulateProgram, BadOptionGivesOneLineAndAHint)
{
    TempFolder folder;
    const ProgramResult run = simulate(folder, {"--tree", "m.nwk", "--sites", "ten"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "tessaly-simulate: --sites: 'ten' is not a whole number from 1 to 2147483647\n" + HINT);
    EXPECT_EQ(run.out, "");
}

struct Refusal {
    std::string tree;     // text of bad.nwk; empty: no such file
    std::string message;  // after "tessaly-simulate: bad.nwk: "
};

class RefusedTreeTest : public ::testing::TestWithParam<Refusal> {};

TEST_P(RefusedTreeTest, SaysWhyAndWritesNothing)
{
    TempFolder folder;
    if (!GetParam().tree.empty())
        writeFile(folder / "bad.nwk", GetParam().tree);
    const ProgramResult run = simulate(
        folder, {"--tree", "bad.nwk", "--sites", "10", "--output", "data.txt", "--reference", "AA.tree"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "tessaly-simulate: bad.nwk: " + GetParam().message + "\n");
    EXPECT_EQ(run.out, "");
    EXPECT_FALSE(fs::exists(folder / "data.txt"));
    EXPECT_FALSE(fs::exists(folder / "AA.tree"));
}

INSTANTIATE_TEST_SUITE_P(
    Trees, RefusedTreeTest,
    ::testing::Values(Refusal{"", "cannot open: No such file or directory"},
                      Refusal{"(t1:0.1,t2:0.1,t3:0.1);\n", "at least 4 taxa are needed, the tree has 3"},
                      Refusal{"(t1:0.1,t2:0.1,(t3:0.1,t4:0.1):0.1)\n", "missing ';' at the end of the tree (line 2, column 1)"},
                      Refusal{"(t1:0.1,t2:0.1,(t3:0.1,t1:0.1):0.1);\n", "duplicate taxon names: t1"}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(SimulateProgram, WritesDataSetsAndTheReference)
{
    TempFolder folder;
    const ProgramResult run = simulate(folder, {"--tree", MODELS + "DD.nwk", "--sites=50", "--datasets", "3", "--seed",
                                                "9", "--gaps=0.1", "--output=data.txt", "--reference", "DD.tree"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(readFile(folder / "DD.tree"), "(((t1,t2),(t3,t4)),((t5,t6),(t7,t8)),((t9,t10),(t11,t12)));\n");

    const std::vector<std::string> lines = linesOf(readFile(folder / "data.txt"));
    ASSERT_EQ(lines.size(), 3u * 13u);
    for (std::size_t dataset = 0; dataset < 3; ++dataset) {
        EXPECT_EQ(lines[dataset * 13], "12 50");
        for (std::size_t taxon = 1; taxon <= 12; ++taxon) {
            const std::string& line = lines[dataset * 13 + taxon];
            const std::string name = "t" + std::to_string(taxon);
            ASSERT_EQ(line.rfind(name + " ", 0), 0u) << line;
            const std::string sequence = line.substr(name.size() + 1);
            EXPECT_EQ(sequence.size(), 50u);
            EXPECT_EQ(sequence.find_first_not_of("ACGT-"), std::string::npos) << sequence;
        }
    }
    EXPECT_NE(lines[1], lines[14]) << "each data set is simulated anew";
}

TEST(SimulateProgram, TheSeedFixesTheFile)
{
    TempFolder folder;
    auto run = [&](const std::string& seed, const std::vector<std::string>& output) {
        std::vector<std::string> arguments = {"--tree", MODELS + "CD.nwk", "--sites", "200", "--datasets", "4", "--seed", seed};
        arguments.insert(arguments.end(), output.begin(), output.end());
        const ProgramResult result = simulate(folder, arguments);
        EXPECT_EQ(result.status, 0) << result.err;
        return result;
    };
    run("17", {"--output", "first.txt"});
    run("17", {"--output", "second.txt"});
    run("18", {"--output", "other.txt"});
    const ProgramResult toStandardOutput = run("17", {});
    EXPECT_EQ(readFile(folder / "first.txt"), readFile(folder / "second.txt"));
    EXPECT_EQ(readFile(folder / "first.txt"), toStandardOutput.out);
    EXPECT_NE(readFile(folder / "first.txt"), readFile(folder / "other.txt"));
}

TEST(SimulateProgram, LongNamesAreWarnedAboutButWritten)
{
    TempFolder folder;
    writeFile(folder / "long.nwk", "(t1:0.1,t2:0.1,(t3:0.1,a_name_of_twenty_chars:0.1):0.1);\n");
    const ProgramResult run = simulate(folder, {"--tree", "long.nwk", "--sites", "5", "--reference", "ref.tree"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "tessaly-simulate: warning: long.nwk: taxon name 'a_name_of_twenty_chars' has 20 or more "
                       "characters; PHYLIP treedist cannot compare trees with it\n");
    EXPECT_EQ(linesOf(run.out).size(), 5u);
    EXPECT_EQ(readFile(folder / "ref.tree"), "(t1,t2,(t3,a_name_of_twenty_chars));\n");
}

TEST(SimulateProgram, UnwritableOutputIsReported)
{
    TempFolder folder;
    const ProgramResult run =
        simulate(folder, {"--tree", MODELS + "AA.nwk", "--sites", "5", "--output", "no/such/folder/data.txt"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "tessaly-simulate: no/such/folder/data.txt: cannot create: No such file or directory\n");
}

} // namespace
} // namespace tessaly::test
