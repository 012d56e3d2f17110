// Stops tessaly runs with SIGINT and SIGTERM at the points where a user or
// a batch system stops them: the run ends with 128 + the signal, says where
// it stopped, and leaves the consensus file with whole lines only.
#include "FaultSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>

namespace tessaly::test {
namespace {

using ::testing::StartsWith;

// How long a test waits for a run to reach the point where it is stopped.
constexpr std::chrono::seconds REACH_LIMIT{60};

struct Signal {
    int number;
    std::string name;
};
const Signal SIGNALS[] = {{SIGINT, "SIGINT"}, {SIGTERM, "SIGTERM"}};

bool processExists(pid_t pid) { return kill(pid, 0) == 0; }

TEST(Interrupts, WhileConsenseRunsTheSignalIsHandedOnAndNothingIsAppendedForTheDataSet)
{
    for (const Signal& signal : SIGNALS) {
        SCOPED_TRACE(signal.name);
        FaultFolder folder;
        const fs::path pidFile = folder.fakes() / "sleeper.pid";
        folder.fakeConsense("echo $$ > '" + pidFile.string() + ".part'; mv '" + pidFile.string() + ".part' '" +
                            pidFile.string() + "'\nexec sleep 60\n");
        const auto before = filesUnder(folder.path());

        auto run = folder.start();
        ASSERT_TRUE(waitUntil([&] { return fs::exists(pidFile); }, REACH_LIMIT)) << "consense was not started";
        const pid_t consense = std::stoi(readFile(pidFile));
        kill(run->pid(), signal.number);
        const ProgramResult result = run->wait(REACH_LIMIT);
        if (result.timedOut)
            kill(consense, SIGKILL);

        EXPECT_EQ(result.status, 128 + signal.number);
        EXPECT_EQ(errorLine(result), "tessaly: interrupted by " + signal.name + " while consense ran for data set 2");
        EXPECT_FALSE(processExists(consense)) << "consense was left running";
        EXPECT_EQ(newConsensusLines(folder.path()).size(), 1u);
        expectEarlierFilesKept(before, folder.path());
    }
}

TEST(Interrupts, AfterADataSetTheRunStopsBeforeTheNextIsAppended)
{
    for (const Signal& signal : SIGNALS) {
        SCOPED_TRACE(signal.name);
        FaultFolder folder;
        // Data set 2 is large enough to be still at work when the signal
        // comes: its quartet table and trees take seconds.
        writeFile(folder / DATA_FILE, dataSet(5, 120, 1) + dataSet(60, 1000, 2) + dataSet(5, 120, 3));
        const auto before = filesUnder(folder.path());

        auto run = folder.start(ANSWERS, {{"TESSALY_THREADS", "2"}});
        ASSERT_TRUE(waitUntil([&] { return readFile(folder / CONSENSUS_FILE) != EARLIER_CONSENSUS; }, REACH_LIMIT))
            << "data set 1 was not finished";
        kill(run->pid(), signal.number);
        const ProgramResult result = run->wait(REACH_LIMIT);

        EXPECT_EQ(result.status, 128 + signal.number);
        EXPECT_THAT(errorLine(result), StartsWith("tessaly: interrupted by " + signal.name + " "));
        EXPECT_EQ(newConsensusLines(folder.path()).size(), 1u);
        expectEarlierFilesKept(before, folder.path());
    }
}

TEST(Interrupts, AtAPromptTheRunStopsWithTheSignalNotAsIfTheInputHadEnded)
{
    for (const Signal& signal : SIGNALS) {
        SCOPED_TRACE(signal.name);
        FaultFolder folder;
        const auto before = filesUnder(folder.path());

        // The user types the data file's name and then nothing.
        auto run = folder.start(DATA_FILE + "\n", {}, true);
        ASSERT_TRUE(waitUntil([&] { return run->outSoFar().find("(y or n) ") != std::string::npos; }, REACH_LIMIT))
            << "the mode question was not asked";
        kill(run->pid(), signal.number);
        const ProgramResult result = run->wait(REACH_LIMIT);

        EXPECT_EQ(result.status, 128 + signal.number);
        EXPECT_EQ(errorLine(result), "tessaly: interrupted by " + signal.name +
                                         " while waiting for the answer to the mode question");
        EXPECT_EQ(newConsensusLines(folder.path()).size(), 0u);
        expectEarlierFilesKept(before, folder.path());
    }
}

} // namespace
} // namespace tessaly::test
