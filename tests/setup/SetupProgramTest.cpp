// Drives the built tessaly-setup through its console with the real PHYLIP.
#include "common/CommandRunner.h"
#include "common/Text.h"
#include "common/Version.h"
#include "tests/setup/SetupTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace tessaly {
namespace {

using namespace test;

// Compared with the whole of standard error, so a second message or a missing line end would fail
// the test too.
const std::string INPUT_ENDED =
    "tessaly-setup: standard input ended while waiting for the path to the PHYLIP package\n";

// The first line of a location file, run as the analysis program runs it.
void expectRecordedConsenseBuildsATree(const fs::path& work)
{
    // at(0) throws on an empty location file, which ends the test with a clear failure instead of
    // running an empty command.
    std::string consense = linesOf(readFile(work / "consenseLocation.txt")).at(0);
    // consense looks for its trees under the fixed name intree in the working folder, so they must
    // be there before it starts. Two of the three trees join 0 with 1, which gives the consensus a
    // majority.
    writeFile(work / "intree", "((0,1),(2,3));\n((0,1),(2,3));\n((0,2),(1,3));\n");
    // The recorded line redirects from yes.txt by its bare name, and consense writes outtree the
    // same way. Both resolve only while the work folder is the current one; the destructor changes
    // back.
    InFolder inWork(work);
    EXPECT_EQ(runCommand(consense), 0);
    // A Newick tree ends in ';', so finding one shows that a tree was written without pinning the
    // layout that consense gives it.
    EXPECT_NE(readFile(work / "outtree").find(";"), std::string::npos);
}

// Checks a dialogue that turned down badPaths entries and then took one. Every entry costs one
// prompt, so one bad path means two prompts and one bad-path text. The closing text must be the
// very end of the output.
void expectSetupDone(const ProgramResult& result, int badPaths)
{
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(countOf(result.out, SETUP_PROMPT), badPaths + 1);
    EXPECT_EQ(countOf(result.out, SETUP_BAD_PATH), badPaths);
    EXPECT_TRUE(endsWith(result.out, SETUP_CLOSING)) << result.out;
}

// Each case enters a folder in a different spelling and then checks both recorded lines, the
// answer file and the clean-up, and finally runs what was recorded.
TEST(SetupProgram, RecordsTheDebianPhylipFolder)
{
    struct Case {
        std::string input;
        int badPaths;
        std::string folder;  // as recorded
    };
    // PHYLIP_DIR is a string literal, so it joins with its neighbours at compile time. The first
    // two cases put a wrong folder before the right one and so expect one bad path; the others
    // must be taken at the first prompt.
    const Case cases[] = {
        {"/nonexistent/phylip\n" PHYLIP_DIR "\n", 1, PHYLIP_DIR},
        {PHYLIP_DIR "/not/the/package/folder\n" PHYLIP_DIR "\n", 1, PHYLIP_DIR},
        {PHYLIP_DIR "\\\n", 0, PHYLIP_DIR},
        {R"(\usr\lib\phylip)" "\n", 0, R"(\\\"usr\"\\\"lib\"\\\"phylip)"},
        // The folder of the programs stands for the package folder.
        {PHYLIP_DIR "/bin\n", 0, PHYLIP_DIR},
        {PHYLIP_DIR "/bin/\n", 0, PHYLIP_DIR},
        {R"(\usr\lib\phylip\bin\)" "\n", 0, R"(\\\"usr\"\\\"lib\"\\\"phylip)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        // A new folder for each case, so no file of an earlier case can satisfy the checks below.
        TempFolder work;
        ProgramResult result = runProgram(TESSALY_SETUP_BIN, {}, c.input, work.path());
        expectSetupDone(result, c.badPaths);
        EXPECT_EQ(readFile(work / "yes.txt"), "y\n");
        // The raw string begins with the quote that closes the folder and holds two backslashes at
        // each separator, exactly as they stand in the file. The line end is a separate literal
        // because a raw string would keep \n as two characters.
        EXPECT_EQ(readFile(work / "consenseLocation.txt"), c.folder + R"("\\exe\\consense.exe < yes.txt)" "\n");
        EXPECT_EQ(readFile(work / "treedistLocation.txt"),
                  c.folder + R"("\\exe\\treedist.exe < treedistanswers.txt)" "\n");
        // check.txt serves the trial start of consense and must be gone once set-up has finished.
        EXPECT_FALSE(fs::exists(work / "check.txt"));
        // Comes last because it adds intree and outtree to the folder.
        expectRecordedConsenseBuildsATree(work.path());
    }
}

// A PHYLIP source build: its programs in exe/.
fs::path makeSourceBuild(const fs::path& phylip)
{
    // create_directories also makes missing parents, so a caller may pass a path many levels deep.
    // Calling this twice for one folder would throw, since the links would already exist.
    fs::create_directories(phylip / "exe");
    // Links to the installed programs make the folder usable without building anything: what is
    // started through exe/ is the real consense or treedist.
    for (const char* program : {"consense", "treedist"})
        fs::create_symlink(fs::path(PHYLIP_DIR) / "bin" / program, phylip / "exe" / program);
    // Handing the argument back lets a caller build the folder and name it in one expression.
    return phylip;
}

// The package folder and its exe folder are two ways to enter the same build, so both must leave
// the same two lines, which name the package folder.
TEST(SetupProgram, RecordsASourceBuildFolderWithItsProgramsInExe)
{
    TempFolder build;
    // The blank in the name checks that a folder with a space survives recording, parsing and
    // starting.
    const fs::path phylip = makeSourceBuild(build / "phylip 3.697");
    for (const fs::path& entry : {phylip, phylip / "exe"}) {
        SCOPED_TRACE(entry);
        TempFolder work;
        ProgramResult result = runProgram(TESSALY_SETUP_BIN, {}, entry.string() + "\n", work.path());

        expectSetupDone(result, 0);
        // Kept without the line end because it is used twice: with one added as the file's
        // content, and bare as the command line to parse.
        std::string treedist = phylip.string() + R"("\\exe\\treedist.exe < treedistanswers.txt)";
        EXPECT_EQ(readFile(work / "consenseLocation.txt"),
                  phylip.string() + R"("\\exe\\consense.exe < yes.txt)" "\n");
        EXPECT_EQ(readFile(work / "treedistLocation.txt"), treedist + "\n");
        // The line says \\exe\\treedist.exe while the disk holds exe/treedist. Parsing the line
        // and then looking up its program must bridge that difference, or the analysis could not
        // start what set-up recorded.
        EXPECT_EQ(findProgram(parseProgramLine(treedist).program), (phylip / "exe" / "treedist").string());
        expectRecordedConsenseBuildsATree(work.path());
    }
}

// The dialogue serves as the yardstick: the same entry goes through it and through --phylip, in
// two folders, and the contents of both must agree.
TEST(SetupProgram, PhylipOptionWritesWhatTheDialogueWrites)
{
    TempFolder build;
    const fs::path sourceBuild = makeSourceBuild(build / "phylip 3.697");
    for (const std::string& entry : {std::string(PHYLIP_DIR), std::string(PHYLIP_DIR "/bin/"),
                                    std::string(R"(\usr\lib\phylip)"), (sourceBuild / "exe").string()}) {
        SCOPED_TRACE(entry);
        TempFolder dialogue;
        // ASSERT rather than EXPECT, because after a failed dialogue there would be nothing valid
        // to compare with. The second line end is there for the closing key press.
        ASSERT_EQ(runProgram(TESSALY_SETUP_BIN, {}, entry + "\n\n", dialogue.path()).status, 0);
        TempFolder work;
        // A line from an earlier set-up must be replaced, not kept or added to; the dialogue's
        // folder started without one, so any remnant would show in the comparison.
        writeFile(work / "consenseLocation.txt", "/earlier\"\\\\exe\\\\consense.exe < yes.txt\n");
        // Standard input is empty, so a run that still prompted would hit the end of input and
        // fail.
        const ProgramResult result = runProgram(TESSALY_SETUP_BIN, {"--phylip", entry}, "", work.path());
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, "");
        // Compares the names and contents of the files together, so a leftover check.txt would
        // fail the test as well.
        EXPECT_EQ(folderContents(work.path()), folderContents(dialogue.path()));
    }
}

// A refused folder must leave the earlier consenseLocation.txt as it was, since the working folder
// may still depend on it.
TEST(SetupProgram, PhylipOptionRefusesAFolderWithoutConsenseAndChangesNothing)
{
    TempFolder build;
    // Has a consense that starts, so the refusal can come only from the quote in its name.
    const fs::path quoted = makeSourceBuild(build / "phylip\"3.697");
    const std::string expected =
        ": expected the PHYLIP folder, with consense in its exe/ or bin/ (Debian's phylip package: /usr/lib/phylip)";
    struct Case {
        std::string folder;
        std::string message;  // after "tessaly-setup: "
    };
    const Case cases[] = {
        {"/nonexistent/phylip", "cannot start consense from /nonexistent/phylip" + expected},
        {PHYLIP_DIR "/share", "cannot start consense from " PHYLIP_DIR "/share" + expected},
        {quoted.string(), "the PHYLIP folder " + quoted.string()
                              + " has a '\"' or '\\' in its name, which the recorded command lines cannot "
                                "carry: rename it, or enter a link to it whose path has neither"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        TempFolder work;
        writeFile(work / "consenseLocation.txt", "/earlier\"\\\\exe\\\\consense.exe < yes.txt\n");
        // Taken after the earlier file is written and before the run, so both a changed file and
        // an added one show up.
        const auto before = folderContents(work.path());
        const ProgramResult result = runProgram(TESSALY_SETUP_BIN, {"--phylip", c.folder}, "", work.path());
        // Status 1 stands for a folder that cannot be used; a wrong command line gives 2, as the
        // usage test below checks.
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, "tessaly-setup: " + c.message + "\n");
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(folderContents(work.path()), before);
    }
}

// Each case offers a good folder on standard input and still expects an empty working folder.
TEST(SetupProgram, HelpAndVersionTouchNoFile)
{
    struct Case {
        std::vector<std::string> arguments;
        std::string outStart;
    };
    // The third case names a folder that does not exist: --help must win before the folder is
    // looked at, or the run would end with an error.
    const Case cases[] = {
        {{"--help"}, "Records in the working folder how tessaly starts PHYLIP's consense and treedist"},
        {{"-h"}, "Records in the working folder how tessaly starts PHYLIP's consense and treedist"},
        {{"--phylip", "/nonexistent", "--help"}, "Records in the working folder"},
        {{"--version"}, "tessaly-setup " TESSALY_VERSION "\n"},
        {{"-V"}, "tessaly-setup " TESSALY_VERSION "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.front());
        TempFolder work;
        // If the program slipped into the dialogue, this input would complete it and leave files
        // behind, which the check for an empty folder would catch.
        const ProgramResult result = runProgram(TESSALY_SETUP_BIN, c.arguments, PHYLIP_DIR "\n\n", work.path());
        EXPECT_EQ(result.status, 0);
        // rfind with position 0 can match only at the start, so this is a test for a prefix; a
        // miss gives npos, not 0.
        EXPECT_EQ(result.out.rfind(c.outStart, 0), 0u) << result.out;
        EXPECT_EQ(result.err, "");
        EXPECT_TRUE(fs::is_empty(work.path()));
    }
    TempFolder work;
    const ProgramResult help = runProgram(TESSALY_SETUP_BIN, {"--help"}, "", work.path());
    for (const char* option : {"--phylip DIR", "--help", "--version"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
}

// Wrong options must be settled before the dialogue begins: standard input holds a valid answer,
// yet nothing may be printed to standard output or recorded.
TEST(SetupProgram, UsageErrorIsOneLineWithStatusTwoAndTouchesNoFile)
{
    struct Case {
        std::vector<std::string> arguments;
        std::string message;  // between "tessaly-setup: " and the hint
    };
    // For --phylp=DIR the message names the option without its value. A missing DIR and an empty
    // one after '=' read the same, while an empty argument of its own has a separate message.
    // Giving --phylip twice is refused even when both values agree.
    const Case cases[] = {
        {{"--bogus"}, "--bogus: unknown option"},
        {{"--phylp=" PHYLIP_DIR}, "--phylp: unknown option"},
        {{"--phylp", PHYLIP_DIR}, "--phylp: unknown option"},
        {{PHYLIP_DIR}, "'" PHYLIP_DIR "': unexpected argument"},
        {{"--phylip"}, "--phylip: 1 required DIR missing"},
        {{"--phylip="}, "--phylip: 1 required DIR missing"},
        {{"--phylip", ""}, "--phylip: an empty folder name"},
        {{"--phylip", PHYLIP_DIR, "--phylip", PHYLIP_DIR}, "--phylip: At Most 1 required but received 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        TempFolder work;
        const ProgramResult result = runProgram(TESSALY_SETUP_BIN, c.arguments, PHYLIP_DIR "\n\n", work.path());
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.err, "tessaly-setup: " + c.message + "; see tessaly-setup --help\n");
        EXPECT_EQ(result.out, "");
        EXPECT_TRUE(fs::is_empty(work.path()));
    }
}

// Covers the whole way of a long path: through the prompt, into the location files, and back out
// when the analysis program starts both recorded programs.
TEST(SetupProgram, ALongPhylipFolderPathGivesLinesThatTessalyRuns)
{
    TempFolder work;
    TempFolder build;
    // Far longer than any fixed line buffer; each name within the 255 a
    // file system allows.
    fs::path phylip = build.path();
    // Each name has 20 + 1 + 180 = 201 characters, so eight levels with their separators add 8 *
    // 202 = 1616 to the path, enough for the 1500 asked for below.
    for (int level = 0; level < 8; ++level)
        phylip /= "phylip 3.697 folder " + std::to_string(level) + std::string(180, 'p');
    makeSourceBuild(phylip);
    // Guards the set-up of the test itself: with a shorter path the rest would pass without
    // showing anything about long lines.
    ASSERT_GT(phylip.string().size(), 1500u);

    ProgramResult result = runProgram(TESSALY_SETUP_BIN, {}, phylip.string() + "\n", work.path());

    expectSetupDone(result, 0);
    EXPECT_EQ(readFile(work / "consenseLocation.txt"), phylip.string() + R"("\\exe\\consense.exe < yes.txt)" "\n");
    // A whole run starts both recorded programs.
    writeFile(work / "xA_1", "4 8\nt0 ACGTACGT\nt1 ACGTACGA\nt2 ACGAACGA\nt3 AGGAACGA\n");
    // Joins t0 with t1 and t2 with t3. The fourth column of the alignment reads T, T, A, A and
    // supports the same split, hence the distance of 0 expected below.
    writeFile(work / "AA.tree", "((t0,t1),(t2,t3));\n");
    // The seed goes in through the environment so that the run can be repeated with the same
    // random choices.
    result = runProgram(TESSALY_BIN, {}, "xA_1\ny\n\n", work.path(), {{"TESSALY_SEED", "1"}});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(readFile(work / "Average_xA_1"), "1 zeros = 100%\n\t\taverage distance of 0\n");
}

// Input may end before the first entry or after a bad one. In both cases the earlier record must
// stay and the closing text must not appear.
TEST(SetupProgram, EndOfInputAtThePromptIsAnErrorAndChangesNothing)
{
    struct Case {
        std::string input;
        int prompts;
    };
    // A bad path is answered with a second prompt, so one bad line followed by the end of input
    // gives two prompts.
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

// A quote cannot be cured by asking again for the same path, so the dialogue stops at the first
// entry instead of calling it a bad path.
TEST(SetupProgram, FolderWithAQuoteInItsNameIsRefusedAtOnce)
{
    TempFolder work;
    TempFolder build;
    const fs::path phylip = makeSourceBuild(build / "phylip\"3.697");
    // The folder is entered twice so that a program that asked again would find an answer waiting;
    // the prompt count of 1 then shows that it did not.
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

// The message must stay on one line although the folder's name does not.
TEST(SetupProgram, FolderWithALineBreakInItsNameIsRefusedAtOnce)
{
    TempFolder work;
    TempFolder build;
    // consense starts from it, but the recorded line would be cut in two.
    const fs::path phylip = makeSourceBuild(build / "phylip\n3.697");
    // Passed as an option because the dialogue takes one line as one entry and would cut this path
    // at its break.
    const ProgramResult result = runProgram(TESSALY_SETUP_BIN, {"--phylip", phylip.string()}, "", work.path());
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "tessaly-setup: the PHYLIP folder " + build.path().string() +
                              "/phylip\\n3.697 has a line break in its name, which the recorded command lines "
                              "cannot carry: rename it, or give a link to it whose path has none\n");
    EXPECT_EQ(result.out, "");
    EXPECT_TRUE(fs::is_empty(work.path()));
}

// A failed write must end the run with one line that names the file, and without the claim that
// set-up is complete.
TEST(SetupProgram, LocationFileThatCannotBeWrittenIsAnError)
{
    TempFolder work;
    // A folder under the file's name makes the write fail whatever the user's permissions are.
    fs::create_directory(work / "treedistLocation.txt");
    ProgramResult result = runProgram(TESSALY_SETUP_BIN, {}, PHYLIP_DIR "\n", work.path());
    EXPECT_NE(result.status, 0);
    EXPECT_EQ(linesOf(result.err).size(), 1u) << result.err;
    // Only the start of the line is pinned; whatever follows the file name is left open.
    EXPECT_EQ(result.err.rfind("tessaly-setup: cannot write treedistLocation.txt", 0), 0u) << result.err;
    EXPECT_EQ(countOf(result.out, "Setup complete."), 0);
}

} // namespace
} // namespace tessaly
