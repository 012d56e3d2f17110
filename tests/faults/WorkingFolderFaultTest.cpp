// Drives tessaly in working folders where a file it writes cannot be
// written, or a file set-up leaves is missing or wrong.
#include "FaultSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace tessaly::test {
namespace {

// A folder in place of a file, with a file inside it that must survive.
void folderInPlaceOf(const fs::path& file)
{
    fs::remove(file);
    fs::create_directory(file);
    writeFile(file / "kept", "a file in the folder\n");
}

// A full disk in place of a file.
void fullDiskInPlaceOf(const fs::path& file)
{
    fs::remove(file);
    fs::create_symlink("/dev/full", file);
}

struct Unwritable {
    std::string what;
    std::function<void(const FaultFolder&)> prepare;
    std::string message;     // the start of the error line
    std::size_t linesAdded;  // to the consensus file, when it is one
};

TEST(UnwritableFiles, TheFileIsNamedAndTheRunStopsWithNothingLost)
{
    // Root may write everywhere, so files are made unwritable by a full
    // disk or a folder in their place.
    const Unwritable cases[] = {
        {"consensus file on a full disk", [](const FaultFolder& f) { fullDiskInPlaceOf(f / CONSENSUS_FILE); },
         "tessaly: cannot append to " + CONSENSUS_FILE + ": No space left on device", 0},
        {"folder in place of the consensus file", [](const FaultFolder& f) { folderInPlaceOf(f / CONSENSUS_FILE); },
         "tessaly: cannot open " + CONSENSUS_FILE + " to append to it: Is a directory", 0},
        {"trees file on a full disk", [](const FaultFolder& f) { fullDiskInPlaceOf(f / "intree"); },
         "tessaly: cannot write the trees of data set 1 to intree", 0},
        {"folder in place of the trees file", [](const FaultFolder& f) { folderInPlaceOf(f / "intree"); },
         "tessaly: cannot write the trees of data set 1 to intree", 0},
        {"report on a full disk", [](const FaultFolder& f) { fullDiskInPlaceOf(f / REPORT_FILE); },
         "tessaly: cannot write " + REPORT_FILE + ": No space left on device", 3},
        {"folder in place of the report", [](const FaultFolder& f) { folderInPlaceOf(f / REPORT_FILE); },
         "tessaly: cannot write " + REPORT_FILE + ": Is a directory", 3},
        {"folder in place of the results file", [](const FaultFolder& f) { folderInPlaceOf(f / RESULTS_FILE); },
         "tessaly: the earlier results file " + RESULTS_FILE + " cannot be removed (it is a folder)", 3},
        {"empty folder in place of the results file",
         [](const FaultFolder& f) { fs::create_directory(f / RESULTS_FILE); },
         "tessaly: the earlier results file " + RESULTS_FILE + " cannot be removed (it is a folder)", 3},
        {"folder in place of the reference tree's copy", [](const FaultFolder& f) { folderInPlaceOf(f / "intree2"); },
         "tessaly: cannot copy " + REFERENCE_FILE + " to intree2 in the working folder", 3},
    };
    for (const Unwritable& c : cases) {
        SCOPED_TRACE(c.what);
        FaultFolder folder;
        c.prepare(folder);

        expectRefused(folder, c.message);

        if (fs::is_regular_file(fs::symlink_status(folder / CONSENSUS_FILE))) {
            EXPECT_EQ(newConsensusLines(folder.path()).size(), c.linesAdded);
        }
    }
}

TEST(UnwritableFiles, AConsensusFileOnAFullDiskIsLeftALink)
{
    FaultFolder folder;
    fullDiskInPlaceOf(folder / CONSENSUS_FILE);

    folder.run();

    EXPECT_TRUE(fs::is_symlink(folder / CONSENSUS_FILE));
    EXPECT_EQ(fs::read_symlink(folder / CONSENSUS_FILE), "/dev/full");
}

TEST(ConsensusFile, ALastLineWithoutItsLineEndKeepsItsTreeAndTheNewLinesStartOnTheirOwn)
{
    FaultFolder folder;
    const std::string unended = EARLIER_CONSENSUS.substr(0, EARLIER_CONSENSUS.size() - 1);
    writeFile(folder / CONSENSUS_FILE, unended);

    const ProgramResult result = folder.run();

    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(newConsensusLines(folder.path()).size(), 3u);
    // treedist was given the five trees.
    EXPECT_EQ(linesOf(readFile(folder / "intree")).size(), 5u);
}

struct SetupFault {
    std::string what;
    std::function<void(const FaultFolder&)> prepare;
    std::string message;  // the start of the error line
    bool startsWork;      // the data set loop ran before the fault showed
};

TEST(SetupFiles, AMissingOrWrongFileSaysToRunSetupAgain)
{
    const std::string missing = "/nonexistent/phylip/exe/consense.exe";
    const SetupFault cases[] = {
        {"no consenseLocation.txt", [](const FaultFolder& f) { fs::remove(f / "consenseLocation.txt"); },
         "tessaly: consenseLocation.txt is missing or empty: run tessaly-setup in this folder first", false},
        {"an empty consenseLocation.txt", [](const FaultFolder& f) { writeFile(f / "consenseLocation.txt", ""); },
         "tessaly: consenseLocation.txt is missing or empty: run tessaly-setup in this folder first", false},
        {"a consense line naming no program",
         [&](const FaultFolder& f) { writeFile(f / "consenseLocation.txt", missing + " < yes.txt\n"); },
         "tessaly: consense cannot be started from the line in consenseLocation.txt: there is no program " + missing +
             "; run tessaly-setup in this folder again",
         false},
        {"a consense line in the recorded form naming no program",
         [](const FaultFolder& f) {
             writeFile(f / "consenseLocation.txt", R"(C:\\\"phylip-3.69"\\exe\\consense.exe < yes.txt)" "\n");
         },
         "tessaly: consense cannot be started from the line in consenseLocation.txt: there is no program "
         "C:/phylip-3.69/exe/consense.exe",
         false},
        {"no yes.txt", [](const FaultFolder& f) { fs::remove(f / "yes.txt"); },
         "tessaly: consense cannot be started from the line in consenseLocation.txt: its standard input yes.txt "
         "cannot be read; run tessaly-setup in this folder again",
         false},
        {"no treedistLocation.txt", [](const FaultFolder& f) { fs::remove(f / "treedistLocation.txt"); },
         "tessaly: treedistLocation.txt is missing or empty: run tessaly-setup in this folder first", true},
        {"a treedist line naming no program",
         [](const FaultFolder& f) {
             writeFile(f / "treedistLocation.txt", "/nonexistent/treedist < treedistanswers.txt\n");
         },
         "tessaly: treedist cannot be started from the line in treedistLocation.txt: there is no program "
         "/nonexistent/treedist; run tessaly-setup in this folder again",
         true},
        {"no reference tree", [](const FaultFolder& f) { fs::remove(f / REFERENCE_FILE); },
         "tessaly: the reference tree file " + REFERENCE_FILE + " that " + DATA_FILE +
             " selects is missing in the working folder",
         true},
    };
    for (const SetupFault& c : cases) {
        SCOPED_TRACE(c.what);
        FaultFolder folder;
        c.prepare(folder);

        const ProgramResult result = expectRefused(folder, c.message);

        EXPECT_EQ(newConsensusLines(folder.path()).size(), c.startsWork ? 3u : 0u);
        EXPECT_EQ(result.out.find("Enter input data file name") != std::string::npos, c.startsWork);
    }
}

} // namespace
} // namespace tessaly::test
