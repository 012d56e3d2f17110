/*
 * Runs small scripts through runCommand() and StartedCommand and judges them by the status
 * returned and by the files they leave behind. Scripts, inputs and traces stand in a TempFolder,
 * whose path inFolder() writes into command lines and script bodies. The splitting of a program
 * line and the search for the program are also tested on their own, by parseProgramLine() and
 * findProgram().
 */
#include "common/CommandRunner.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <optional>

#include <csignal>

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

namespace tessaly {
namespace {

using namespace test;

// Every "{T}" of a pattern replaced by the folder.
std::string inFolder(std::string pattern, const fs::path& folder)
{
    const std::string mark = "{T}";
    for (auto at = pattern.find(mark); at != std::string::npos; at = pattern.find(mark, at))
        pattern.replace(at, mark.size(), folder.string());
    return pattern;
}

TEST(CommandRunner, ClsWritesNothingWhenStandardOutputIsNoTerminal)
{
    TempFolder folder;
    // Both buffers are emptied before descriptor 1 is turned to the file, or text printed earlier
    // would land in it.
    std::cout.flush();
    std::fflush(stdout);
    int saved = dup(STDOUT_FILENO);
    int file = open((folder / "screen").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(saved, 0);
    ASSERT_GE(file, 0);
    dup2(file, STDOUT_FILENO);
    close(file);
    int status = runCommand("cls");
    // Flushed while descriptor 1 still leads to the file, so that bytes left in a buffer count as
    // output of cls.
    std::cout.flush();
    std::fflush(stdout);
    // Put back before the checks, so that their messages reach the real standard output.
    dup2(saved, STDOUT_FILENO);
    close(saved);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(readFile(folder / "screen"), "");
}

TEST(CommandRunner, StandardInputComesFromTheFileAfterTheLastRedirection)
{
    TempFolder folder;
    writeScript(folder / "keep-input", inFolder("cat > '{T}/kept'\n", folder.path()));
    // The empty last line shows that the input arrives byte for byte.
    writeFile(folder / "answers", "y\nQ\n\n");
    EXPECT_EQ(runCommand((folder / "keep-input").string() + " < " + (folder / "answers").string()), 0);
    EXPECT_EQ(readFile(folder / "kept"), "y\nQ\n\n");
}

TEST(CommandRunner, AProgramGivenAFolderWorksThereOnTheInputOfTheCaller)
{
    TempFolder folder;
    fs::create_directory(folder / "run");
    // The name is relative, so the place where kept turns up tells the folder the program worked
    // in.
    writeScript(folder / "keep-input", "cat > kept\n");
    writeFile(folder / "answers", "y\n");
    EXPECT_EQ(runCommand((folder / "keep-input").string() + " < " + (folder / "answers").string(), "",
                         (folder / "run").string()),
              0);
    EXPECT_EQ(readFile(folder / "run" / "kept"), "y\n");
    EXPECT_FALSE(fs::exists(folder / "kept"));
}

TEST(CommandRunner, RecordedLineWithBlanksStartsTheProgramInTheSiblingBinFolder)
{
    // The recorded form: quotes around the folder names, doubled backslashes,
    // the Windows program name in "exe".
    TempFolder folder;
    writeScript(folder / "my phylip" / "bin" / "keep input", inFolder("cat > '{T}/kept'\n", folder.path()));
    writeFile(folder / "my answers", "y\n");
    // Without the C++ escapes, the folder is followed by three backslashes and the quoted my
    // phylip, then by exe and keep input.exe after two backslashes each. The script is in bin and
    // has no .exe, so both folder and ending must change to find it.
    std::string line = folder.path().string() + "\\\\\\\"my phylip\"\\\\exe\\\\keep input.exe < " + (folder / "my answers").string();
    EXPECT_EQ(runCommand(line), 0);
    EXPECT_EQ(readFile(folder / "kept"), "y\n");
}

TEST(CommandRunner, MissingProgramGivesOne)
{
    TempFolder folder;
    writeFile(folder / "answers", "y\n");
    EXPECT_EQ(runCommand((folder / "no-such-program").string()), 1);
    EXPECT_EQ(runCommand((folder / "no-such-program").string() + " < " + (folder / "answers").string()), 1);
}

TEST(CommandRunner, MissingInputFileGivesOneAndRunsNothing)
{
    TempFolder folder;
    // Status 1 alone would not tell whether the program was started, so it leaves a mark.
    writeScript(folder / "mark", inFolder("touch '{T}/ran'\n", folder.path()));
    EXPECT_EQ(runCommand((folder / "mark").string() + " < " + (folder / "no-such-input").string()), 1);
    EXPECT_FALSE(fs::exists(folder / "ran"));
}

TEST(CommandRunner, ReturnsTheExitStatusOfTheProgram)
{
    struct Case {
        std::string body;
        int status;
    };
    // An exit status comes back unchanged up to 255; a script that ends itself with SIGTERM,
    // signal 15, gives 128 + 15 = 143.
    const Case cases[] = {
        {"exit 0\n", 0},
        {"exit 3\n", 3},
        {"exit 255\n", 255},
        {"kill -TERM $$\n", 128 + 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        TempFolder folder;
        writeScript(folder / "program", c.body);
        EXPECT_EQ(runCommand((folder / "program").string()), c.status);
    }
}

TEST(CommandRunner, AStartedProgramIsSeenToHaveEndedWithoutLosingItsStatus)
{
    TempFolder folder;
    writeScript(folder / "ends", "exit 3\n");
    // Loops until the test writes go, so it is still running when hasEnded() is expected to be
    // false.
    writeScript(folder / "waits", inFolder("while [ ! -e '{T}/go' ]; do sleep 0.01; done\n", folder.path()));
    StartedCommand ends((folder / "ends").string());
    StartedCommand waits((folder / "waits").string());
    EXPECT_TRUE(waitUntil([&] { return ends.hasEnded(); }, std::chrono::seconds(20)));
    EXPECT_FALSE(waits.hasEnded());
    // The hasEnded() calls that noticed the end must not have used up the status.
    EXPECT_EQ(ends.wait(), 3);
    writeFile(folder / "go", "");
    EXPECT_EQ(waits.wait(), 0);
    EXPECT_TRUE(waits.hasEnded());
}

// The program gets the caller's signal mask, not the one under which it was
// started. awk reads its own status, since a shell would set a mask of its
// own.
TEST(CommandRunner, TheProgramRunsWithTheCallersSignalMask)
{
    TempFolder folder;
    const fs::path program = folder / "mask";
    // Linux shows a process its own signal mask under /proc/self. The > of awk empties the file
    // when a run first opens it, so the second pass replaces the line of the first.
    writeFile(program, inFolder("#!/usr/bin/awk -f\nBEGIN { while ((getline line < \"/proc/self/status\") > 0)"
                                " if (line ~ /^SigBlk/) print line > \"{T}/blocked\" }\n",
                                folder.path()));
    fs::permissions(program, fs::perms::owner_all);
    sigset_t blockedHere;
    sigset_t before;
    sigemptyset(&blockedHere);
    // SigBlk has signal n at bit n - 1, so signal 10 stands as 1 << 9 = 0x200.
    sigaddset(&blockedHere, SIGUSR1);
    for (bool blockUsr1 : {false, true}) {
        SCOPED_TRACE(blockUsr1);
        // The signal is blocked for the call alone, and the old mask is back before the checks.
        // The first pass expects an empty mask, so the test itself must run with no signal
        // blocked.
        if (blockUsr1)
            pthread_sigmask(SIG_BLOCK, &blockedHere, &before);
        const int status = runCommand(program.string());
        if (blockUsr1)
            pthread_sigmask(SIG_SETMASK, &before, nullptr);
        EXPECT_EQ(status, 0);
        // SIGUSR1 is signal 10.
        EXPECT_EQ(readFile(folder / "blocked"), blockUsr1 ? "SigBlk:\t0000000000000200\n" : "SigBlk:\t0000000000000000\n");
    }
}

TEST(CommandRunner, ParsesProgramLines)
{
    struct Case {
        std::string line;
        std::string program;
        std::optional<std::string> input;
    };
    // Backslashes in a row come out as one slash, and quotes fall away. The input is what follows
    // the last < that has blanks around it: a < b < c gives program a < b and input c, while a<b
    // is a program name without input.
    const Case cases[] = {
        {R"(C:\\\"Program Files\"\\\"phylip-3.69"\\exe\\consense.exe < yes.txt)",
         "C:/Program Files/phylip-3.69/exe/consense.exe", "yes.txt"},
        {R"(C:\\\"Program Files\"\\\"phylip-3.69"\\exe\\treedist.exe < treedistanswers.txt)",
         "C:/Program Files/phylip-3.69/exe/treedist.exe", "treedistanswers.txt"},
        {R"(/usr/lib/phylip"\\exe\\consense.exe < check.txt)", "/usr/lib/phylip/exe/consense.exe", "check.txt"},
        {R"(tools\\run)", "tools/run", std::nullopt},
        {"a < b < c", "a < b", "c"},
        {"a<b", "a<b", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ProgramLine parsed = parseProgramLine(c.line);
        EXPECT_EQ(parsed.program, c.program);
        EXPECT_EQ(parsed.input, c.input);
    }
}

TEST(CommandRunner, FindsProgramsAsWrittenWithoutExeAndInTheSiblingBin)
{
    struct Case {
        std::vector<std::string> executables;
        std::string asked;
        std::string found;  // empty: not found
    };
    const Case cases[] = {
        {{"tool"}, "tool", "tool"},
        {{"tool"}, "tool.exe", "tool"},
        {{"tool.exe", "tool"}, "tool.exe", "tool.exe"},
        {{"bin/tool"}, "exe/tool.exe", "bin/tool"},
        {{"bin/tool.exe"}, "exe/tool.exe", "bin/tool.exe"},
        {{"exe/tool", "bin/tool"}, "exe/tool.exe", "exe/tool"},
        {{"bin/tool"}, "lib/tool.exe", ""},
        {{"bin/tool"}, "exe/other.exe", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked + " -> " + c.found);
        TempFolder folder;
        for (const std::string& name : c.executables)
            writeScript(folder / name, "exit 0\n");
        // Joining an empty name to the folder would give the folder's path, not the empty answer.
        std::string expected = c.found.empty() ? "" : (folder / c.found).string();
        EXPECT_EQ(findProgram((folder / c.asked).string()), expected);
    }
}

TEST(CommandRunner, FindsNoProgramInAFileThatIsNotExecutableOrAFolder)
{
    TempFolder folder;
    writeFile(folder / "plain", "exit 0\n");
    // A folder can have execute permission too, there meaning leave to enter it, so the permission
    // alone makes no program.
    fs::create_directory(folder / "folder");
    EXPECT_EQ(findProgram((folder / "plain").string()), "");
    EXPECT_EQ(findProgram((folder / "folder").string()), "");
    EXPECT_EQ(runCommand((folder / "plain").string()), 1);
    EXPECT_EQ(runCommand((folder / "folder").string()), 1);
}

TEST(CommandRunner, InterpretsNoShellMetacharacters)
{
    struct Case {
        std::string line;  // {T} is the folder
        int status;
        bool programRuns;
    };
    // Where a line adds a command and status 1 is expected, the added text counts as part of a
    // name: {T}/mark ; touch {T}/pwned is one program that does not exist, and after a < the same
    // text is part of the input's name.
    const Case cases[] = {
        {"{T}/mark < {T}/input", 0, true},
        {"{T}/mark ; touch {T}/pwned", 1, false},
        {"{T}/mark;touch {T}/pwned", 1, false},
        {"{T}/mark $(touch {T}/pwned)", 1, false},
        {"{T}/mark `touch {T}/pwned`", 1, false},
        {"{T}/mark | touch {T}/pwned", 1, false},
        {"{T}/mark && touch {T}/pwned", 1, false},
        {"{T}/mark > {T}/pwned", 1, false},
        {"{T}/mark < {T}/input ; touch {T}/pwned", 1, false},
        {"{T}/mark < {T}/input $(touch {T}/pwned)", 1, false},
        {"{T}/mark < {T}/input > {T}/pwned", 1, false},
        // Programs whose names hold the characters are started as named.
        {"{T}/odd;touch pwned", 0, true},
        {"{T}/odd $(touch pwned) `touch pwned` | && >pwned < {T}/input", 0, true},
        // Nor any command of the interpreter but "cls": these are program lines.
        {"copy {T}/input {T}/pwned ; touch {T}/pwned", 1, false},
        {"del {T}/input", 1, false},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        std::string line = inFolder(c.line, folder.path());
        SCOPED_TRACE(line);
        std::string body = inFolder("touch '{T}/ran'\n", folder.path());
        writeScript(folder / "mark", body);
        // A touch run out of these names would make pwned in the test's own working folder, which
        // is why that place is checked below too.
        writeScript(folder / "odd;touch pwned", body);
        writeScript(folder / "odd $(touch pwned) `touch pwned` | && >pwned", body);
        writeFile(folder / "input", "y\n");
        EXPECT_EQ(runCommand(line), c.status);
        EXPECT_EQ(fs::exists(folder / "ran"), c.programRuns);
        EXPECT_FALSE(fs::exists(folder / "pwned"));
        EXPECT_FALSE(fs::exists("pwned"));
        EXPECT_TRUE(fs::exists(folder / "input"));
    }
}

} // namespace
} // namespace tessaly
