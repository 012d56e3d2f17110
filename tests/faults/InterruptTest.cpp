// Stops tessaly runs with SIGINT and SIGTERM at the points where a user or
// a batch system stops them: the run ends with 128 + the signal, says where
// it stopped, and leaves the consensus file with whole lines only.
#include "tests/faults/FaultSupport.h"

#include <gtest/gtest.h>

#include <csignal>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace tessaly::test {
namespace {

// How long a test waits for a run to reach the point where it is stopped.
constexpr std::chrono::seconds REACH_LIMIT{60};

struct Signal {
    int number;
    std::string name;
};
const Signal SIGNALS[] = {{SIGINT, "SIGINT"}, {SIGTERM, "SIGTERM"}};

// A process that has ended and is not yet reaped (a zombie) counts as gone.
bool processRuns(pid_t pid)
{
    const std::string stat = readFile("/proc/" + std::to_string(pid) + "/stat");
    const auto state = stat.rfind(") ");
    return state != std::string::npos && stat.compare(state + 2, 1, "Z") != 0;
}

// Ways an outside program can sleep where it would work, far longer than a
// test waits; each says the process id of the sleeper into PIDFILE.
const struct {
    std::string what;
    std::string body;
} SLEEPERS[] = {
    {"itself", "echo $$ > PIDFILE.part; mv PIDFILE.part PIDFILE\nexec sleep 600\n"},
    // A child started in the background ignores SIGINT.
    {"in a child of a wrapper", "sleep 600 &\necho $! > PIDFILE.part; mv PIDFILE.part PIDFILE\nwait\n"},
    {"ignoring the signal", "trap '' INT TERM\necho $$ > PIDFILE.part; mv PIDFILE.part PIDFILE\nexec sleep 600\n"},
};

std::string replaced(std::string text, const std::string& mark, const std::string& by)
{
    for (auto at = text.find(mark); at != std::string::npos; at = text.find(mark, at + by.size()))
        text.replace(at, mark.size(), by);
    return text;
}

TEST(Interrupts, WhileAnOutsideProgramRunsTheSignalReachesAllItStartedAndItsResultIsNotUsed)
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
        for (const auto& sleeper : SLEEPERS) {
            for (const Signal& signal : SIGNALS) {
                SCOPED_TRACE(c.program + " sleeping " + sleeper.what + ", " + signal.name);
                FaultFolder folder;
                const fs::path pidFile = folder.fakes() / "sleeper.pid";
                const std::string body = replaced(sleeper.body, "PIDFILE", "'" + pidFile.string() + "'");
                if (c.program == "consense")
                    folder.fakeConsense(body);
                else
                    folder.fakeTreedist(body);
                const auto before = folderContents(folder.path());

                auto run = folder.start();
                ASSERT_TRUE(waitUntil([&] { return fs::exists(pidFile); }, REACH_LIMIT)) << c.program << " did not start";
                const pid_t program = std::stoi(readFile(pidFile));
                // The program's group gets 2 seconds to end.
                const ProgramResult result = run->stop(signal.number, std::chrono::seconds(20));
                const bool ended = waitUntil([&] { return !processRuns(program); }, std::chrono::seconds(5));
                if (!ended)
                    kill(program, SIGKILL);

                expectStopped(result, 128 + signal.number, "tessaly: interrupted by " + signal.name + " " + c.message,
                              before, folder.path());
                EXPECT_TRUE(ended) << c.program << " was left running";
                EXPECT_EQ(newConsensusLines(folder.path()).size(), c.linesAdded);
            }
        }
    }
}

// Whether another run could take the folder now.
bool folderFree(const fs::path& folder)
{
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool free = fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (fd >= 0)
        close(fd);
    return free;
}

TEST(Interrupts, AKilledRunLeavesNoProgramWorkingInTheFolderBesideTheNextRun)
{
    for (const std::string program : {"consense", "treedist"}) {
        for (const auto& sleeper : SLEEPERS) {
            SCOPED_TRACE(program + " sleeping " + sleeper.what);
            FaultFolder folder;
            const fs::path pidFile = folder.fakes() / "sleeper.pid";
            const std::string body = replaced(sleeper.body, "PIDFILE", "'" + pidFile.string() + "'");
            if (program == "consense")
                folder.fakeConsense(body);
            else
                folder.fakeTreedist(body);

            auto run = folder.start();
            ASSERT_TRUE(waitUntil([&] { return fs::exists(pidFile); }, REACH_LIMIT)) << program << " did not start";
            const pid_t sleeping = std::stoi(readFile(pidFile));
            // SIGKILL leaves the run no time to hand anything on.
            kill(run->pid(), SIGKILL);
            EXPECT_EQ(run->wait(std::chrono::seconds(20)).status, 128 + SIGKILL);

            // The program the run started ends with it; what that program
            // started itself holds the folder until it ends.
            const bool ended = waitUntil([&] { return !processRuns(sleeping); }, std::chrono::seconds(5));
            if (sleeper.what == "in a child of a wrapper") {
                EXPECT_FALSE(ended);
                const ProgramResult next = folder.run();
                EXPECT_EQ(next.status, 1);
                EXPECT_EQ(errorLine(next).rfind("tessaly: another tessaly run, or a program started by one, is "
                                                "working in ",
                                                0),
                          0u)
                    << next.err;
                kill(sleeping, SIGKILL);
                EXPECT_TRUE(waitUntil([&] { return folderFree(folder.path()); }, std::chrono::seconds(5)));
            } else {
                EXPECT_TRUE(ended) << program << " was left running";
                EXPECT_TRUE(folderFree(folder.path()));
            }
            if (processRuns(sleeping))
                kill(sleeping, SIGKILL);
        }
    }
}

TEST(Interrupts, ADataSetWhoseConsenseHasEndedIsKeptWhenTheNextIsStopped)
{
    for (const Signal& signal : SIGNALS) {
        SCOPED_TRACE(signal.name);
        FaultFolder folder;
        // Data set 1's consense runs while data set 2, whose quartet table
        // of 100 taxa and 32000 sites takes seconds, is at work; it says
        // when it has ended well.
        const fs::path ended = folder.fakes() / "consense.ended";
        folder.fakeConsense(REAL_CONSENSE + "\nstatus=$?\ntouch '" + ended.string() + "'\nexit $status\n", 1);
        writeFile(folder / DATA_FILE, dataSet(100, 10, 1) + dataSet(100, 32000, 2) + dataSet(100, 10, 3));
        std::string reference = "(t0";
        for (int taxon = 1; taxon < 100; ++taxon)
            reference += ",t" + std::to_string(taxon);
        writeFile(folder / REFERENCE_FILE, reference + ");\n");
        const auto before = folderContents(folder.path());

        auto run = folder.start(ANSWERS, {{"TESSALY_THREADS", "2"}});
        ASSERT_TRUE(waitUntil([&] { return fs::exists(ended); }, REACH_LIMIT)) << "data set 1's consense did not end";
        const ProgramResult result = run->stop(signal.number, REACH_LIMIT);

        expectStopped(result, 128 + signal.number, "tessaly: interrupted by " + signal.name + " during data set 2",
                      before, folder.path());
        EXPECT_EQ(newConsensusLines(folder.path()).size(), 1u);
        // The checkpoint holds it, so that a resumed run goes on from data set 2.
        const std::string checkpoint = readFile(folder / ("Resume_" + DATA_FILE));
        EXPECT_NE(checkpoint.find("{\"done\":[1,"), std::string::npos) << checkpoint;
        EXPECT_EQ(checkpoint.find("{\"done\":[2,"), std::string::npos) << checkpoint;
    }
}

TEST(Interrupts, ADataSetIsFinishedWhileTheNextIsAtWork)
{
    FaultFolder folder;
    // Data set 1's consense, a quick stand-in that takes its first tree,
    // ends long before data set 2's 5000 trees are puzzled: its line is
    // written while they are.
    folder.fakeConsense("head -n 1 intree > outtree\n: > outfile\n", 1);
    writeFile(folder / DATA_FILE, dataSet(100, 10, 1) + dataSet(100, 10, 2));
    std::string reference = "(t0";
    for (int taxon = 1; taxon < 100; ++taxon)
        reference += ",t" + std::to_string(taxon);
    writeFile(folder / REFERENCE_FILE, reference + ");\n");
    const auto before = folderContents(folder.path());

    auto run = folder.start(DATA_FILE + "\nn\n5000\n\n\n", {{"TESSALY_THREADS", "2"}});
    ASSERT_TRUE(waitUntil([&] { return readFile(folder / CONSENSUS_FILE) != EARLIER_CONSENSUS; }, REACH_LIMIT))
        << "data set 1 was not finished";
    const ProgramResult result = run->stop(SIGTERM, REACH_LIMIT);

    expectStopped(result, 128 + SIGTERM, "tessaly: interrupted by SIGTERM during data set 2", before, folder.path());
    EXPECT_EQ(newConsensusLines(folder.path()).size(), 1u);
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
