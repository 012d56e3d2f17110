// tessaly-simulate driven through its command line, in a fresh folder each.
#include "common/Version.h"
#include "tests/simulate/CaterpillarModel.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <iomanip>
#include <map>
#include <set>
#include <sstream>

#include <sys/stat.h>

namespace tessaly::test {
namespace {

const std::string PROGRAM = TESSALY_SIMULATE_BIN;
const std::string MODELS = std::string(TESSALY_SOURCE_DIR) + "/examples/models/";
const std::string HINT = "; see tessaly-simulate --help\n";

// Runs the program to its end with empty standard input and the folder as its working directory,
// so relative names such as data.txt refer to files in that folder.
ProgramResult simulate(const TempFolder& folder, const std::vector<std::string>& arguments)
{
    return runProgram(PROGRAM, arguments, "", folder.path());
}

TEST(SimulateProgram, HelpGoesToStandardOutput)
{
    for (const char* help : {"--help", "-h"}) {
        SCOPED_TRACE(help);
        TempFolder folder;
        const ProgramResult run = simulate(folder, {help});
        EXPECT_EQ(run.status, 0);
        // rfind with position 0 can match only at the start, so this asks whether the output
        // begins with the usage line.
        EXPECT_EQ(run.out.rfind("Usage: tessaly-simulate --tree FILE --sites N [options]\n", 0), 0u) << run.out;
        for (const char* option : {"--tree", "--sites", "--datasets", "--seed", "--gaps", "--output", "--reference",
                                   "--shuffle", "--model", "--kappa", "--freqs", "--rates", "--gamma",
                                   "--gamma-categories", "--pinv", "--scale", "--diameter", "--version"})
            EXPECT_NE(run.out.find(option), std::string::npos) << option;
        EXPECT_EQ(run.err, "");
        // Asking for help must not leave a file behind.
        EXPECT_TRUE(fs::is_empty(folder.path()));
    }
}

TEST(SimulateProgram, VersionGoesToStandardOutput)
{
    for (const char* version : {"--version", "-V"}) {
        SCOPED_TRACE(version);
        TempFolder folder;
        const ProgramResult run = simulate(folder, {version});
        EXPECT_EQ(run.status, 0);
        // The version is a string literal, joined to its neighbours when the test is compiled.
        // Program and test therefore have to be built with the same version.
        EXPECT_EQ(run.out, "tessaly-simulate " TESSALY_VERSION "\n");
        EXPECT_EQ(run.err, "");
        EXPECT_TRUE(fs::is_empty(folder.path()));
    }
}

TEST(SimulateProgram, BadOptionGivesOneLineAndAHint)
{
    TempFolder folder;
    const ProgramResult run = simulate(folder, {"--tree", "m.nwk", "--sites", "ten"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "tessaly-simulate: --sites: 'ten' is not a whole number from 1 to 2147483647" + HINT);
    EXPECT_EQ(run.out, "");
}

// A tree file that must be refused, with the reason the program gives.
struct Refusal {
    std::string tree;     // text of bad.nwk; empty: no such file
    std::string message;  // after "tessaly-simulate: bad.nwk: "
};

class RefusedTreeTest : public ::testing::TestWithParam<Refusal> {};

// Each tree is refused with status 1, as the command line itself is in order.
TEST_P(RefusedTreeTest, SaysWhyAndWritesNothing)
{
    TempFolder folder;
    if (!GetParam().tree.empty())
        writeFile(folder / "bad.nwk", GetParam().tree);
    // Both output files are asked for, so that the checks below can show that neither is created
    // when the tree is refused.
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
    // The reference holds the topology only: no branch lengths and no support values.
    EXPECT_EQ(readFile(folder / "DD.tree"), "(((t1,t2),(t3,t4)),((t5,t6),(t7,t8)),((t9,t10),(t11,t12)));\n");

    const std::vector<std::string> lines = linesOf(readFile(folder / "data.txt"));
    ASSERT_EQ(lines.size(), 3u * 13u);
    for (std::size_t dataset = 0; dataset < 3; ++dataset) {
        EXPECT_EQ(lines[dataset * 13], "12 50");
        for (std::size_t taxon = 1; taxon <= 12; ++taxon) {
            const std::string& line = lines[dataset * 13 + taxon];
            const std::string name = "t" + std::to_string(taxon);
            // The space after the name matters: without it t1 would also match the line of t10. It
            // is an ASSERT because the sequence is cut out by the length of the name.
            ASSERT_EQ(line.rfind(name + " ", 0), 0u) << line;
            const std::string sequence = line.substr(name.size() + 1);
            EXPECT_EQ(sequence.size(), 50u);
            // Gaps were asked for, so '-' is allowed beside the four bases.
            EXPECT_EQ(sequence.find_first_not_of("ACGT-"), std::string::npos) << sequence;
        }
    }
    EXPECT_NE(lines[1], lines[14]) << "each data set is simulated anew";
}

TEST(SimulateProgram, TheSeedFixesTheFile)
{
    TempFolder folder;
    // Runs the same simulation with the given seed and output options. An empty list of output
    // options sends the data to standard output.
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
    // The destination must not change the data: a file and standard output get the same bytes for
    // the same seed.
    EXPECT_EQ(readFile(folder / "first.txt"), toStandardOutput.out);
    EXPECT_NE(readFile(folder / "first.txt"), readFile(folder / "other.txt"));
}

// The long name has 22 characters, over the limit of 20 at which the warning begins. It is only a
// warning, so the status stays 0 and the name is written in full.
TEST(SimulateProgram, LongNamesAreWarnedAboutButWritten)
{
    TempFolder folder;
    writeFile(folder / "long.nwk", "(t1:0.1,t2:0.1,(t3:0.1,a_name_of_twenty_chars:0.1):0.1);\n");
    const ProgramResult run = simulate(folder, {"--tree", "long.nwk", "--sites", "5", "--reference", "ref.tree"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "tessaly-simulate: warning: long.nwk: taxon name 'a_name_of_twenty_chars' has 20 or more "
                       "characters; PHYLIP treedist cannot compare trees with it\n");
    // One count line and four taxa. The warning goes to standard error and so does not mix with
    // the data.
    EXPECT_EQ(linesOf(run.out).size(), 5u);
    EXPECT_EQ(readFile(folder / "ref.tree"), "(t1,t2,(t3,a_name_of_twenty_chars));\n");
}

// A run whose output cannot be written, with the status and message it must end with.
struct OutputFault {
    std::vector<std::string> arguments;  // after --tree AA.nwk
    int status;
    std::string message;  // standard error, or its beginning when it ends in "..."
    int fileBlocks = 0;   // a file size limit (ulimit -f) to run under; 0: none
};

// Every case starts from the same folder, which already holds a data file, a reference and a
// subfolder.
class OutputFaultTest : public ::testing::TestWithParam<OutputFault> {};

// An earlier data file and reference stay whole, and nothing else is left.
TEST_P(OutputFaultTest, LeavesTheEarlierFilesWhole)
{
    TempFolder folder;
    writeFile(folder / "data.txt", "earlier data\n");
    writeFile(folder / "AA.tree", "earlier tree\n");
    fs::create_directory(folder / "folder");
    // The picture is taken after the earlier files are made and before the program runs, so it is
    // what the folder must look like again at the end.
    const auto before = folderContents(folder.path());
    std::vector<std::string> arguments = {"--tree", MODELS + "AA.nwk"};
    arguments.insert(arguments.end(), GetParam().arguments.begin(), GetParam().arguments.end());
    ProgramResult run;
    if (GetParam().fileBlocks == 0) {
        run = simulate(folder, arguments);
    } else {
        // The shell keeps SIGXFSZ ignored, so that a write beyond the limit fails instead.
        arguments.insert(arguments.begin(), {"-c", "ulimit -f " + std::to_string(GetParam().fileBlocks)
                                                       + " && trap '' XFSZ && exec \"$0\" \"$@\"", PROGRAM});
        // With sh -c the first argument after the script becomes $0, here the program, and the
        // rest become "$@". The exec replaces the shell, so the limit and the ignored signal carry
        // over to the program and the status is its own.
        run = runProgram("/bin/sh", arguments, "", folder.path());
    }
    EXPECT_EQ(run.status, GetParam().status);
    const std::string& message = GetParam().message;
    // Only the text before the three dots is compared. This is for messages whose end depends on
    // the machine, such as the free space of the disk.
    if (message.size() > 3 && message.compare(message.size() - 3, 3, "...") == 0)
        EXPECT_EQ(run.err.substr(0, message.size() - 3), message.substr(0, message.size() - 3)) << run.err;
    else
        EXPECT_EQ(run.err, message);
    // Names and contents are both compared, so a changed file fails the test just as a leftover
    // partial file does.
    EXPECT_EQ(folderContents(folder.path()), before);
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, OutputFaultTest,
    ::testing::Values(
        OutputFault{{"--sites", "5", "--output", "no/such/folder/data.txt"}, 1,
                    "tessaly-simulate: cannot write no/such/folder/data.txt: No such file or directory\n"},
        OutputFault{{"--sites", "5", "--output", "folder"}, 1,
                    "tessaly-simulate: cannot write folder: it is a folder, not a regular file\n"},
        OutputFault{{"--sites", "5", "--output", "/dev/full", "--reference", "AA.tree"}, 1,
                    "tessaly-simulate: cannot write /dev/full: it is a device, not a regular file\n"},
        OutputFault{{"--sites", "5", "--output", "data.txt", "--reference", "./data.txt"}, 2,
                    "tessaly-simulate: --output and --reference name the same file ./data.txt" + HINT},
        OutputFault{{"--sites", "5", "--output", MODELS + "AA.nwk"}, 2,
                    "tessaly-simulate: --tree and --output name the same file " + MODELS + "AA.nwk" + HINT},
        // 12 taxa of 2147483647 sites, 2147483647 times: about 5.5e19 bytes.
        OutputFault{{"--sites", "2147483647", "--datasets", "2147483647", "--output", "data.txt", "--reference",
                     "AA.tree"},
                    1, "tessaly-simulate: data.txt: the data sets would take 55.3 EB, more than the ..."},
        OutputFault{{"--sites", "100", "--datasets", "100000", "--output", "data.txt", "--reference", "AA.tree"}, 1,
                    "tessaly-simulate: cannot write data.txt: File too large\n", 100}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(SimulateProgram, FullStandardOutputIsNoticedAtOnce)
{
    TempFolder folder;
    // Without the check after each data set this would run for days.
    StartedProgram run("/bin/sh",
                       {"-c", "exec \"$0\" \"$@\" > /dev/full", PROGRAM, "--tree", MODELS + "AA.nwk", "--sites", "10",
                        "--datasets", "2147483647"},
                       "", folder.path());
    // The limit of 30 seconds turns a program that goes on writing into a failed test instead of
    // one that hangs.
    const ProgramResult result = run.wait(std::chrono::seconds(30));
    EXPECT_FALSE(result.timedOut);
    // A failed write is an ordinary failure with status 1 and one message, although many data sets
    // were still to come.
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "tessaly-simulate: cannot write to standard output\n");
}

TEST(SimulateProgram, InterruptEndsALongDataSetWhereItIs)
{
    // Both signals are tried, as the status and the message depend on which one arrived.
    for (const auto& [signal, name] : {std::pair{SIGINT, "SIGINT"}, std::pair{SIGTERM, "SIGTERM"}}) {
        SCOPED_TRACE(name);
        TempFolder folder;
        writeFile(folder / "data.txt", "earlier data\n");
        // One data set whose simulation takes about a minute: a gamma
        // rate per site gives every site its own transition matrix.
        StartedProgram run(PROGRAM,
                           {"--tree", MODELS + "AA.nwk", "--sites", "10000000", "--model", "GTR", "--gamma", "0.5",
                            "--gamma-categories", "0", "--output", "data.txt"},
                           "", folder.path());
        // The second entry in the folder is the new file being written beside data.txt. Waiting
        // for it makes sure that the program is past its start and at work when the signal is
        // sent.
        ASSERT_TRUE(waitUntil([&] { return folderContents(folder.path()).size() == 2; }, std::chrono::seconds(30)));
        // Five seconds is far less than the data set needs, so the program can pass only by
        // noticing the signal within the data set and not just at its end.
        const ProgramResult result = run.stop(signal, std::chrono::seconds(5));
        EXPECT_FALSE(result.timedOut) << "the data set was simulated to its end";
        // The shell's convention for a program ended by a signal: SIGINT is 2 and gives 130,
        // SIGTERM is 15 and gives 143.
        EXPECT_EQ(result.status, 128 + signal);
        EXPECT_EQ(result.err, std::string("tessaly-simulate: interrupted by ") + name + " during data set 1\n");
        // The unfinished file is gone and the earlier data are untouched.
        EXPECT_EQ(folderContents(folder.path()), (std::map<std::string, std::string>{{"data.txt", "earlier data\n"}}));
    }
}

TEST(SimulateProgram, InterruptLeavesTheEarlierFileWhole)
{
    TempFolder folder;
    writeFile(folder / "data.txt", "earlier data\n");
    // Many short data sets, in contrast to the single long one above, so the signal arrives with
    // some of them probably finished.
    StartedProgram run(PROGRAM,
                       {"--tree", MODELS + "AA.nwk", "--sites", "200", "--datasets", "200000", "--output", "data.txt"},
                       "", folder.path());
    // Interrupted once the new file is being written beside the old one.
    ASSERT_TRUE(waitUntil([&] { return folderContents(folder.path()).size() == 2; }, std::chrono::seconds(30)));
    const ProgramResult result = run.stop(SIGINT);
    EXPECT_EQ(result.status, 130);
    // After a data set, or during one.
    const bool after = result.err.rfind("tessaly-simulate: interrupted by SIGINT at data set ", 0) == 0;
    // Where the signal falls is a matter of timing, so either wording is accepted, and the number
    // of the data set is left open.
    const bool during = result.err.rfind("tessaly-simulate: interrupted by SIGINT during data set ", 0) == 0;
    EXPECT_TRUE(after || during) << result.err;
    // Data sets already finished are dropped too: the old file is replaced only by a complete new
    // one.
    EXPECT_EQ(folderContents(folder.path()), (std::map<std::string, std::string>{{"data.txt", "earlier data\n"}}));
}

// Each of these must be refused with a message of its own and without waiting or reading on for
// ever.
TEST(SimulateProgram, TreeFileThatIsNoRegularFileOrTooLongIsRefused)
{
    TempFolder folder;
    fs::create_directory(folder / "folder.nwk");
    ASSERT_EQ(mkfifo((folder / "pipe.nwk").c_str(), 0600), 0);
    // 16 MiB is 16777216 bytes, and this file is one byte longer, the smallest size that is
    // refused.
    writeFile(folder / "long.nwk", std::string(16 * 1024 * 1024 + 1, ' '));
    const std::pair<std::string, std::string> cases[] = {
        {"folder.nwk", "is a folder, not a tree file"},
        {"pipe.nwk", "is a device, a pipe or a socket, not a tree file"},
        {"/dev/zero", "is a device, a pipe or a socket, not a tree file"},
        {"long.nwk", "more than 16 MiB, too long for a model tree"},
    };
    for (const auto& [tree, message] : cases) {
        SCOPED_TRACE(tree);
        // Started with a time limit because a blocked run is a possible failure here: opening a
        // pipe that has no writer normally waits for one, and /dev/zero has no end.
        StartedProgram run(PROGRAM, {"--tree", tree, "--sites", "5", "--output", "data.txt"}, "", folder.path());
        const ProgramResult result = run.wait(std::chrono::seconds(30));
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, "tessaly-simulate: " + tree + ": " + message + "\n");
        EXPECT_FALSE(fs::exists(folder / "data.txt"));
    }
}

TEST(SimulateProgram, MoreTaxaThanTessalyAcceptsAreWarnedAboutButWritten)
{
    // The two sizes on either side of the limit: 477 gives no warning, 478 does.
    for (int taxa : {477, 478}) {
        SCOPED_TRACE(taxa);
        TempFolder folder;
        // The name before :: is looked up among namespaces and types only, so this finds the
        // namespace simulate although a function of that name is declared above.
        writeFile(folder / "big.nwk", simulate::caterpillarModel(taxa));
        const ProgramResult run = simulate(folder, {"--tree", "big.nwk", "--sites", "2", "--output", "data.txt"});
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, taxa <= 477 ? ""
                                       : "tessaly-simulate: warning: big.nwk: the tree has 478 taxa; tessaly "
                                         "accepts at most 477\n");
        // The count line and one line per taxon, so 478 taxa give 479 lines. The warning does not
        // shorten the data.
        EXPECT_EQ(linesOf(readFile(folder / "data.txt")).size(), static_cast<std::size_t>(taxa + 1));
    }
}

// The lines of each data set of a data file, the count line first.
std::vector<std::vector<std::string>> dataSetsOf(const std::string& text, std::size_t taxa)
{
    const std::vector<std::string> lines = linesOf(text);
    std::vector<std::vector<std::string>> dataSets;
    // Steps from count line to count line. The number of lines must be a multiple of taxa + 1,
    // since the range taken below would otherwise run past the end of the lines.
    for (std::size_t first = 0; first < lines.size(); first += taxa + 1)
        dataSets.emplace_back(lines.begin() + first, lines.begin() + first + taxa + 1);
    return dataSets;
}

TEST(SimulateProgram, ShuffleWritesTheTaxaOfEachDataSetInAnOrderOfTheSeed)
{
    TempFolder folder;
    const std::vector<std::string> arguments = {"--tree", MODELS + "BB.nwk", "--sites", "30", "--datasets", "40",
                                                "--seed", "5", "--gaps", "0.1"};
    // Puts the extra options after the common ones. The last value of a repeated option counts, so
    // an extra --seed 6 replaces the --seed 5 given before it.
    auto run = [&](std::vector<std::string> extra) {
        extra.insert(extra.begin(), arguments.begin(), arguments.end());
        const ProgramResult result = simulate(folder, extra);
        EXPECT_EQ(result.status, 0) << result.err;
        return result.out;
    };
    const std::string shuffled = run({"--shuffle"});
    // The order is part of what the seed fixes: the same command gives the same shuffled text
    // again.
    EXPECT_EQ(run({"--shuffle"}), shuffled);
    EXPECT_NE(run({"--shuffle", "--seed", "6"}), shuffled);

    // The plain run has the same seed, so its data sets can be compared one by one with the
    // shuffled ones.
    const auto plainSets = dataSetsOf(run({}), 12);
    const auto shuffledSets = dataSetsOf(shuffled, 12);
    ASSERT_EQ(shuffledSets.size(), 40u);
    std::set<std::vector<std::string>> orders;
    for (std::size_t dataset = 0; dataset < 40; ++dataset) {
        std::vector<std::string> plain = plainSets[dataset];
        std::vector<std::string> lines = shuffledSets[dataset];
        orders.insert(lines);
        // The same sequences as without --shuffle, in another order.
        std::sort(plain.begin() + 1, plain.end());
        // Sorting starts after the first line, which leaves the count line in its place at the
        // top.
        std::sort(lines.begin() + 1, lines.end());
        // Equal after sorting means that shuffling only moves lines: no base or gap differs, and
        // so the draws for the order do not disturb those for the sequences.
        EXPECT_EQ(lines, plain);
    }
    EXPECT_EQ(orders.size(), 40u) << "each data set has an order of its own";
}

TEST(SimulateProgram, ShuffleGivesTheseFilesOnEveryMachine)
{
    TempFolder folder;
    writeFile(folder / "four.nwk", "((a:0.1,b:0.2):0.05,(c:0.3,d:0.4):0.05);");
    // No seed is given, so the files also depend on the default seed of 1.
    const ProgramResult run =
        simulate(folder, {"--tree", "four.nwk", "--sites", "8", "--datasets", "3", "--shuffle"});
    EXPECT_EQ(run.status, 0);
    // Pins the draws of the orders as the bases are pinned: studies rely on both.
    EXPECT_EQ(run.out, "4 8\nb AACACTCA\nc TACAAGCC\nd ATCACTCA\na AACACTCA\n"
                       "4 8\na AACTGGAT\nc TTTTGTAT\nd AAGTGTAT\nb AACTGGAT\n"
                       "4 8\na TGATCCGC\nd GGATCCGA\nc TGACCTGC\nb TGATCCGC\n");
}

TEST(SimulateProgram, JukesCantorFilesStayAsTheyWere)
{
    // Written by the simulator before it had other models.
    TempFolder folder;
    writeFile(folder / "four.nwk", "((a:0.1,b:0.2):0.05,(c:0.3,d:0.4):0.05);");
    // Two data sets of 12 sites with gaps, so the draws of the bases and of the gaps are both held
    // fixed.
    const std::string before = "4 12\na GAG----C-AAG\nb -GTCGC-A-G-A\nc GTGCGAGCGA--\nd G-TCG-G-A-A-\n"
                               "4 12\na --TATC-TTA-C\nb CCTATC-A--CC\nc CCCTTCTA--CC\nd ACTGTCTA--A-\n";
    const std::vector<std::string> arguments = {"--tree", "four.nwk", "--sites", "12", "--datasets", "2",
                                                "--seed", "3", "--gaps", "0.2"};
    // Three ways to ask for the same model: by default, by name, and by name with a scale of 1.
    // None of them may change a single byte.
    for (const std::vector<std::string>& extra :
         {std::vector<std::string>{}, {"--model", "JC"}, {"--model=JC", "--scale", "1"}}) {
        std::vector<std::string> all = arguments;
        all.insert(all.end(), extra.begin(), extra.end());
        const ProgramResult run = simulate(folder, all);
        EXPECT_EQ(run.status, 0) << run.err;
        // The number of extra arguments, 0, 2 or 3, tells in a failure which of the three it was.
        EXPECT_EQ(run.out, before) << extra.size();
    }
}

TEST(SimulateProgram, DiameterScalesAsScaleByDiameterOverLongestPath)
{
    TempFolder folder;
    // Lengths exact in binary: the longest path, b to d, is 1.75 in any
    // order of summing; the root's length is on no path.
    writeFile(folder / "four.nwk", "((a:0.25,b:0.5):0.125,(c:0.75,d:1):0.125):3;");
    std::ostringstream scale;
    scale << std::setprecision(17) << 0.3 / 1.75;
    for (const std::vector<std::string>& model :
         {std::vector<std::string>{"--gaps", "0.1"}, {"--model", "K2P", "--kappa", "4", "--gamma", "0.5"}}) {
        SCOPED_TRACE(model[1]);
        std::vector<std::string> arguments = {"--tree", "four.nwk", "--sites", "200", "--datasets", "3"};
        arguments.insert(arguments.end(), model.begin(), model.end());
        auto run = [&](const std::vector<std::string>& extra) {
            std::vector<std::string> all = arguments;
            all.insert(all.end(), extra.begin(), extra.end());
            const ProgramResult result = simulate(folder, all);
            EXPECT_EQ(result.status, 0) << result.err;
            return result.out;
        };
        const std::string diameter = run({"--diameter", "0.3"});
        EXPECT_EQ(diameter, run({"--scale", scale.str()}));
        EXPECT_NE(diameter, run({}));
    }

    writeFile(folder / "zero.nwk", "(a:0,b:0,(c:0,d:0):0):1;");
    const ProgramResult zero =
        simulate(folder, {"--tree", "zero.nwk", "--sites", "5", "--diameter", "1", "--output", "data.txt"});
    EXPECT_EQ(zero.status, 1);
    EXPECT_EQ(zero.err, "tessaly-simulate: zero.nwk: the longest path between two taxa has length 0; --diameter "
                        "cannot scale it\n");
    EXPECT_FALSE(fs::exists(folder / "data.txt"));

    // A diameter whose factor passes the largest number is the diameter's fault.
    writeFile(folder / "short.nwk", "((a:0.1,b:0.1):0.1,(c:0.1,d:0.1):0.1);");
    const ProgramResult huge =
        simulate(folder, {"--tree", "short.nwk", "--sites", "5", "--diameter", "1e308", "--output", "data.txt"});
    EXPECT_EQ(huge.status, 2);
    EXPECT_EQ(huge.err, "tessaly-simulate: --diameter: 1e+308 is too large for short.nwk: the factor that takes its "
                        "longest path between two taxa (0.4) there is beyond the largest number" + HINT);
    EXPECT_FALSE(fs::exists(folder / "data.txt"));
}

TEST(SimulateProgram, ClosedFormModelsGiveTheseFilesOnEveryMachine)
{
    // Pins the draws of the rate classes and of the continuous gamma, made
    // by the program's own arithmetic as the bases are.
    TempFolder folder;
    writeFile(folder / "four.nwk", "((a:0.1,b:0.2):0.05,(c:0.3,d:0.4):0.05);");
    const std::vector<std::string> common = {"--tree", "four.nwk", "--sites", "12", "--datasets", "2"};
    // The options that differ between the cases, seed included, and the whole expected output.
    struct Case {
        std::vector<std::string> options;
        std::string file;
    };
    // The first case has the default 4 rate classes together with invariant sites and a scale. The
    // second names no model, so it is Jukes-Cantor with a gamma rate drawn for each site.
    const Case cases[] = {
        {{"--seed", "3", "--model", "K2P", "--kappa", "4", "--gamma", "0.5", "--pinv", "0.2", "--scale", "2"},
         "4 12\na AATCTCGGAGAT\nb CATCGCGGAGGC\nc AATCCCGGAGAT\nd GATCCCGGAGTT\n"
         "4 12\na GACATGACCGAA\nb GGCATGTCTGAA\nc AAAATGCCTGAA\nd AAGATGTCTGAA\n"},
        {{"--seed", "5", "--gamma", "0.5", "--gamma-categories", "0"},
         "4 12\na AGTCAAGCCGGT\nb CGTCAAGACGAT\nc AGTCCAGCGGAA\nd AGTCAAGCTGTC\n"
         "4 12\na GCAGCTGTTCGC\nb GCAGCTGAGCGC\nc GCCGGTTAGCGA\nd GTCGGTCAACGC\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments = common;
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        const ProgramResult run = simulate(folder, arguments);
        EXPECT_EQ(run.status, 0) << run.err;
        // The fourth option labels a failure: K2P for the first case and the gamma shape 0.5 for
        // the second.
        EXPECT_EQ(run.out, c.file) << c.options[3];
    }
}

TEST(SimulateProgram, OtherModelsWriteDataSetsFixedByTheSeed)
{
    TempFolder folder;
    const std::vector<std::string> models[] = {
        {"--model", "K2P", "--kappa", "4", "--scale", "2"},
        {"--model", "HKY", "--kappa", "3", "--freqs", "0.1,0.2,0.3,0.4", "--pinv", "0.3"},
        {"--model", "GTR", "--freqs", "0.1,0.2,0.3,0.4", "--rates", "1,4,1,1,4,1", "--gamma", "0.5"},
        {"--gamma", "0.5", "--gamma-categories", "0"},
    };
    for (const std::vector<std::string>& model : models) {
        SCOPED_TRACE(model[1]);
        std::vector<std::string> arguments = {"--tree", MODELS + "DD.nwk", "--sites", "100", "--datasets", "2"};
        arguments.insert(arguments.end(), model.begin(), model.end());
        const ProgramResult first = simulate(folder, arguments);
        ASSERT_EQ(first.status, 0) << first.err;
        EXPECT_EQ(first.err, "");
        EXPECT_EQ(simulate(folder, arguments).out, first.out);
        const auto sets = dataSetsOf(first.out, 12);
        ASSERT_EQ(sets.size(), 2u);
        for (const auto& set : sets) {
            EXPECT_EQ(set[0], "12 100");
            for (std::size_t taxon = 1; taxon <= 12; ++taxon)
                EXPECT_EQ(set[taxon].substr(set[taxon].find(' ') + 1).find_first_not_of("ACGT"), std::string::npos);
        }
    }
    const ProgramResult bad = simulate(folder, {"--tree", MODELS + "DD.nwk", "--sites", "10", "--rates", "1,1,1,1,1,1"});
    EXPECT_EQ(bad.status, 2);
    EXPECT_EQ(bad.err, "tessaly-simulate: --rates needs --model GTR" + HINT);
}

} // namespace
} // namespace tessaly::test
