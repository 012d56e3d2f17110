/*
 * Runs the set-up dialogue in-process, with string streams as its console and a small shell script
 * in the place of consense. The script ends with a chosen status and notes its input and the files
 * it saw, so the tests can check how set-up reads the trial start as well as what it records.
 * Since runSetup works in the current folder, each test enters a temporary one through InFolder
 * first. The failing cases compare the folder before and after, because a set-up that does not
 * finish must leave an earlier one intact.
 */
#include "setup/Setup.h"

#include "common/Errors.h"
#include "tests/setup/SetupTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>

namespace tessaly {
namespace {

using namespace test;

// A PHYLIP folder whose "consense" ends with `status` and notes what it read
// and what it found in the working folder.
void writeFakePhylip(const fs::path& folder, int status)
{
    // Opens a single quote that each use below closes after its file name, so the shell accepts
    // blanks, double quotes and backslashes in the folder. A single quote in the path would break
    // the script.
    const std::string notes = "'" + folder.string() + "/";
    // The notes go to the PHYLIP folder, not the working folder, so they do not disturb the
    // listing or the checks on what set-up wrote.
    writeScript(folder / "exe" / "consense",
                "cat > " + notes + "input'\n"
                "ls -A > " + notes + "folder'\n"
                "exit " + std::to_string(status) + "\n");
}

std::string recordedConsense(const fs::path& folder)
{
    // After C++ unescaping the file holds a quote, then two backslashes before exe and two before
    // consense.exe.
    return folder.string() + "\"\\\\exe\\\\consense.exe < yes.txt\n";
}

std::string recordedTreedist(const fs::path& folder)
{
    return folder.string() + "\"\\\\exe\\\\treedist.exe < treedistanswers.txt\n";
}

// What an earlier set-up left in a working folder.
void writeEarlierSetup(const fs::path& work)
{
    writeFile(work / "yes.txt", "y\n");
    writeFile(work / "consenseLocation.txt", recordedConsense("/earlier"));
    writeFile(work / "treedistLocation.txt", recordedTreedist("/earlier"));
}

// Status 1 is what marks a bad path; 0, 2 and 255 must each be accepted at the first prompt.
TEST(RunSetup, AnyCheckStatusButOneIsAGoodPath)
{
    for (int status : {0, 2, 255}) {
        SCOPED_TRACE(status);
        TempFolder work;
        TempFolder phylip;
        writeFakePhylip(phylip.path(), status);
        std::istringstream in(phylip.path().string() + "\n");
        std::ostringstream out;
        {
            // The inner block ends the stay in the work folder before the results are checked and
            // the folder is removed.
            InFolder inWork(work.path());
            runSetup(in, out);
        }
        EXPECT_EQ(out.str(), SETUP_PROMPT + SETUP_CLOSING);
        // The check run read check.txt, the only file in the folder then.
        EXPECT_EQ(readFile(phylip / "input"), "Q\n\n");
        EXPECT_EQ(readFile(phylip / "folder"), "check.txt\n");
        // Compares the complete folder: check.txt is missing from the list, so it must have been
        // deleted after the trial start.
        EXPECT_EQ(folderContents(work.path()), (std::map<std::string, std::string>{
                                                   {"yes.txt", "y\n"},
                                                   {"consenseLocation.txt", recordedConsense(phylip.path())},
                                                   {"treedistLocation.txt", recordedTreedist(phylip.path())},
                                               }));
    }
}

// Two bad entries come before the good one: a consense that ends with 1, and a folder that does
// not exist.
TEST(RunSetup, StatusOneIsABadPathAndOnlyTheGoodEntryIsRecorded)
{
    TempFolder work;
    TempFolder folders;
    // Much longer than the good folder's name, so that any rest of the first entry carried into
    // the recorded lines would show.
    fs::path bad = folders / "a-wrong-folder-with-a-longer-name";
    fs::path good = folders / "p";
    writeFakePhylip(bad, 1);
    writeFakePhylip(good, 255);
    std::istringstream in(bad.string() + "\n" + (folders / "missing").string() + "\n" + good.string() + "\n");
    std::ostringstream out;
    {
        InFolder inWork(work.path());
        runSetup(in, out);
    }
    EXPECT_EQ(out.str(), SETUP_PROMPT + SETUP_BAD_PATH + SETUP_PROMPT + SETUP_BAD_PATH + SETUP_PROMPT + SETUP_CLOSING);
    EXPECT_EQ(readFile(work / "consenseLocation.txt"), recordedConsense(good));
    EXPECT_EQ(readFile(work / "treedistLocation.txt"), recordedTreedist(good));
}

// The end of input is tried before any entry and after a bad one, when a trial start has already
// used check.txt.
TEST(RunSetup, EndOfInputAtThePromptChangesNothing)
{
    TempFolder folders;
    const fs::path bad = folders / "bad";
    writeFakePhylip(bad, 1);
    for (const std::string& input : {std::string(), bad.string() + "\n"}) {
        SCOPED_TRACE(input);
        TempFolder work;
        writeEarlierSetup(work.path());
        const auto before = folderContents(work.path());
        std::istringstream in(input);
        std::ostringstream out;
        {
            InFolder inWork(work.path());
            EXPECT_THROW(runSetup(in, out), InputEnded);
        }
        EXPECT_EQ(folderContents(work.path()), before);
    }
}

TEST(RunSetup, FolderWithAQuoteOrBackslashInItsNameIsRefusedAtOnce)
{
    // The script ends with 255, a good status, so the character in the name is the sole reason for
    // refusal.
    for (const std::string name : {"phylip\"3.697", "phylip\\3.697"}) {
        SCOPED_TRACE(name);
        TempFolder work;
        TempFolder folders;
        writeFakePhylip(folders / name, 255);
        std::istringstream in((folders / name).string() + "\n" + (folders / name).string() + "\n");
        std::ostringstream out;
        // Declared after the TempFolder, so it is destroyed first and the process has left the
        // folder before that is deleted.
        InFolder inWork(work.path());
        try {
            runSetup(in, out);
            ADD_FAILURE() << "no error";
        } catch (const UserError& error) {
            EXPECT_EQ(std::string(error.what()),
                      "the PHYLIP folder " + (folders / name).string()
                          + " has a '\"' or '\\' in its name, which the recorded command lines cannot carry: "
                            "rename it, or enter a link to it whose path has neither");
        }
        // One prompt and no bad-path text, although the input holds a second entry.
        EXPECT_EQ(out.str(), SETUP_PROMPT);
        EXPECT_TRUE(fs::is_empty(work.path()));
    }
}

// Takes each file that set-up writes in turn. When a later one fails, such as
// treedistLocation.txt, the earlier ones must still hold their old content, so a partial update
// would be caught.
TEST(RunSetup, FileThatCannotBeWrittenIsReportedAndChangesNothing)
{
    for (const std::string name : {"check.txt", "yes.txt", "consenseLocation.txt", "treedistLocation.txt"}) {
        SCOPED_TRACE(name);
        TempFolder work;
        TempFolder phylip;
        writeFakePhylip(phylip.path(), 255);
        writeEarlierSetup(work.path());
        // check.txt is not part of an earlier set-up; remove reports a missing file by its return
        // value and does not throw.
        fs::remove(work / name);
        fs::create_directory(work / name);  // even root cannot write a folder
        const auto before = folderContents(work.path());
        std::istringstream in(phylip.path().string() + "\n");
        std::ostringstream out;
        {
            InFolder inWork(work.path());
            try {
                runSetup(in, out);
                ADD_FAILURE() << "no error";
            } catch (const WorkingFolderError& error) {
                EXPECT_NE(std::string(error.what()).find(name), std::string::npos) << error.what();
            }
        }
        EXPECT_EQ(out.str().find(SETUP_CLOSING), std::string::npos);
        EXPECT_EQ(folderContents(work.path()), before);
    }
}

} // namespace
} // namespace tessaly
