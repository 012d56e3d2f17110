// The data file changing under a run, and limits of the machine: too few
// threads to be had, too little memory.
#include "tests/faults/FaultSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace tessaly::test {
namespace {

TEST(DataFileChanges, AfterTheCheckAreNotWorkedOn)
{
    // The first consense run rewrites the data file (a name that would break
    // the trees, sequences cut short); the run works on what it checked.
    FaultFolder rewritten;
    // consense runs in a scratch folder of its own: the data file is named
    // with its path.
    rewritten.fakeConsense("printf '5 3\\nt(2 AC\\nt1 A\\n' > '" + (rewritten / DATA_FILE).string() +
                               "'\nexec " PHYLIP_DIR "/bin/consense",
                           1);
    const ProgramResult run = rewritten.run();
    ASSERT_EQ(run.status, 0) << run.err;

    FaultFolder untouched;
    ASSERT_EQ(untouched.run().status, 0);
    EXPECT_EQ(readFile(rewritten / CONSENSUS_FILE), readFile(untouched / CONSENSUS_FILE));
    EXPECT_EQ(readFile(rewritten / REPORT_FILE), readFile(untouched / REPORT_FILE));
}

// Whether the programs are built with AddressSanitizer, whose shadow memory
// does not fit under an address-space limit.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool SANITIZED = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool SANITIZED = true;
#else
constexpr bool SANITIZED = false;
#endif
#else
constexpr bool SANITIZED = false;
#endif

// tessaly under an address-space limit of `kilobytes` (ulimit -v).
ProgramResult runLimited(const FaultFolder& folder, int kilobytes, const Environment& environment)
{
    Environment settings{{"TESSALY_SEED", "1"}};
    settings.insert(settings.end(), environment.begin(), environment.end());
    return runProgram("/bin/sh", {"-c", "ulimit -v " + std::to_string(kilobytes) + " && exec " TESSALY_BIN}, ANSWERS,
                      folder.path(), settings);
}

TEST(Limits, ThreadsThatCannotBeMadeLeaveTheirWorkToTheOthers)
{
    if (SANITIZED)
        GTEST_SKIP() << "AddressSanitizer cannot run under an address-space limit";
    // 400 threads would need 3 GiB of stacks alone within a limit of 1 GiB.
    FaultFolder many;
    const ProgramResult run = runLimited(many, 1 << 20, {{"TESSALY_THREADS", "400"}});
    ASSERT_EQ(run.status, 0) << run.err;
    for (const std::string& line : messageLines(run.err))
        EXPECT_EQ(line.rfind("tessaly: note: ", 0), 0u) << line;

    FaultFolder one;
    ASSERT_EQ(one.run().status, 0);
    EXPECT_EQ(readFile(many / CONSENSUS_FILE), readFile(one / CONSENSUS_FILE));
}

TEST(Limits, AConsenseThatAProcessLimitKeepsFromStartingWaitsForOneInFlight)
{
    // A process limit holds for a user other than root alone.
    if (geteuid() != 0 || !fs::exists("/usr/bin/setpriv") || !fs::exists("/usr/bin/prlimit"))
        GTEST_SKIP() << "needs root, setpriv and prlimit to run tessaly as another user under a process limit";
    std::string data;
    for (unsigned k = 1; k <= 12; ++k)
        data += dataSet(5, 120, k);
    FaultFolder limited;
    writeFile(limited / DATA_FILE, data);
    for (const fs::path& place : {limited.path(), limited.fakes()}) {
        fs::permissions(place, fs::perms::all);
        for (const auto& entry : fs::recursive_directory_iterator(place))
            fs::permissions(entry.path(), fs::perms::all);
    }
    // Eight threads and the main one leave room for three programs at once,
    // where up to sixteen data sets are in flight.
    const ProgramResult run = runProgram("/usr/bin/prlimit",
                                         {"--nproc=12", "/usr/bin/setpriv", "--reuid=65534", "--regid=65534",
                                          "--clear-groups", TESSALY_BIN},
                                         ANSWERS, limited.path(), {{"TESSALY_SEED", "1"}, {"TESSALY_THREADS", "8"}});
    ASSERT_EQ(run.status, 0) << run.err;

    FaultFolder one;
    writeFile(one / DATA_FILE, data);
    ASSERT_EQ(one.run().status, 0);
    EXPECT_EQ(readFile(limited / CONSENSUS_FILE), readFile(one / CONSENSUS_FILE));
}

TEST(Limits, ADataSetBeyondTheAddressSpaceLimitIsRefusedBeforeTheWork)
{
    if (SANITIZED)
        GTEST_SKIP() << "AddressSanitizer cannot run under an address-space limit";
    // 300 taxa need about 500 MiB for their quartet table.
    FaultFolder folder;
    writeFile(folder / DATA_FILE, dataSet(5, 120, 1) + dataSet(300, 20, 2));
    const auto before = folderContents(folder.path());
    const ProgramResult run = runLimited(folder, 256 << 10, {{"TESSALY_THREADS", "2"}});
    EXPECT_EQ(run.status, 1);
    const auto messages = messageLines(run.err);
    ASSERT_EQ(messages.size(), 1u) << run.err;
    EXPECT_EQ(messages[0].rfind("tessaly: " + DATA_FILE + ": data set 2, line 7: 300 taxa of 20 sites need ", 0), 0u)
        << messages[0];
    EXPECT_NE(messages[0].find("MiB of memory available"), std::string::npos) << messages[0];
    EXPECT_EQ(folderContents(folder.path()), before);
}

TEST(Limits, ManySmallDataSetsBeyondTheAddressSpaceLimitAreRefusedBeforeTheWork)
{
    if (SANITIZED)
        GTEST_SKIP() << "AddressSanitizer cannot run under an address-space limit";
    // Each 4-taxon data set holds about 360 bytes as read and 3,200 more in
    // the run's summary: 400,000 of them do not fit in 256 MiB.
    FaultFolder folder;
    std::string text;
    for (int k = 0; k < 400000; ++k)
        text += "4 2\na AC\nb AC\nc AC\nd AC\n";
    writeFile(folder / DATA_FILE, text);
    const auto before = folderContents(folder.path());
    const ProgramResult run = runLimited(folder, 256 << 10, {});
    EXPECT_EQ(run.status, 1);
    const auto messages = messageLines(run.err);
    ASSERT_EQ(messages.size(), 1u) << run.err;
    EXPECT_EQ(messages[0].rfind("tessaly: " + DATA_FILE + ": data set ", 0), 0u) << messages[0];
    EXPECT_NE(messages[0].find(": 4 taxa of 2 sites need "), std::string::npos) << messages[0];
    EXPECT_NE(messages[0].find("MiB of memory available"), std::string::npos) << messages[0];
    EXPECT_EQ(folderContents(folder.path()), before);
}

} // namespace
} // namespace tessaly::test
