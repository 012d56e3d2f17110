// Stops tessaly runs with SIGINT and SIGTERM at the points where a user or
// a batch system stops them: the run ends with 128 + the signal, says where
// it stopped, and leaves the consensus file with whole lines only.
#include "FaultSupport.h"

#include <gtest/gtest.h>

#include <csignal>

namespace tessaly::test {
namespace {

// How long a test waits for a run to reach the point where it is stopped.
constexpr std::chrono::seconds REACH_LIMIT{60};

struct Signal {
    int number;
    std::string name;
};
const Signal SIGNALS[] = {{SIGINT, "SIGINT"}, {SIGTERM, "SIGTERM"}};

bool processExists(pid_t pid) { return kill(pid, 0) == 0; }

TEST(Interrupts, WhileAnOutsideProgramRunsTheSignalIsHandedOnAndItsResultIsNotUsed)
{
    const struct {
        std::string program;
        std::string message;
        std::size_t linesAdded;
    } cases[] = {
        {"consense", "while consense ran for data set 2", 1},
        {"treedist", "while treedist ran", 3},
    };
    for (const auto& c : cases) {
        for (const Signal& signal : SIGNALS) {
            SCOPED_TRACE(c.program + " " + signal.name);
            FaultFolder folder;
            // The stand-in says its process id and sleeps where the program would work.
            const fs::path pidFile = folder.fakes() / "sleeper.pid";
            const std::string sleeper = "echo $$ > '" + pidFile.string() + ".part'; mv '" + pidFile.string() +
                                        ".part' '" + pidFile.string() + "'\nexec sleep 60\n";
            if (c.program == "consense")
                folder.fakeConsense(sleeper);
            else
                folder.fakeTreedist(sleeper);
            const auto before = folderContents(folder.path());

            auto run = folder.start();
            ASSERT_TRUE(waitUntil([&] { return fs::exists(pidFile); }, REACH_LIMIT)) << c.program << " did not start";
            const pid_t program = std::stoi(readFile(pidFile));
            const ProgramResult result = run->stop(signal.number, REACH_LIMIT);
            if (result.timedOut)
                kill(program, SIGKILL);

            expectStopped(result, 128 + signal.number, "tessaly: interrupted by " + signal.name + " " + c.message,
                          before, folder.path());
            EXPECT_FALSE(processExists(program)) << c.program << " was left running";
            EXPECT_EQ(newConsensusLines(folder.path()).size(), c.linesAdded);
        }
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
        const auto before = folderContents(folder.path());

        auto run = folder.start(ANSWERS, {{"TESSALY_THREADS", "2"}});
        ASSERT_TRUE(waitUntil([&] { return readFile(folder / CONSENSUS_FILE) != EARLIER_CONSENSUS; }, REACH_LIMIT))
            << "data set 1 was not finished";
        const ProgramResult result = run->stop(signal.number, REACH_LIMIT);

        expectStopped(result, 128 + signal.number, "tessaly: interrupted by " + signal.name + " ", before,
                      folder.path());
        EXPECT_EQ(newConsensusLines(folder.path()).size(), 1u);
    }
}

TEST(Interrupts, AtAPromptTheRunStopsWithTheSignalNotAsIfTheInputHadEnded)
{
    for (const Signal& signal : SIGNALS) {
        SCOPED_TRACE(signal.name);
        FaultFolder folder;
        const auto before = folderContents(folder.path());

        // The user types the data file's name and then nothing.
        auto run = folder.start(DATA_FILE + "\n", {}, true);
        ASSERT_TRUE(waitUntil([&] { return run->outSoFar().find("(y or n) ") != std::string::npos; }, REACH_LIMIT))
            << "the mode question was not asked";
        const ProgramResult result = run->stop(signal.number, REACH_LIMIT);

        expectStopped(result, 128 + signal.number,
                      "tessaly: interrupted by " + signal.name + " while waiting for the answer to the mode question",
                      before, folder.path());
        EXPECT_EQ(newConsensusLines(folder.path()).size(), 0u);
    }
}

} // namespace
} // namespace tessaly::test
