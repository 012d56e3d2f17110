// Drives the built tessaly-setup through its console with the real PHYLIP.
#include "common/CommandRunner.h"

#include "tests/setup/SetupTestSupport.h"
#include "tests/support/TestSupport.h"
#include "common/Text.h"

#include <gtest/gtest.h>

namespace tessaly {
namespace {

using namespace test;

const std::string INPUT_ENDED =
    "tessaly-setup: standard input ended while waiting for the path to the PHYLIP package\n";

// The first line of a location file, run as the analysis program runs it.
void expectRecordedConsenseBuildsATree(const fs::path& work)
{
    std::string consense = linesOf(readFile(work / "consenseLocation.txt")).at(0);
    writeFile(work / "intree", "((0,1),(2,3));\n((0,1),(2,3));\n((0,2),(1,3));\n");
    InFolder inWork(work);
    EXPECT_EQ(runCommand(consense), 0);
    EXPECT_NE(readFile(work / "outtree").find(";"), std::string::npos);
}

void expectSetupDone(const ProgramResult& result, int badPaths)
{
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(countOf(result.out, SETUP_PROMPT), badPaths + 1);
    EXPECT_EQ(countOf(result.out, SETUP_BAD_PATH), badPaths);
    EXPECT_TRUE(endsWith(result.out, SETUP_CLOSING)) << result.out;
}

TEST(SetupProgram, RecordsTheDebianPhylipFolder)
{
    struct Case {
        std::string input;
        int badPaths;
        std::string folder;  // as recorded
    };
    const Case cases[] = {
        {"/nonexistent/phylip\n" PHYLIP_DIR "\n", 1, PHYLIP_DIR},
        {PHYLIP_DIR "/not/the/package/folder\n" PHYLIP_DIR "\n", 1, PHYLIP_DIR},
        {PHYLIP_DIR "\\\n", 0, PHYLIP_DIR},
        {R"(\usr\lib\phylip)" "\n", 0, R"(\\\"usr\"\\\"lib\"\\\"phylip)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        TempFolder work;
        ProgramResult result = runProgram(TESSALY_SETUP_BIN, {}, c.input, work.path());
        expectSetupDone(result, c.badPaths);
        EXPECT_EQ(readFile(work / "yes.txt"), "y\n");
        EXPECT_EQ(readFile(work / "consenseLocation.txt"), c.folder + R"("\\exe\\consense.exe < yes.txt)" "\n");
        EXPECT_EQ(readFile(work / "treedistLocation.txt"),
                  c.folder + R"("\\exe\\treedist.exe < treedistanswers.txt)" "\n");
        EXPECT_FALSE(fs::exists(work / "check.txt"));
        expectRecordedConsenseBuildsATree(work.path());
    }
}

TEST(SetupProgram, RecordsASourceBuildFolderWithItsProgramsInExe)
{
    TempFolder work;
    TempFolder build;
    fs::path phylip = build / "phylip 3.697";
    fs::create_directories(phylip / "exe");
    for (const char* program : {"consense", "treedist"})
        fs::create_symlink(fs::path(PHYLIP_DIR) / "bin" / program, phylip / "exe" / program);

    ProgramResult result = runProgram(TESSALY_SETUP_BIN, {}, phylip.string() + "\n", work.path());

    expectSetupDone(result, 0);
    std::string treedist = phylip.string() + R"("\\exe\\treedist.exe < treedistanswers.txt)";
    EXPECT_EQ(readFile(work / "consenseLocation.txt"), phylip.string() + R"("\\exe\\consense.exe < yes.txt)" "\n");
    EXPECT_EQ(readFile(work / "treedistLocation.txt"), treedist + "\n");
    EXPECT_EQ(findProgram(parseProgramLine(treedist).program), (phylip / "exe" / "treedist").string());
    expectRecordedConsenseBuildsATree(work.path());
}

TEST(SetupProgram, ALongPhylipFolderPathGivesLinesThatTessalyRuns)
{
    TempFolder work;
    TempFolder build;
    // Far longer than any fixed line buffer; each name within the 255 a
    // file system allows.
    fs::path phylip = build.path();
    for (int level = 0; level < 8; ++level)
        phylip /= "phylip 3.697 folder " + std::to_string(level) + std::string(180, 'p');
    fs::create_directories(phylip / "exe");
    for (const char* program : {"consense", "treedist"})
        fs::create_symlink(fs::path(PHYLIP_DIR) / "bin" / program, phylip / "exe" / program);
    ASSERT_GT(phylip.string().size(), 1500u);

    ProgramResult result = runProgram(TESSALY_SETUP_BIN, {}, phylip.string() + "\n", work.path());

    expectSetupDone(result, 0);
    EXPECT_EQ(readFile(work / "consenseLocation.txt"), phylip.string() + R"("\\exe\\consense.exe < yes.txt)" "\n");
    // A whole run starts both recorded programs.
    writeFile(work / "xA_1", "4 8\nt0 ACGTACGT\nt1 ACGTACGA\nt2 ACGAACGA\nt3 AGGAACGA\n");
    writeFile(work / "AA.tree", "((t0,t1),(t2,t3));\n");
    result = runProgram(TESSALY_BIN, {}, "xA_1\ny\n\n", work.path(), {{"TESSALY_SEED", "1"}});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(readFile(work / "Average_xA_1"), "1 zeros = 100%\n\t\taverage distance of 0\n");
}

TEST(SetupProgram, EndOfInputAtThePromptIsAnErrorAndChangesNothing)
{
    struct Case {
        std::string input;
        int prompts;
    };
    const Case cases[] = {{"", 1}, {"/nonexistent/phylip\n", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        TempFolder work;
        writeFile(work / "consenseLocation.txt", "/earlier\"\\\\exe\\\\consense.exe < yes.txt\n");
        const auto before = folderContents(work.path());
        ProgramResult result = runProgram(TESSALY_SETUP_BIN, {}, c.input, work.path());
        EXPECT_NE(result.status, 0);
        EXPECT_EQ(result.err, INPUT_ENDED);
        EXPECT_EQ(countOf(result.out, SETUP_PROMPT), c.prompts);
        EXPECT_EQ(countOf(result.out, "Setup complete."), 0);
        EXPECT_EQ(folderContents(work.path()), before);
    }
}

TEST(SetupProgram, FolderWithAQuoteInItsNameIsRefusedAtOnce)
{
    TempFolder work;
    TempFolder build;
    const fs::path phylip = build / "phylip\"3.697";
    fs::create_directories(phylip / "exe");
    fs::create_symlink(fs::path(PHYLIP_DIR) / "bin" / "consense", phylip / "exe" / "consense");
    ProgramResult result = runProgram(TESSALY_SETUP_BIN, {}, phylip.string() + "\n" + phylip.string() + "\n",
                                      work.path());
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "tessaly-setup: the PHYLIP folder " + phylip.string()
                              + " has a '\"' or '\\' in its name, which the recorded command lines cannot "
                                "carry: rename it, or enter a link to it whose path has neither\n");
    EXPECT_EQ(countOf(result.out, SETUP_PROMPT), 1);
    EXPECT_EQ(countOf(result.out, SETUP_BAD_PATH), 0);
    EXPECT_TRUE(fs::is_empty(work.path()));
}

TEST(SetupProgram, LocationFileThatCannotBeWrittenIsAnError)
{
    TempFolder work;
    fs::create_directory(work / "treedistLocation.txt");
    ProgramResult result = runProgram(TESSALY_SETUP_BIN, {}, PHYLIP_DIR "\n", work.path());
    EXPECT_NE(result.status, 0);
    EXPECT_EQ(linesOf(result.err).size(), 1u) << result.err;
    EXPECT_EQ(result.err.rfind("tessaly-setup: cannot write treedistLocation.txt", 0), 0u) << result.err;
    EXPECT_EQ(countOf(result.out, "Setup complete."), 0);
}

} // namespace
} // namespace tessaly
