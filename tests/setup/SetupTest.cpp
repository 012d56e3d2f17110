#include "Setup.h"

#include "Errors.h"
#include "SetupTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <sstream>

namespace tessaly {
namespace {

using namespace test;

TEST(QuotePathForShell, QuotesEveryFolderNameAfterTheFirstBackslash)
{
    struct Case {
        std::string entry;
        std::string quoted;
    };
    const Case cases[] = {
        {R"(C:\Program Files\phylip-3.69)", R"(C:\\\"Program Files\"\\\"phylip-3.69)"},
        {R"(C:\Program Files\phylip-3.69\)", R"(C:\\\"Program Files\"\\\"phylip-3.69)"},
        {R"(C:\phylip\\)", R"(C:\\\"phylip\"\\\")"},
        {R"(D:\my tools\phylip 3.697)", R"(D:\\\"my tools\"\\\"phylip 3.697)"},
        {R"(\usr\lib\phylip)", R"(\\\"usr\"\\\"lib\"\\\"phylip)"},
        {"/usr/lib/phylip", "/usr/lib/phylip"},
        {"/opt/my phylip/3.697", "/opt/my phylip/3.697"},
        {"  ", "  "},
        {R"(\)", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        EXPECT_EQ(quotePathForShell(c.entry), c.quoted);
    }
}

TEST(CommandLines, AreBuiltFromTheQuotedFolder)
{
    for (const std::string entry : {R"(C:\Program Files\phylip-3.69)", R"(C:\Program Files\phylip-3.69\)"}) {
        SCOPED_TRACE(entry);
        std::string quoted = quotePathForShell(entry);
        const std::string lines[] = {quoted, checkCommandLine(quoted), consenseCommandLine(quoted),
                                     treedistCommandLine(quoted)};
        const std::string expected[] = {
            R"(C:\\\"Program Files\"\\\"phylip-3.69)",
            R"(C:\\\"Program Files\"\\\"phylip-3.69"\\exe\\consense.exe < check.txt)",
            R"(C:\\\"Program Files\"\\\"phylip-3.69"\\exe\\consense.exe < yes.txt)",
            R"(C:\\\"Program Files\"\\\"phylip-3.69"\\exe\\treedist.exe < treedistanswers.txt)",
        };
        const std::size_t lengths[] = {36, 68, 66, 78};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(lines[i], expected[i]);
            EXPECT_EQ(lines[i].size(), lengths[i]);
        }
    }
}

// A PHYLIP folder whose "consense" ends with `status` and notes what it read
// and what it found in the working folder.
void writeFakePhylip(const fs::path& folder, int status)
{
    const std::string notes = "'" + folder.string() + "/";
    writeScript(folder / "exe" / "consense",
                "cat > " + notes + "input'\n"
                "{ cat yes.txt; cat check.txt; wc -c < consenseLocation.txt; } > " + notes + "folder'\n"
                "exit " + std::to_string(status) + "\n");
}

std::string recordedConsense(const fs::path& folder)
{
    return folder.string() + "\"\\\\exe\\\\consense.exe < yes.txt\n";
}

std::string recordedTreedist(const fs::path& folder)
{
    return folder.string() + "\"\\\\exe\\\\treedist.exe < treedistanswers.txt\n";
}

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
            InFolder inWork(work.path());
            runSetup(in, out);
        }
        EXPECT_EQ(out.str(), SETUP_PROMPT + SETUP_CLOSING);
        // The check run read check.txt, with yes.txt beside it and
        // consenseLocation.txt still empty.
        EXPECT_EQ(readFile(phylip / "input"), "Q\n\n");
        EXPECT_EQ(readFile(phylip / "folder"), "y\nQ\n\n0\n");
        EXPECT_EQ(readFile(work / "yes.txt"), "y\n");
        EXPECT_EQ(readFile(work / "consenseLocation.txt"), recordedConsense(phylip.path()));
        EXPECT_EQ(readFile(work / "treedistLocation.txt"), recordedTreedist(phylip.path()));
        EXPECT_FALSE(fs::exists(work / "check.txt"));
    }
}

TEST(RunSetup, StatusOneIsABadPathAndOnlyTheGoodEntryIsRecorded)
{
    TempFolder work;
    TempFolder folders;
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

TEST(RunSetup, EndOfInputAtThePromptStopsTheDialogue)
{
    TempFolder work;
    std::istringstream in("");
    std::ostringstream out;
    {
        InFolder inWork(work.path());
        EXPECT_THROW(runSetup(in, out), InputEnded);
    }
    EXPECT_EQ(out.str(), SETUP_PROMPT);
    EXPECT_EQ(readFile(work / "yes.txt"), "y\n");
    EXPECT_TRUE(fs::exists(work / "consenseLocation.txt"));
    EXPECT_EQ(readFile(work / "consenseLocation.txt"), "");
    EXPECT_FALSE(fs::exists(work / "treedistLocation.txt"));
}

TEST(RunSetup, FileThatCannotBeWrittenIsReported)
{
    for (const std::string name : {"yes.txt", "check.txt", "consenseLocation.txt", "treedistLocation.txt"}) {
        SCOPED_TRACE(name);
        TempFolder work;
        TempFolder phylip;
        writeFakePhylip(phylip.path(), 255);
        fs::create_directory(work / name);  // even root cannot write a folder
        std::istringstream in(phylip.path().string() + "\n");
        std::ostringstream out;
        InFolder inWork(work.path());
        try {
            runSetup(in, out);
            ADD_FAILURE() << "no error";
        } catch (const WorkingFolderError& error) {
            EXPECT_NE(std::string(error.what()).find("cannot write " + name), std::string::npos) << error.what();
        }
        EXPECT_EQ(out.str().find(SETUP_CLOSING), std::string::npos);
    }
}

} // namespace
} // namespace tessaly
