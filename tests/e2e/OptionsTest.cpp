// tessaly on the command line: the options mode beside the dialogue.
#include "tests/e2e/E2eSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace tessaly::test {
namespace {

// Runs the program with the test's folder as its working directory, so relative names such as xA_1
// or AA.tree are looked up there. Without the last argument standard input is empty: a run in
// options mode needs no answers, and a test that wants the dialogue passes them in.
ProgramResult runWith(const TempFolder& work, const std::vector<std::string>& arguments,
                      const Environment& environment = {}, const std::string& input = "")
{
    return runProgram(TESSALY_BIN, arguments, input, work.path(), environment);
}

// A working folder with three data sets of six taxa and their tree.
void prepareSixTaxa(const TempFolder& work)
{
    // The three data sets share one list of leaves with the tree. The tests on refusals count on
    // this: a reference tree whose taxa differ from those of a data set is turned down before the
    // run starts.
    const auto leaves = taxonNames(6);
    prepareWorkFolder(work, "xA_1",
                      dataFileText({caterpillarData(leaves, 300, 1), caterpillarData(leaves, 300, 2),
                                    caterpillarData(leaves, 300, 3)}),
                      caterpillarTree(leaves));
}

// The files of a run, without the summary (it holds the time), PHYLIP's
// screen log (the dialogue shows it instead) and the run's log (options
// mode's, with its times).
std::map<std::string, std::string> runFiles(const TempFolder& work)
{
    auto files = folderContents(work.path());
    files.erase("Summary_xA_1");
    files.erase("phylip.log");
    files.erase("Log_xA_1");
    files.erase("Resume_xA_1");  // stamps the data file, whose time differs
    return files;
}

// Two folders with the same data are worked on, one by answers on standard input and one by
// options, and must end with the same files. A new result file that only one of the two ways
// writes fails here, unless runFiles leaves it out.
TEST(Options, WriteTheFilesOfTheDialogueWithTheSameAnswers)
{
    struct Case {
        std::string answers;
        std::vector<std::string> options;
    };
    // The answers are given line by line: the data file name, then n and the number of orderings,
    // or y for exhaustive mode, which takes no number and so has one line fewer. The two cases
    // also cover both spellings of an option, with its value as the next argument and after an
    // equals sign.
    const Case cases[] = {
        {"xA_1\nn\n25\n\n\n", {"--data", "xA_1", "--orderings", "25", "--seed", "7", "--threads", "3"}},
        {"xA_1\ny\n\n\n", {"--data=xA_1", "--exhaustive", "--seed=7", "--threads=3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answers);
        TempFolder dialogue;
        TempFolder options;
        prepareSixTaxa(dialogue);
        prepareSixTaxa(options);

        // The dialogue gets seed 7 and three threads from the variables, as its answers hold
        // neither. The run by options must reach the same seed from its arguments, or its
        // orderings and with them its trees could differ.
        const ProgramResult asked = runTessaly(dialogue, c.answers, {{"TESSALY_SEED", "7"}, {"TESSALY_THREADS", "3"}});
        // The environment variables lose against the options.
        const ProgramResult told = runWith(options, c.options, {{"TESSALY_SEED", "99"}, {"TESSALY_THREADS", "1"}});

        ASSERT_EQ(asked.status, 0) << asked.err;
        ASSERT_EQ(told.status, 0) << told.err;
        // This compares names and contents of the whole folder, the set-up and input files
        // included, so a run that altered its own input would fail too.
        EXPECT_EQ(runFiles(options), runFiles(dialogue));
        EXPECT_EQ(told.out.find("Enter input data file name"), std::string::npos) << "a question was asked";
        EXPECT_EQ(told.out.find("Press any key"), std::string::npos);
        // PHYLIP's menus go to the log, not to the console.
        EXPECT_EQ(told.out.find("Consensus tree"), std::string::npos);
        // The checks on standard output would also pass if PHYLIP's screen text were lost. Finding
        // the program's title in the log shows that it was redirected.
        EXPECT_NE(readFile(options / "phylip.log").find("Consensus tree program"), std::string::npos);
    }
}

TEST(Options, PhylipIsFoundWithoutSetUp)
{
    TempFolder setUp;
    prepareSixTaxa(setUp);
    const std::vector<std::string> run{"--data", "xA_1", "--orderings", "20", "--seed", "4"};
    ASSERT_EQ(runWith(setUp, run).status, 0);
    auto expected = runFiles(setUp);
    for (const char* name : {"consenseLocation.txt", "treedistLocation.txt"})
        expected.erase(name);

    const std::vector<std::string> phylip[] = {{"--phylip", PHYLIP_DIR}, {"--phylip", PHYLIP_DIR "/bin"}, {}};
    for (const auto& given : phylip) {
        SCOPED_TRACE(given.empty() ? "Debian's folder" : given[1]);
        TempFolder work;
        prepareSixTaxa(work);
        for (const char* name : {"yes.txt", "consenseLocation.txt", "treedistLocation.txt"})
            fs::remove(work / name);
        std::vector<std::string> options = run;
        options.insert(options.end(), given.begin(), given.end());
        const ProgramResult told = runWith(work, options);
        ASSERT_EQ(told.status, 0) << told.err;
        EXPECT_EQ(runFiles(work), expected);
    }

    // --phylip wins over the set-up files.
    writeFile(setUp / "consenseLocation.txt", "/nonexistent/consense < yes.txt\n");
    std::vector<std::string> again = run;
    again.insert(again.end(), {"--fresh", "--phylip", PHYLIP_DIR});
    ASSERT_EQ(runWith(setUp, again).status, 0);
    EXPECT_EQ(readFile(setUp / "outtree_xA_1"), expected.at("outtree_xA_1"));

    TempFolder empty;
    prepareSixTaxa(empty);
    std::vector<std::string> nowhere = run;
    nowhere.insert(nowhere.end(), {"--phylip", "/nonexistent"});
    expectRefusedUntouched(empty, nowhere,
                           "tessaly: --phylip /nonexistent: consense and treedist cannot be started from there; "
                           "expected the PHYLIP folder, with consense in its exe/ or bin/ (Debian's phylip package: "
                           "/usr/lib/phylip)");
    // A folder of one of the two names the one that is missing.
    for (const std::string present : {"consense", "treedist"}) {
        TempFolder half;
        fs::create_directories(half / "phylip/bin");
        fs::create_symlink(PHYLIP_DIR "/bin/" + present, half / "phylip/bin" / present);
        const std::string missing = present == "consense" ? "treedist" : "consense";
        std::vector<std::string> options = run;
        options.insert(options.end(), {"--phylip", (half / "phylip").string()});
        expectRefusedUntouched(empty, options,
                               "tessaly: --phylip " + (half / "phylip").string() + ": " + missing +
                                   " cannot be started from there, though " + present +
                                   " can; expected the PHYLIP folder, with consense in its exe/ or bin/ (Debian's "
                                   "phylip package: /usr/lib/phylip)");
    }
}

// Leaving out the progress lines must not change the result files. In the dialogue --quiet is
// accepted but has no effect on these lines, as the last run shows.
TEST(Options, QuietWritesNothingOnStandardOutputButTheDialogueKeepsItsLines)
{
    TempFolder loud;
    TempFolder quiet;
    prepareSixTaxa(loud);
    prepareSixTaxa(quiet);
    const std::vector<std::string> run{"--data", "xA_1", "--orderings", "20", "--seed", "4"};
    const ProgramResult shown = runWith(loud, run);
    std::vector<std::string> quietRun = run;
    quietRun.push_back("--quiet");
    const ProgramResult silent = runWith(quiet, quietRun);
    ASSERT_EQ(shown.status, 0) << shown.err;
    ASSERT_EQ(silent.status, 0) << silent.err;
    EXPECT_NE(shown.out.find("Working on tree 3 for xA_1"), std::string::npos) << shown.out;
    EXPECT_EQ(silent.out, "");
    EXPECT_EQ(runFiles(quiet), runFiles(loud));

    TempFolder dialogue;
    prepareSixTaxa(dialogue);
    // Without --data the program asks its questions although options are given, so the answers go
    // in as input. The seed comes from the option, and the number of orderings from the third
    // answer.
    const ProgramResult asked = runWith(dialogue, {"--quiet", "--seed", "4"}, {}, "xA_1\nn\n20\n\n\n");
    ASSERT_EQ(asked.status, 0) << asked.err;
    EXPECT_NE(asked.out.find("Working on tree 3 for xA_1"), std::string::npos) << asked.out;
}

TEST(Options, HelpAndVersionTouchNoFile)
{
    for (const std::string option : {"--help", "-h", "--version", "-V"}) {
        SCOPED_TRACE(option);
        TempFolder empty;  // not even set up
        const ProgramResult run = runWith(empty, {option});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        const bool version = option == "--version" || option == "-V";
        // Calling rfind with position 0 can match only at the very start, so a result of 0 means
        // that the text begins with the given words. The tests below use the same form wherever
        // only the start of a line is fixed.
        EXPECT_EQ(run.out.rfind(version ? "tessaly 0" : "Infers trees", 0), 0u) << run.out;
        // The folder has to stay empty, so not even a log or a checkpoint may be created before
        // these options are answered.
        EXPECT_TRUE(folderContents(empty.path()).empty());
    }
}

TEST(Options, UsageErrorsHaveStatusTwoBeforeAnythingIsRead)
{
    struct Case {
        std::vector<std::string> options;
        std::string message;  // the start of the one line
    };
    const Case cases[] = {
        {{"--data", "xA_1"}, "tessaly: --data needs --orderings N or --exhaustive"},
        {{"--orderings", "10"}, "tessaly: --orderings goes with --data"},
        {{"--exhaustive"}, "tessaly: --exhaustive goes with --data"},
        {{"--data", "xA_1", "--fresh", "--seed", "1"}, "tessaly: --data needs --orderings N or --exhaustive"},
        {{"--data", "xA_1", "--orderings", "10", "--exhaustive"}, "tessaly: --orderings excludes --exhaustive"},
        {{"--data", "xA_1", "--orderings", "ten"}, "tessaly: --orderings: 'ten' is not a whole number from 1 to 2147483647"},
        {{"--data", "xA_1", "--orderings", "-3"}, "tessaly: --orderings: '-3' is not a whole number from 1 to 2147483647"},
        {{"--data", "xA_1", "--orderings", "0"}, "tessaly: --orderings: '0' is not a whole number from 1 to 2147483647"},
        {{"--data", "xA_1", "--orderings", "2147483648"},
         "tessaly: --orderings: '2147483648' is not a whole number from 1 to 2147483647"},
        {{"--data", "xA_1", "--orderings", "0x10"}, "tessaly: --orderings: '0x10' is not a whole number from 1"},
        {{"--seed", "0x10"}, "tessaly: --seed: '0x10' is not a whole number from 0 to 4294967295"},
        {{"--seed", "5000000000"}, "tessaly: --seed: '5000000000' is not a whole number from 0 to 4294967295"},
        {{"--seed", "+5"}, "tessaly: --seed: '+5' is not a whole number from 0 to 4294967295"},
        {{"--seed", "1e3"}, "tessaly: --seed: '1e3' is not a whole number from 0 to 4294967295"},
        {{"--data", "xA_1", "--exhaustive", "--threads", "0"},
         "tessaly: --threads: '0' is not a whole number from 1 to 4096"},
        {{"--threads=4097"}, "tessaly: --threads: '4097' is not a whole number from 1 to 4096"},
        {{"--dat", "xA_1"}, "tessaly: --dat: unknown option"},
        {{"--data", "xA_1", "--orderings", "5", "--sed=3"}, "tessaly: --sed: unknown option"},
        {{"-x"}, "tessaly: -x: unknown option"},
        {{"xA_1"}, "tessaly: 'xA_1': unexpected argument"},
        {{"--data"}, "tessaly: --data: 1 required"},
        {{"--data", "", "--orderings", "5"}, "tessaly: --data: an empty file name"},
        {{"--data", "xA_1", "--orderings", "5", "--reference", ""}, "tessaly: --reference: an empty file name"},
        {{"--data", "xA_1", "--orderings", "5", "--phylip", ""}, "tessaly: --phylip: an empty folder name"},
        {{"--data", "xA_1", "--orderings", "5", "--scorer", "fpc"}, "tessaly: --scorer: fpc not in {"},
        {{"--data", "xA_1", "--orderings", "5", "--model", "hky"}, "tessaly: --model: hky not in {"},
        {{"--data", "xA_1", "--orderings", "5", "--model", "jc"},
         "tessaly: --model goes with --scorer four-point or ml"},
        {{"--data", "xA_1", "--orderings", "5", "--weights"}, "tessaly: --weights goes with --scorer ml"},
        {{"--data", "xA_1", "--orderings", "5", "--scorer", "four-point", "--weights"},
         "tessaly: --weights goes with --scorer ml"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        TempFolder work;
        prepareSixTaxa(work);
        const auto before = folderContents(work.path());
        const ProgramResult run = runWith(work, c.options);
        EXPECT_EQ(run.status, 2);
        const auto lines = messageLines(run.err);
        ASSERT_EQ(lines.size(), 1u) << run.err;
        EXPECT_EQ(lines[0].rfind(c.message, 0), 0u) << lines[0];
        EXPECT_NE(lines[0].find("see tessaly --help"), std::string::npos) << lines[0];
        EXPECT_EQ(folderContents(work.path()), before);
    }
}

TEST(Options, NumbersReadDecimalAsTheDialogueAndTheVariablesReadThem)
{
    // A leading zero is no octal: "010" is ten however it is given.
    TempFolder told;
    prepareSixTaxa(told);
    ASSERT_EQ(runWith(told, {"--data", "xA_1", "--orderings", "010", "--seed", "010", "--threads", "02"}).status, 0);
    TempFolder asked;
    prepareSixTaxa(asked);
    const ProgramResult dialogue = runTessaly(asked, "xA_1\nn\n010\n\n\n", {{"TESSALY_SEED", "010"}});
    ASSERT_EQ(dialogue.status, 0) << dialogue.err;
    TempFolder plain;
    prepareSixTaxa(plain);
    ASSERT_EQ(runWith(plain, {"--data", "xA_1", "--orderings", "10", "--seed", "10"}).status, 0);

    EXPECT_EQ(runFiles(told), runFiles(plain));
    EXPECT_EQ(runFiles(asked), runFiles(plain));
    const auto summary = nlohmann::json::parse(readFile(told / "Summary_xA_1"));
    EXPECT_EQ(summary["settings"]["seed"].get<unsigned>(), 10u);
    EXPECT_EQ(summary["settings"]["orderings"].get<int>(), 10);
    EXPECT_EQ(summary["threads"].get<int>(), 2);
    // Beyond the time and the threads, the summary is that of any thread count.
    auto withoutRun = [](nlohmann::json json) {
        json.erase("finished");
        json.erase("threads");
        return json;
    };
    EXPECT_EQ(withoutRun(summary), withoutRun(nlohmann::json::parse(readFile(plain / "Summary_xA_1"))));
}

TEST(Options, AVariableIsReadOnlyWhenItsOptionIsAbsent)
{
    TempFolder plain;
    prepareSixTaxa(plain);
    ASSERT_EQ(runWith(plain, {"--data", "xA_1", "--orderings", "10", "--seed", "3", "--threads", "2"}).status, 0);
    // The values are malformed in different ways: empty, not a number, hexadecimal, or below the
    // lowest value allowed. One variable is set at a time, so the single message expected later
    // can be tied to its name.
    const Environment badValues[] = {
        {{"TESSALY_SEED", ""}}, {{"TESSALY_SEED", "abc"}}, {{"TESSALY_SEED", "0x10"}},
        {{"TESSALY_THREADS", "0"}}, {{"TESSALY_THREADS", "many"}},
    };
    for (const Environment& environment : badValues) {
        SCOPED_TRACE(environment[0].first + "=" + environment[0].second);
        TempFolder work;
        prepareSixTaxa(work);
        // Both --seed and --threads are given, so whichever variable is bad, its option is present
        // and the value must not even be checked.
        const ProgramResult run =
            runWith(work, {"--data", "xA_1", "--orderings", "10", "--seed", "3", "--threads", "2"}, environment);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(runFiles(work), runFiles(plain));

        // Without its option the variable is read, and refused.
        TempFolder refused;
        prepareSixTaxa(refused);
        const auto before = folderContents(refused.path());
        // Leaving out both options exposes the bad variable. The status is 1 and not 2, as the
        // command line itself is well formed.
        const ProgramResult alone = runWith(refused, {"--data", "xA_1", "--orderings", "10"}, environment);
        EXPECT_EQ(alone.status, 1);
        const auto lines = messageLines(alone.err);
        ASSERT_EQ(lines.size(), 1u) << alone.err;
        EXPECT_EQ(lines[0].rfind("tessaly: " + environment[0].first + " must be a whole number from ", 0), 0u)
            << lines[0];
        EXPECT_EQ(folderContents(refused.path()), before);
    }
}

TEST(Options, TheScorerIsTheOptionsOrElseTheVariables)
{
    const std::vector<std::string> run{"--data", "xA_1", "--orderings", "10", "--seed", "3"};
    auto with = [&run](std::vector<std::string> more) {
        more.insert(more.begin(), run.begin(), run.end());
        return more;
    };
    TempFolder told;
    prepareSixTaxa(told);
    ASSERT_EQ(runWith(told, with({"--scorer", "four-point"}), {{"TESSALY_SCORER", "nonsense"}}).status, 0);
    TempFolder byVariable;
    prepareSixTaxa(byVariable);
    ASSERT_EQ(runWith(byVariable, run, {{"TESSALY_SCORER", "four-point"}}).status, 0);
    EXPECT_EQ(runFiles(byVariable), runFiles(told));
    // The dialogue asks what it always asked.
    TempFolder asked;
    prepareSixTaxa(asked);
    const ProgramResult dialogue = runTessaly(asked, "xA_1\nn\n10\n\n\n", {{"TESSALY_SEED", "3"}, {"TESSALY_SCORER", "four-point"}});
    ASSERT_EQ(dialogue.status, 0) << dialogue.err;
    EXPECT_EQ(runFiles(asked), runFiles(told));

    TempFolder likelihood;
    prepareSixTaxa(likelihood);
    const ProgramResult ml = runWith(likelihood, with({"--scorer", "ml"}));
    ASSERT_EQ(ml.status, 0) << ml.err;
    EXPECT_EQ(readFile(likelihood / "outtree_xA_1"), readFile(told / "outtree_xA_1"));  // the caterpillar, either way

    TempFolder weighted;
    prepareSixTaxa(weighted);
    const ProgramResult mlw = runWith(weighted, with({"--weights"}), {{"TESSALY_SCORER", "ml"}});
    ASSERT_EQ(mlw.status, 0) << mlw.err;
    EXPECT_NE(mlw.err.find("tessaly: note: the quartets are scored by ml, jc, weights\n"), std::string::npos);
    const auto summary = nlohmann::json::parse(readFile(weighted / "Summary_xA_1"));
    EXPECT_EQ(summary["settings"]["scorer"].get<std::string>(), "ml");
    EXPECT_EQ(summary["settings"]["model"].get<std::string>(), "jc");
    EXPECT_EQ(summary["settings"]["weights"].get<std::string>(), "yes");
    EXPECT_EQ(nlohmann::json::parse(readFile(told / "Summary_xA_1"))["settings"]["scorer"].get<std::string>(),
              "four-point");
    EXPECT_EQ(readFile(weighted / "outtree_xA_1"), readFile(told / "outtree_xA_1"));

    TempFolder refused;
    prepareSixTaxa(refused);
    const ProgramResult bad = runWith(refused, run, {{"TESSALY_SCORER", "fpc"}});
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(messageLines(bad.err),
              std::vector<std::string>{"tessaly: TESSALY_SCORER must be invariants, four-point or ml, not 'fpc'"});
    const ProgramResult model = runWith(refused, with({"--model", "k2p"}), {{"TESSALY_SCORER", "invariants"}});
    EXPECT_EQ(model.status, 2);
}

// Each case passes the check of the command line and fails on what the files hold or on the size
// of the work. The single message and the unchanged folder show that the run stops before it
// writes anything.
TEST(Options, WhatWouldFailLaterIsRefusedBeforeTheFirstDataSet)
{
    struct Case {
        std::vector<std::string> options;
        std::string message;
    };
    // The count for twelve taxa, 19958400, equals 12!/24 and is nearly twice the limit of 10^7, so
    // exhaustive mode stops there unless forced. The 20 sites of that data set play no part in the
    // count.
    const Case cases[] = {
        {{"--data", "xA_1", "--orderings", "5", "--reference", "missing.tree"},
         "tessaly: the reference tree file missing.tree is missing"},
        {{"--data", "xA_1", "--orderings", "5", "--reference", "other.tree"},
         "tessaly: the reference tree other.tree and data set 1 do not hold the same taxa (t5, u5 only in one of "
         "them), so treedist could not compare them"},
        {{"--data", "xA_12", "--exhaustive"},
         "tessaly: data set 1 of xA_12: exhaustive mode would write 19958400 trees (1.82 GB of intree), more than "
         "10^7; give --force to run it all the same"},
        {{"--data", "missing", "--orderings", "5"}, "tessaly: the data file missing cannot be opened"},
        {{"--data", "xA_1", "--orderings", "5", "--reference", "loop.tree"},
         "tessaly: the reference tree file loop.tree cannot be read: Too many levels of symbolic links"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        TempFolder work;
        prepareSixTaxa(work);
        // The data sets hold t0 to t5, while this tree has u5 in place of t5. Both sides have six
        // taxa, so comparing the numbers alone would miss it, and the message has to name t5 and
        // u5.
        writeFile(work / "other.tree", "((t0,t1),(t2,t3),(t4,u5));\n");
        writeFile(work / "xA_12", dataFileText({caterpillarData(taxonNames(12), 20, 1)}));
        writeFile(work / "AA.tree", caterpillarTree(taxonNames(6)));
        // The two links point at each other, so opening either one fails with the system's error
        // for too many links, not with the one for a missing file. A link may be created before
        // its target exists, so the order of these two lines does not matter.
        fs::create_symlink("loop2.tree", work / "loop.tree");
        fs::create_symlink("loop.tree", work / "loop2.tree");
        const auto before = folderContents(work.path());
        const ProgramResult run = runWith(work, c.options);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(messageLines(run.err), std::vector<std::string>{c.message});
        EXPECT_EQ(folderContents(work.path()), before);
    }
}

// For most cases a valid tree is put under the name in question, so its contents give no reason
// for the refusal and the name alone has to. The folder is compared afterwards to show that the
// tree is still there.
TEST(Options, AReferenceTreeUnderANameTheRunOrSetUpWritesIsRefusedAndKeepsItsTree)
{
    // treedist's own scratch files, the results, the report and the summary,
    // the consensus and support files, the checkpoint, PHYLIP's log, and set-up's files: each would lose
    // the tree, or the run would fail only after all the work.
    const std::pair<const char*, const char*> cases[] = {
        {"outtree", "the run writes"},          {"intree", "the run writes"},
        {"intree2", "the run writes"},          {"outfile", "the run writes"},
        {"phylip.log", "the run writes"},       {"treedistanswers.txt", "the run writes"},
        {"treedistresults.txt", "the run writes"}, {"RESULTS_xA_1", "the run writes"},
        {"Average_xA_1", "the run writes"},     {"Summary_xA_1", "the run writes"},
        {"outtree_xA_1", "the run writes"},     {"Support_xA_1", "the run writes"},
        {"Resume_xA_1", "the run writes"},      {"yes.txt", "tessaly-setup writes"},
        {"./treedistLocation.txt", "tessaly-setup writes"},
    };
    for (const auto& [name, writer] : cases) {
        SCOPED_TRACE(name);
        TempFolder work;
        prepareSixTaxa(work);
        const std::string tree = readFile(work / "AA.tree");
        // The message quotes the name as it was given but calls the file by its bare name. For
        // ./treedistLocation.txt the two differ, which shows that a path in front does not hide
        // the clash.
        const std::string own = fs::path(name).filename().string();
        // The set-up files are not overwritten with a tree, so the folder stays set up and these
        // names must be refused without a tree behind them.
        if (own.find("Location") == std::string::npos && own != "yes.txt")
            writeFile(work / own, tree);
        const auto before = folderContents(work.path());

        const ProgramResult run = runWith(work, {"--data", "xA_1", "--orderings", "5", "--reference", name});

        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(messageLines(run.err),
                  std::vector<std::string>{std::string("tessaly: the reference tree file ") + name +
                                           " is the working folder's " + own + ", which " + writer +
                                           ": keep the tree under a name of its own"});
        EXPECT_EQ(folderContents(work.path()), before);
    }
}

TEST(Options, AChosenReferenceTreeThatLinksToAFileOfTheRunIsRefusedAndKeepsItsTree)
{
    TempFolder work;
    prepareSixTaxa(work);
    // The tree itself now lies under outtree, which the run overwrites, and AA.tree only links to
    // it. Checking the name AA.tree would find nothing wrong, so the program has to follow the
    // link to the file behind it.
    fs::rename(work / "AA.tree", work / "outtree");
    fs::create_symlink("outtree", work / "AA.tree");
    const auto before = folderContents(work.path());

    const ProgramResult run = runWith(work, {"--data", "xA_1", "--orderings", "5"});

    EXPECT_EQ(run.status, 1);
    // Only the last line is compared, since notes may come before the error.
    EXPECT_EQ(messageLines(run.err).back(), "tessaly: the reference tree file AA.tree that xA_1 selects is the "
                                            "working folder's outtree, which the run writes: keep the tree under a "
                                            "name of its own");
    EXPECT_EQ(folderContents(work.path()), before);
}

TEST(Options, ASecondRunInTheSameFolderIsRefusedAtOnce)
{
    TempFolder work;
    prepareSixTaxa(work);
    const auto before = folderContents(work.path());
    // The folder held as a running tessaly holds it.
    const int folder = open(work.path().c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(folder, 0);
    ASSERT_EQ(flock(folder, LOCK_EX | LOCK_NB), 0);
    // Both ways of starting must be refused. The empty output shows that the dialogue checks the
    // lock before it asks its first question.
    for (const bool dialogue : {false, true}) {
        const ProgramResult run = dialogue ? runTessaly(work, "xA_1\nn\n5\n\n\n")
                                           : runWith(work, {"--data", "xA_1", "--orderings", "5"});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(messageLines(run.err),
                  std::vector<std::string>{"tessaly: another tessaly run, or a program started by one, is working in " +
                                           fs::canonical(work.path()).string() +
                                           "; its files have fixed names, so wait for it or run in another folder"});
        EXPECT_EQ(folderContents(work.path()), before);
    }
    close(folder);
}

TEST(Options, EarlierResultsAreRefusedCountedWithAppendOrMovedAsideWithFresh)
{
    TempFolder work;
    prepareSixTaxa(work);
    const std::vector<std::string> run{"--data", "xA_1", "--orderings", "10", "--seed", "3"};
    ASSERT_EQ(runWith(work, run).status, 0);
    const std::string firstTrees = readFile(work / "outtree_xA_1");
    const std::string firstReport = readFile(work / "Average_xA_1");

    expectRefusedUntouched(work, run,
                           "tessaly: outtree_xA_1 holds the consensus trees of a finished run: give --fresh to move "
                           "its files aside, or --append to count its trees with this run's");
    // Those of a run on other data are not offered to be counted.
    const std::string data = readFile(work / "xA_1");
    writeFile(work / "xA_1", data + "\n");
    expectRefusedUntouched(work, run,
                           "tessaly: outtree_xA_1 holds the consensus trees of a finished run on other data "
                           "(Resume_xA_1: its size): give --fresh to move its files aside and start over; --append "
                           "would count those trees with this run's");
    writeFile(work / "xA_1", data);

    std::vector<std::string> append = run;
    append.push_back("--append");
    const ProgramResult again = runWith(work, append);
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_NE(again.err.find("tessaly: note: outtree_xA_1 holds 3 consensus trees of earlier runs; the report "
                             "counts them together with this run's"),
              std::string::npos)
        << again.err;
    EXPECT_EQ(linesOf(readFile(work / "outtree_xA_1")).size(), 6u);

    std::vector<std::string> fresh = run;
    fresh.push_back("--fresh");
    for (const std::string suffix : {".1", ".2"}) {
        SCOPED_TRACE(suffix);
        const std::string before = readFile(work / "outtree_xA_1");
        const std::string results = readFile(work / "RESULTS_xA_1");
        const ProgramResult moved = runWith(work, fresh);
        ASSERT_EQ(moved.status, 0) << moved.err;
        EXPECT_EQ(readFile(work / ("outtree_xA_1" + suffix)), before);
        // The earlier distances are moved aside too, not deleted.
        EXPECT_EQ(readFile(work / ("RESULTS_xA_1" + suffix)), results);
        EXPECT_TRUE(fs::exists(work / ("Average_xA_1" + suffix)));
        EXPECT_TRUE(fs::exists(work / ("Summary_xA_1" + suffix)));
        EXPECT_TRUE(fs::exists(work / ("Support_xA_1" + suffix)));
        EXPECT_TRUE(fs::exists(work / ("Resume_xA_1" + suffix)));
        EXPECT_EQ(readFile(work / "outtree_xA_1"), firstTrees);
        EXPECT_EQ(readFile(work / "Average_xA_1"), firstReport);
    }
}

TEST(Options, TheSummaryHoldsTheSettingsAndTheFiguresOfTheReport)
{
    TempFolder work;
    prepareSixTaxa(work);
    // Without a seed the clock's is used and shown, so the run can be repeated.
    const ProgramResult run = runWith(work, {"--data", "xA_1", "--orderings", "20", "--threads", "2"},
                                      {{"TESSALY_SEED", ""}});
    ASSERT_NE(run.status, 0);  // an empty TESSALY_SEED is malformed
    // A variable set to an empty text still counts as set and is refused, as the run above shows.
    // Only env -u removes it, so that the program takes its seed from the clock.
    const ProgramResult clocked = runProgram("/usr/bin/env", {"-u", "TESSALY_SEED", TESSALY_BIN, "--data", "xA_1",
                                                              "--orderings", "20", "--threads", "2"},
                                             "", work.path());
    ASSERT_EQ(clocked.status, 0) << clocked.err;
    const auto seedAt = clocked.err.find("tessaly: note: seed ");
    ASSERT_NE(seedAt, std::string::npos) << clocked.err;
    // The text searched for is 20 characters long, so the seed starts at seedAt + 20 and ends
    // before the next space. With seedAt 0 and the seed 123, that space is at 23, and the length
    // is 23 - 0 - 20 = 3.
    const std::string seed = clocked.err.substr(seedAt + 20, clocked.err.find(' ', seedAt + 20) - seedAt - 20);

    const auto summary = nlohmann::json::parse(readFile(work / "Summary_xA_1"));
    EXPECT_EQ(summary["settings"]["seed"].get<unsigned>(), std::stoul(seed));
    EXPECT_TRUE(summary["settings"]["seed_from_clock"].get<bool>());
    EXPECT_EQ(summary["settings"]["orderings"].get<int>(), 20);
    EXPECT_EQ(summary["settings"]["reference"].get<std::string>(), "AA.tree");
    EXPECT_EQ(summary["settings"]["reference_chosen_by"].get<std::string>(), "data file name");
    ASSERT_EQ(summary["data_sets"].size(), 3u);
    EXPECT_EQ(summary["data_sets"][0]["taxa"].get<int>(), 6);
    EXPECT_EQ(summary["data_sets"][0]["sites"].get<int>(), 300);
    const auto& report = summary["report"];
    EXPECT_EQ(report["consensus_trees"].get<int>(), 3);
    const auto distances = report["distances"].get<std::vector<long long>>();
    ASSERT_EQ(distances.size(), 3u);
    // The zeros are counted again from the listed distances, so the figure in the summary and the
    // first words of the report file are both checked against the same data.
    const int zeros = static_cast<int>(std::count(distances.begin(), distances.end(), 0LL));
    EXPECT_EQ(report["zeros"].get<int>(), zeros);
    EXPECT_EQ(readFile(work / "Average_xA_1").rfind(std::to_string(zeros) + " zeros = ", 0), 0u);

    // The seed shown repeats the run.
    const std::string first = readFile(work / "outtree_xA_1");
    // The run before is finished, so --fresh is needed to get past it. The number of threads is
    // left out here and need not match for the trees to be the same.
    ASSERT_EQ(runWith(work, {"--data", "xA_1", "--orderings", "20", "--seed", seed, "--fresh"}).status, 0);
    EXPECT_EQ(readFile(work / "outtree_xA_1"), first);
}

TEST(Options, TheReferenceTreeThatTheNameChoosesIsNamed)
{
    TempFolder work;
    prepareSixTaxa(work);
    const std::string note = "tessaly: note: the reference tree is AA.tree, which the data file name xA_1 chooses by "
                             "its second and third characters; --reference names another";

    const ProgramResult chosen = runWith(work, {"--data", "xA_1", "--orderings", "5", "--seed", "1"});
    ASSERT_EQ(chosen.status, 0) << chosen.err;
    // The closing line names the files written.
    EXPECT_EQ(messageLines(chosen.err),
              (std::vector<std::string>{note, "tessaly: note: written: outtree_xA_1, Support_xA_1, Average_xA_1, "
                                              "RESULTS_xA_1, Summary_xA_1, Resume_xA_1, Log_xA_1, phylip.log"}));

    const ProgramResult given =
        runWith(work, {"--data", "xA_1", "--orderings", "5", "--seed", "1", "--fresh", "--reference", "AA.tree"});
    ASSERT_EQ(given.status, 0) << given.err;
    EXPECT_EQ(given.err.find("tessaly: note: the reference tree is"), std::string::npos) << given.err;
    const auto summary = nlohmann::json::parse(readFile(work / "Summary_xA_1"));
    EXPECT_EQ(summary["settings"]["reference"].get<std::string>(), "AA.tree");
    EXPECT_EQ(summary["settings"]["reference_chosen_by"].get<std::string>(), "option");

    // The dialogue's texts stay as they are.
    const ProgramResult dialogue = runTessaly(work, "xA_1\nn\n5\n\n\n");
    ASSERT_EQ(dialogue.status, 0) << dialogue.err;
    EXPECT_EQ(dialogue.err.find("tessaly: note: the reference tree is"), std::string::npos) << dialogue.err;
}

TEST(Options, ADataFileNameThatIsNoUtf8GivesAValidSummary)
{
    TempFolder work;
    prepareSixTaxa(work);
    // "résumé.txt" in Latin-1.
    const std::string name = "r\xe9sum\xe9.txt";
    fs::copy_file(work / "xA_1", work / name);
    const ProgramResult run = runWith(work, {"--data", name, "--orderings", "10", "--seed", "2", "--reference",
                                             "AA.tree"});
    ASSERT_EQ(run.status, 0) << run.err;
    const auto summary = nlohmann::json::parse(readFile(work / ("Summary_" + name)));
    // JSON text has to be valid UTF-8, so each of the two bytes E9 appears as the replacement
    // character U+FFFD, which is EF BF BD in UTF-8. The file names on disk keep the original
    // bytes, as the paths used here show.
    EXPECT_EQ(summary["settings"]["data"].get<std::string>(), "r\xef\xbf\xbdsum\xef\xbf\xbd.txt");
    EXPECT_EQ(summary["report"]["consensus_trees"].get<int>(), 3);
    EXPECT_EQ(linesOf(readFile(work / ("outtree_" + name))).size(), 3u);
    // Every line of the checkpoint is valid JSON too, and it knows the data
    // file again.
    for (const std::string& line : linesOf(readFile(work / ("Resume_" + name))))
        EXPECT_TRUE(nlohmann::json::accept(line)) << line;
    // The same command is given again without --fresh. It must be refused as a finished run, not
    // as one with other settings, although the name cannot be written to JSON unchanged.
    const ProgramResult again = runWith(work, {"--data", name, "--orderings", "10", "--seed", "2", "--reference",
                                               "AA.tree"});
    EXPECT_EQ(again.status, 1);
    EXPECT_NE(again.err.find("holds the consensus trees of a finished run"), std::string::npos) << again.err;
}

} // namespace
} // namespace tessaly::test
