// Long runs: the support of the consensus trees' splits, and a run that was
// stopped going on from its checkpoint to the files of an unbroken run.
#include "tests/e2e/E2eSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <csignal>
#include <regex>
#include <set>
#include <sstream>

namespace tessaly::test {
namespace {

ProgramResult runWith(const TempFolder& work, const std::vector<std::string>& arguments)
{
    return runProgram(TESSALY_BIN, arguments, "", work.path());
}

// Three data sets of eight taxa, the last with few sites, so that its
// consensus tree has weak splits.
void prepareEightTaxa(const TempFolder& work)
{
    const auto leaves = taxonNames(8);
    prepareWorkFolder(work, "xA_8",
                      dataFileText({caterpillarData(leaves, 400, 1), caterpillarData(leaves, 200, 2),
                                    caterpillarData(leaves, 40, 3, 120)}),
                      caterpillarTree(leaves));
}

// The counts of consense's outfile under "Sets included in the consensus
// tree": how many of the trees hold each split.
std::vector<double> setsIncluded(const std::string& outfile)
{
    std::vector<double> counts;
    std::istringstream in(outfile.substr(outfile.find("Sets included in the consensus tree")));
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line) && line.find("Sets NOT included") == std::string::npos) {
        std::smatch match;
        if (std::regex_match(line, match, std::regex(R"(^[.* ]+\s+([0-9.]+)\s*$)")))
            counts.push_back(std::stod(match[1]));
    }
    return counts;
}

TEST(SupportValues, EveryConsensusTreeWithTheShareOfTreesThatHoldEachSplit)
{
    TempFolder work;
    prepareEightTaxa(work);
    const ProgramResult run = runWith(work, {"--data", "xA_8", "--orderings", "40", "--seed", "3"});
    ASSERT_EQ(run.status, 0) << run.err;

    const auto consensus = linesOf(readFile(work / "outtree_xA_8"));
    const auto support = linesOf(readFile(work / "Support_xA_8"));
    ASSERT_EQ(consensus.size(), 3u);
    ASSERT_EQ(support.size(), 3u);
    const std::regex label(R"(\)([0-9.]+))");
    for (std::size_t k = 0; k < 3; ++k)  // the same tree, labelled
        EXPECT_EQ(std::regex_replace(support[k], label, ")"), consensus[k]) << support[k];

    // The last data set against consense's own report of it, in outfile.
    const std::vector<double> counts = setsIncluded(readFile(work / "outfile"));
    ASSERT_FALSE(counts.empty());
    std::set<double> fromConsense;
    double total = 0;
    for (double count : counts) {
        fromConsense.insert(count / 40 * 100);
        total += count / 40 * 100;
    }
    std::set<double> labels;
    const std::string& lastLine = support[2];
    for (auto it = std::sregex_iterator(lastLine.begin(), lastLine.end(), label); it != std::sregex_iterator(); ++it)
        labels.insert(std::stod((*it)[1]));
    EXPECT_EQ(labels, fromConsense) << support[2];
    EXPECT_LT(*labels.begin(), 100) << "a data set of weak splits";

    const auto summary = nlohmann::json::parse(readFile(work / "Summary_xA_8"));
    const auto& last = summary["data_sets"][2];
    EXPECT_EQ(last["splits"].get<std::size_t>(), counts.size());
    EXPECT_DOUBLE_EQ(last["mean_support"].get<double>(), total / static_cast<double>(counts.size()));
    for (const auto& set : summary["data_sets"])
        EXPECT_LE(set["splits"].get<int>(), 8 - 3);
}

// Four data sets of ten taxa, and a consense that, the first time it runs
// for data set `stopAt`, sends `signal` to tessaly (a killed tessaly gets no
// consense) once the data sets before it are done: the consense of several
// data sets runs at once, each in a folder that ends in its number. The
// consense of data set `holdAt` waits some ten seconds first, so that a run
// the test stops from outside is still at work when the signal comes.
const std::vector<std::string> RUN{"--data", "xA_R", "--orderings", "300", "--seed", "5", "--threads", "2"};

void prepareStoppingRun(const TempFolder& work, int stopAt, const std::string& signal, int holdAt = 0)
{
    const auto leaves = taxonNames(10);
    std::vector<DataSet> sets;
    for (unsigned k = 1; k <= 4; ++k)
        sets.push_back(caterpillarData(leaves, 300, k, 80));
    prepareWorkFolder(work, "xA_R", dataFileText(sets), caterpillarTree(leaves));
    const fs::path consense = work / "stopper" / "consense";
    const std::string stopped = (work / "stopper" / "stopped").string();
    const std::string checkpoint = (work / "Resume_xA_R").string();
    const std::string held = (work / "stopper" / "held").string();
    writeScript(consense, "if [ ${PWD##*-} -eq " + std::to_string(holdAt) + " ] && [ ! -e '" + held + "' ]; then\n"
                          "  touch '" + held + "'\n"
                          "  i=0; while [ $i -lt 1000 ]; do sleep 0.01; i=$((i + 1)); done\n"
                          "fi\n"
                          "if [ ${PWD##*-} -eq " + std::to_string(stopAt) + " ] && [ ! -e '" + stopped + "' ]; then\n"
                          "  touch '" + stopped + "'\n"
                          "  until [ $(grep -o '\"done\":[[][^\"]*' '" + checkpoint + "' 2>/dev/null | grep -o '[[][0-9]' | wc -l) -ge " +
                              std::to_string(stopAt - 1) + " ]; do sleep 0.01; done\n"
                          "  kill -" + signal + " $PPID\n"
                          "  [ " + signal + " = KILL ] && exit 1\n"
                          "fi\n"
                          "exec " PHYLIP_DIR "/bin/consense\n");
    writeFile(work / "consenseLocation.txt", consense.string() + " < yes.txt\n");
}

// The files of a run that must be those of an unbroken run: all but the
// stopping consense, PHYLIP's screen log and the run's log (this run's
// only, with its times), the checkpoint (it stamps the data file, whose
// time is the folder's own) and the time the summary was written.
std::map<std::string, std::string> comparedFiles(const TempFolder& work)
{
    auto files = folderContents(work.path());
    for (const char* name : {"stopper", "stopper/consense", "stopper/stopped", "stopper/held",
                             "consenseLocation.txt", "phylip.log", "Log_xA_R", "Resume_xA_R"})
        files.erase(name);
    auto summary = nlohmann::json::parse(files.at("Summary_xA_R"));
    summary.erase("finished");
    files["Summary_xA_R"] = summary.dump();
    return files;
}

TEST(Resume, AStoppedRunGoesOnToTheFilesOfAnUnbrokenRun)
{
    TempFolder unbroken;
    prepareStoppingRun(unbroken, 0, "INT");
    ASSERT_EQ(runWith(unbroken, RUN).status, 0);
    const auto expected = comparedFiles(unbroken);

    struct Case {
        const char* what;
        const char* signal;
        int consenseRun;          // stop while this consense runs, or
        const char* outputLine;   // as soon as this line is out
        int holdAt = 0;           // the data set whose consense waits
    };
    const Case cases[] = {
        {"SIGINT while consense runs for data set 2", "INT", 2, nullptr},
        {"SIGKILL while consense runs for data set 3", "KILL", 3, nullptr},
        {"SIGKILL while consense runs for data set 1, before any checkpoint", "KILL", 1, nullptr},
        // Data sets finish side by side, and a data set's line is out only
        // once those before it are finished: the consense of the data set
        // named waits, so that the run cannot end before the signal.
        {"SIGINT during the table and trees of data set 3", "INT", 0, "Working on tree 3 ", 3},
        {"SIGKILL between data sets 1 and 2, or early in data set 2", "KILL", 0, "Working on tree 2 ", 2},
        {"SIGKILL during the last data set", "KILL", 0, "Working on tree 4 ", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder work;
        prepareStoppingRun(work, c.consenseRun, c.signal, c.holdAt);
        {
            StartedProgram run(TESSALY_BIN, RUN, "", work.path());
            if (c.outputLine) {
                waitUntil([&] { return run.outSoFar().find(c.outputLine) != std::string::npos; },
                          std::chrono::seconds(60));
                kill(run.pid(), std::string(c.signal) == "KILL" ? SIGKILL : SIGINT);
            }
            const ProgramResult stopped = run.wait();
            EXPECT_NE(stopped.status, 0) << stopped.err;
        }
        const ProgramResult resumed = runWith(work, RUN);
        ASSERT_EQ(resumed.status, 0) << resumed.err;
        EXPECT_EQ(comparedFiles(work), expected);
        if (c.consenseRun >= 2) {
            // The data sets done are not worked on again: those before the
            // stopping consense, and after SIGINT also it and those behind
            // it whose consense ended well before the signal reached it.
            std::smatch note;
            ASSERT_TRUE(std::regex_search(resumed.err, note,
                                          std::regex("tessaly: note: going on with the run of xA_R after data set "
                                                     "([0-9]) of 4 \\(Resume_xA_R\\)")))
                << resumed.err;
            const int done = std::stoi(note[1]);
            if (std::string(c.signal) == "KILL")
                EXPECT_EQ(done, c.consenseRun - 1);
            else
                EXPECT_GE(done, c.consenseRun - 1);
            if (done < 4)
                EXPECT_EQ(resumed.out.rfind("Working on tree " + std::to_string(done + 1) + " ", 0), 0u) << resumed.out;
            else
                EXPECT_EQ(resumed.out.find("Working on tree "), std::string::npos) << resumed.out;
        }
    }
}

TEST(Resume, AStoppedRunWhoseConsensusTreesAreGoneStartsOver)
{
    TempFolder unbroken;
    prepareStoppingRun(unbroken, 0, "INT");
    ASSERT_EQ(runWith(unbroken, RUN).status, 0);

    // As a workflow removes the files it expects of a job that failed.
    TempFolder work;
    prepareStoppingRun(work, 3, "KILL");
    ASSERT_NE(runWith(work, RUN).status, 0);
    fs::remove(work / "outtree_xA_R");
    const ProgramResult again = runWith(work, RUN);
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_NE(again.err.find("tessaly: note: Support_xA_R of an earlier run moved to Support_xA_R.1"),
              std::string::npos)
        << again.err;
    EXPECT_EQ(linesOf(readFile(work / "Support_xA_R.1")).size(), 2u);  // the stopped run's
    EXPECT_TRUE(fs::exists(work / "Resume_xA_R.1"));
    auto files = comparedFiles(work);
    files.erase("Support_xA_R.1");
    files.erase("Resume_xA_R.1");
    EXPECT_EQ(files, comparedFiles(unbroken));
}

TEST(Resume, AChangedDataFileOrOtherSettingsAreRefusedAndTouchNothing)
{
    TempFolder work;
    prepareStoppingRun(work, 3, "KILL");
    ASSERT_NE(runWith(work, RUN).status, 0);

    struct Case {
        std::vector<std::string> options;
        std::string message;
    };
    const Case cases[] = {
        {{"--data", "xA_R", "--orderings", "200", "--seed", "6"},
         "tessaly: Resume_xA_R holds the run of xA_R that stopped after data set 2 of 4 with other settings "
         "(orderings 300, now orderings 200; seed 5, now 6): give its settings to go on with it, or --fresh to "
         "move its files aside and start over"},
        {{"--data", "xA_R", "--exhaustive", "--seed", "5", "--reference", "BB.tree"},
         "tessaly: Resume_xA_R holds the run of xA_R that stopped after data set 2 of 4 with other settings "
         "(orderings 300, now exhaustive mode; reference AA.tree, now BB.tree): give its settings to go on with "
         "it, or --fresh to move its files aside and start over"},
        {{"--data", "xA_R", "--orderings", "300", "--seed", "5", "--alphabet", "dna"},
         "tessaly: Resume_xA_R holds the run of xA_R that stopped after data set 2 of 4 with other settings "
         "(alphabet bytes, now dna): give its settings to go on with it, or --fresh to move its files aside and "
         "start over"},
    };
    for (const Case& c : cases)
        expectRefusedUntouched(work, c.options, c.message);

    // The reference tree file rewritten with another tree: the data sets
    // done counted their quartet errors against the tree it held.
    const std::string reference = readFile(work / "AA.tree");
    writeFile(work / "AA.tree", caterpillarTree(swapped(taxonNames(10), 0, 9)));
    expectRefusedUntouched(work, RUN,
                           "tessaly: Resume_xA_R holds the run of xA_R that stopped after data set 2 of 4 with other "
                           "settings (reference AA.tree holds another tree than when the run stopped): give its "
                           "settings to go on with it, or --fresh to move its files aside and start over");
    writeFile(work / "AA.tree", reference);

    // One character of the data file changed, its size the same.
    std::string data = readFile(work / "xA_R");
    const std::size_t site = data.find('\n') + 4;
    data[site] = data[site] == 'A' ? 'C' : 'A';
    writeFile(work / "xA_R", data);
    expectRefusedUntouched(work, RUN,
                           "tessaly: Resume_xA_R holds the run of xA_R that stopped after data set 2 of 4, but the "
                           "data file changed since (its contents): give --fresh to move its files aside and start "
                           "over");
}

// The checkpoint's lines, each with its line end.
std::vector<std::string> checkpointLines(const TempFolder& work)
{
    std::vector<std::string> lines = linesOf(readFile(work / "Resume_xA_R"));
    for (std::string& line : lines)
        line += "\n";
    return lines;
}

std::string joinedLines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line;
    return text;
}

TEST(Resume, ADamagedCheckpointIsRefusedAndTouchesNothing)
{
    TempFolder work;
    prepareStoppingRun(work, 3, "KILL");
    ASSERT_NE(runWith(work, RUN).status, 0);
    const std::vector<std::string> stopped = checkpointLines(work);
    ASSERT_EQ(stopped.size(), 3u);  // the run, data sets 1 and 2
    const std::string consensus = readFile(work / "outtree_xA_R");
    const std::string lineOne = consensus.substr(0, consensus.find('\n') + 1);
    auto withSize = [&](const std::string& key, std::size_t size) {
        std::vector<std::string> lines = stopped;
        lines[2] = std::regex_replace(lines[2], std::regex("\"" + key + "\":[0-9]+"),
                                      "\"" + key + "\":" + std::to_string(size));
        return joinedLines(lines);
    };
    const struct {
        std::string what;
        std::string checkpoint;
        std::string message;
    } cases[] = {
        {"its only data-set line cut short", stopped[0] + stopped[1].substr(0, 20),
         "tessaly: Resume_xA_R holds a run of xA_R that records no data set done (its line was cut short), so its "
         "trees in outtree_xA_R cannot be told from earlier ones: give --fresh to move its files aside and start "
         "over"},
        {"a consensus size of 0", withSize("consensus_bytes", 0),
         "tessaly: its checkpoint records a size of outtree_xA_R (0 bytes) that holds 0 lines, fewer than the 2 data "
         "sets done, so that run cannot go on: give --fresh to move its files aside and start over"},
        {"a consensus size of one line", withSize("consensus_bytes", lineOne.size()),
         "tessaly: its checkpoint records a size of outtree_xA_R (" + std::to_string(lineOne.size()) +
             " bytes) that holds 1 lines, fewer than the 2 data sets done, so that run cannot go on: give --fresh to "
             "move its files aside and start over"},
        {"a support size within a line", withSize("support_bytes", 10),
         "tessaly: its checkpoint records a size of Support_xA_R (10 bytes) within a line, so that run cannot go "
         "on: give --fresh to move its files aside and start over"},
        {"a data-set line twice", stopped[0] + stopped[1] + stopped[1] + stopped[2],
         "tessaly: Resume_xA_R is damaged: its line for data set 2 of 4 records data set 1: give --fresh to move the "
         "run's files aside and start over"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(work / "Resume_xA_R", c.checkpoint);
        expectRefusedUntouched(work, RUN, c.message);
        EXPECT_EQ(readFile(work / "outtree_xA_R"), consensus);
    }
}

TEST(Resume, TheDataFileByAnotherNameIsTheSameFile)
{
    TempFolder unbroken;
    prepareStoppingRun(unbroken, 0, "INT");
    ASSERT_EQ(runWith(unbroken, RUN).status, 0);

    for (const std::string& name : {std::string("./xA_R"), std::string("WHOLE")}) {
        SCOPED_TRACE(name);
        TempFolder work;
        prepareStoppingRun(work, 3, "KILL");
        ASSERT_NE(runWith(work, RUN).status, 0);
        std::vector<std::string> options = RUN;
        options[1] = name == "WHOLE" ? fs::absolute(work / "xA_R").string() : name;
        const ProgramResult resumed = runWith(work, options);
        ASSERT_EQ(resumed.status, 0) << resumed.err;
        EXPECT_NE(resumed.err.find("tessaly: note: going on with the run of " + options[1] + " after data set 2 of 4"),
                  std::string::npos)
            << resumed.err;
        EXPECT_EQ(readFile(work / "outtree_xA_R"), readFile(unbroken / "outtree_xA_R"));
    }
}

TEST(Resume, TheDialogueAppendsAndSaysWhichCommandWouldGoOn)
{
    TempFolder work;
    prepareStoppingRun(work, 3, "KILL");
    ASSERT_NE(runWith(work, RUN).status, 0);
    ASSERT_EQ(linesOf(readFile(work / "outtree_xA_R")).size(), 2u);

    const ProgramResult asked =
        runProgram(TESSALY_BIN, {}, "xA_R\nn\n300\n\n\n", work.path(), {{"TESSALY_SEED", "5"}});
    ASSERT_EQ(asked.status, 0) << asked.err;
    EXPECT_NE(asked.err.find("tessaly: note: Resume_xA_R holds the run of xA_R that stopped after data set 2 of 4; "
                             "tessaly --data xA_R --orderings 300 --seed 5 --reference AA.tree would go on with it, "
                             "this run starts over and appends\n"),
              std::string::npos)
        << asked.err;
    EXPECT_EQ(linesOf(readFile(work / "outtree_xA_R")).size(), 6u);
    EXPECT_EQ(linesOf(readFile(work / "Support_xA_R")).size(), 6u);
}

} // namespace
} // namespace tessaly::test
