// Drives tessaly in working folders where a file it opens is no regular
// file or a link, a file set-up leaves or the reference tree is missing or
// wrong, or the data file's name is long.
#include "tests/faults/FaultSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include <sys/stat.h>

namespace tessaly::test {
namespace {

// A folder in place of a file, with a file inside it that must survive.
void folderInPlaceOf(const fs::path& file)
{
    // The name may be taken by a file of the earlier run, and create_directory cannot replace a
    // file. Removing a name that does not exist is no error.
    fs::remove(file);
    fs::create_directory(file);
    writeFile(file / "kept", "a file in the folder\n");
}

// Nothing holds the other end of the pipe, so a plain open of it for reading or for writing would
// wait forever. A run that opened the file before looking at its type would hang instead of
// failing with a message.
void pipeInPlaceOf(const fs::path& file)
{
    fs::remove(file);
    ASSERT_EQ(mkfifo(file.c_str(), 0644), 0) << file;
}

// A full disk in place of a file.
void fullDiskInPlaceOf(const fs::path& file)
{
    // Writing to /dev/full fails with "no space left". The entry is a link, and the expected
    // message calls it a device, so the run has to judge what the link leads to.
    fs::remove(file);
    fs::create_symlink("/dev/full", file);
}

// One file of the working folder and what stands in its place. prepare gets the full path and has
// to cope with a name that is free as well as one that is taken.
struct NotRegular {
    std::string file;
    std::function<void(const fs::path&)> prepare;
    std::string kind;  // as the message names it
};

TEST(FilesThatAreNotRegular, AreRefusedBeforeAnyDataSetIsWorkedOnAndLeftAlone)
{
    // The names cover the files the run writes, the reference tree it reads and the two files that
    // say how to start the outside programs. The lambda for RESULTS_FILE makes an empty folder,
    // which a plain remove could delete without an error, unlike the filled one of
    // folderInPlaceOf.
    const NotRegular cases[] = {
        {CONSENSUS_FILE, pipeInPlaceOf, "a pipe"},
        {CONSENSUS_FILE, folderInPlaceOf, "a folder"},
        {CONSENSUS_FILE, fullDiskInPlaceOf, "a device"},
        {"intree", pipeInPlaceOf, "a pipe"},
        {"intree", folderInPlaceOf, "a folder"},
        {"intree2", folderInPlaceOf, "a folder"},
        {"outtree", pipeInPlaceOf, "a pipe"},
        {"outfile", pipeInPlaceOf, "a pipe"},
        {"treedistanswers.txt", pipeInPlaceOf, "a pipe"},
        {REPORT_FILE, pipeInPlaceOf, "a pipe"},
        {REPORT_FILE, folderInPlaceOf, "a folder"},
        {RESULTS_FILE, folderInPlaceOf, "a folder"},
        {RESULTS_FILE, [](const fs::path& file) { fs::create_directory(file); }, "a folder"},
        {REFERENCE_FILE, pipeInPlaceOf, "a pipe"},
        {"treedistLocation.txt", pipeInPlaceOf, "a pipe"},
        {"consenseLocation.txt", pipeInPlaceOf, "a pipe"},
    };
    for (const NotRegular& c : cases) {
        SCOPED_TRACE(c.kind + " named " + c.file);
        FaultFolder folder;
        c.prepare(folder / c.file);

        // Taken after prepare, so that it describes the odd entry itself and the comparison below
        // can tell whether the run touched it.
        const auto before = folderContents(folder.path());

        const ProgramResult result =
            expectRefused(folder, "tessaly: " + c.file + " in the working folder is " + c.kind + ", not a regular file");

        // The mode question must not appear: the refusal has to come before the user has answered
        // more than needed.
        EXPECT_EQ(result.out.find("(y or n)"), std::string::npos) << result.out;
        EXPECT_EQ(folderContents(folder.path())[c.file], before.at(c.file));
        // Some cases replace the consensus file itself, and reading a pipe here would hang the
        // test. symlink_status looks at the entry and does not follow a link, so the link to
        // /dev/full is left out as well.
        if (fs::is_regular_file(fs::symlink_status(folder / CONSENSUS_FILE))) {
            EXPECT_EQ(newConsensusLines(folder.path()).size(), 0u);
        }
    }
}

TEST(FilesThatAreNotRegular, APipeInPlaceOfConsensesInputIsRefusedAtOnce)
{
    FaultFolder folder;
    // yes.txt is the standard input of the recorded consense line. A shell that redirected input
    // from this pipe would wait for a writer that does not exist.
    pipeInPlaceOf(folder / "yes.txt");

    const ProgramResult result = expectRefused(
        folder, "tessaly: consense cannot be started from the line in consenseLocation.txt: its standard input "
                "yes.txt is a pipe, not a regular file; run tessaly-setup in this folder again");

    // Empty output shows that the refusal came before the first prompt.
    EXPECT_EQ(result.out, "");
}

TEST(FilesThatAreNotRegular, APipeThatTakesTheConsensusFilesPlaceDuringTheRunIsRefusedWithoutWaiting)
{
    FaultFolder folder;
    // consense runs in a scratch folder of its own.
    const std::string consensus = "'" + (folder / CONSENSUS_FILE).string() + "'";
    // This happens in the second call. Data set 1 has been appended by then, and the real consense
    // still delivers a good tree for data set 2, so the run goes on to append to what is now a
    // pipe. A check made at the start of the run alone would miss it, and opening the pipe would
    // block.
    folder.fakeConsense("rm " + consensus + " && mkfifo " + consensus + " && exec " PHYLIP_DIR "/bin/consense\n");

    expectRefused(folder, "tessaly: " + CONSENSUS_FILE + " in the working folder is a pipe, not a regular file");
}

TEST(LinksAmongTheRunsOwnFiles, AreReplacedByRegularFilesAndNothingIsWrittenThroughThem)
{
    const std::string names[] = {"intree", "intree2", "outfile", "outtree", "treedistanswers.txt",
                                 "treedistresults.txt", "phylip.log", RESULTS_FILE, REPORT_FILE, "Summary_xA_1"};
    for (const std::string& name : names) {
        // Both kinds of link are needed, because they fail differently: writing through a link to
        // a file changes that file, while writing through a dangling link creates its target.
        for (const bool dangling : {false, true}) {
            SCOPED_TRACE(name + (dangling ? ", a link that leads nowhere" : ", a link to a file"));
            FaultFolder folder;
            // The folder of the fakes is a separate temporary folder, so the target lies outside
            // the working folder without a folder of its own.
            const fs::path outside = folder.fakes() / "outside";
            if (!dangling)
                writeFile(outside, "a file outside the working folder\n");
            // Some of these names, such as the report, exist from the earlier run, and
            // create_symlink fails on a name that is taken.
            fs::remove(folder / name);
            fs::create_symlink(outside, folder / name);

            const ProgramResult result = folder.run();

            EXPECT_EQ(result.status, 0) << result.err;
            // This also holds for a file the run has removed by its end, such as
            // treedistanswers.txt. The report must exist as a regular file in any case, which is
            // checked below.
            EXPECT_FALSE(fs::is_symlink(folder / name));
            if (dangling)
                EXPECT_FALSE(fs::exists(outside));
            else
                EXPECT_EQ(readFile(outside), "a file outside the working folder\n");
            EXPECT_EQ(newConsensusLines(folder.path()).size(), 3u);
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(folder / REPORT_FILE)));
        }
    }
}

TEST(DataFileNames, OneOfTheFilesTheRunWritesOverIsRefusedBeforeTheNextQuestion)
{
    // file and typed differ where the same file is reached by another spelling or another name.
    // The message is expected to give both.
    struct Case {
        std::string file;  // the data file's name in the working folder
        std::string typed; // the name as it is typed
        bool hardLink;     // the typed name is a second name of that file
    };
    std::vector<Case> cases;
    for (const char* name : {"intree", "intree2", "outfile", "outtree", "treedistanswers.txt", "treedistresults.txt",
                             "phylip.log"})
        cases.push_back({name, name, false});
    // The path differs from the plain name but leads to the same file, so comparing the typed text
    // with the list of names would not be enough.
    cases.push_back({"intree", "./intree", false});
    // With a hard link not even the resolved path gives the file away. The data would be lost all
    // the same when outtree is written, so the run has to compare the files themselves.
    cases.push_back({"outtree", "other", true});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        FaultFolder folder;
        // The data keeps its content and only changes its name, so the refusal cannot come from
        // the data.
        fs::rename(folder / DATA_FILE, folder / c.file);
        if (c.hardLink)
            fs::create_hard_link(folder / c.file, folder / c.typed);
        const auto before = folderContents(folder.path());

        // The answers cover a whole run, so one that failed to refuse would carry on and be caught
        // by the output check below.
        const ProgramResult result = folder.run(c.typed + "\nn\n10\n\n\n");

        EXPECT_EQ(result.status, 1);
        // The exact output shows that the run stopped right after the file name, with no mode
        // question.
        EXPECT_EQ(result.out, "Enter input data file name. ");
        EXPECT_EQ(messageLines(result.err),
                  std::vector<std::string>{"tessaly: the data file " + c.typed + " is the working folder's " + c.file +
                                           ", which the run writes over: rename it or run in another folder"});
        EXPECT_EQ(folderContents(folder.path()), before);
    }
}

// The scratch folders consense runs in are named after the data sets; a
// run removes only those a run made (the mark inside) and empty ones, and
// never an input.
TEST(ScratchFolders, OnlyTheRunsOwnAreRemovedAndAnythingElseInTheirPlaceIsRefused)
{
    struct Case {
        std::string what;
        std::function<void(const FaultFolder&)> prepare;
        std::string dataFile;  // as typed
        std::string refusal;   // empty: the run ends well
    };
    const Case cases[] = {
        {"a folder that holds the data file",
         [](const FaultFolder& folder) {
             fs::create_directory(folder / ".tessaly-consense-2");
             fs::rename(folder / DATA_FILE, folder / ".tessaly-consense-2" / DATA_FILE);
         },
         ".tessaly-consense-2/" + DATA_FILE,
         "tessaly: .tessaly-consense-2 in the working folder is no scratch folder of tessaly (it holds the data "
         "file), but data set 2's consense runs in a folder of that name: move or rename it"},
        {"the data file", [](const FaultFolder& folder) {
             fs::rename(folder / DATA_FILE, folder / ".tessaly-consense-3");
             fs::copy_file(folder / REFERENCE_FILE, folder / "DD.tree");
         },
         ".tessaly-consense-3",
         "tessaly: .tessaly-consense-3 in the working folder is no scratch folder of tessaly (it is the data "
         "file), but data set 3's consense runs in a folder of that name: move or rename it"},
        {"a folder of the user's",
         [](const FaultFolder& folder) {
             fs::create_directory(folder / ".tessaly-consense-1");
             writeFile(folder / ".tessaly-consense-1" / "intree", "a file of the user's\n");
         },
         DATA_FILE,
         "tessaly: .tessaly-consense-1 in the working folder is no scratch folder of tessaly (it holds no mark "
         ".tessaly-scratch), but data set 1's consense runs in a folder of that name: move or rename it"},
        {"a link to a folder a run made",
         [](const FaultFolder& folder) {
             fs::create_directory(folder.fakes() / "made");
             writeFile(folder.fakes() / "made" / ".tessaly-scratch", "");
             fs::create_directory_symlink(folder.fakes() / "made", folder / ".tessaly-consense-1");
         },
         DATA_FILE,
         "tessaly: .tessaly-consense-1 in the working folder is no scratch folder of tessaly (it is a link), but "
         "data set 1's consense runs in a folder of that name: move or rename it"},
        {"a folder a killed run left, and an empty one",
         [](const FaultFolder& folder) {
             fs::create_directory(folder / ".tessaly-consense-2");
             writeFile(folder / ".tessaly-consense-2" / ".tessaly-scratch", "");
             writeFile(folder / ".tessaly-consense-2" / "intree", "((t0,t1),t2,(t3,t4));\n");
             fs::create_directory(folder / ".tessaly-consense-3");
         },
         DATA_FILE, ""},
        {"a file of a number no data set has", [](const FaultFolder& folder) {
             writeFile(folder / ".tessaly-consense-9", "a file of the user's\n");
         },
         DATA_FILE, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FaultFolder folder;
        c.prepare(folder);
        const auto before = folderContents(folder.path());

        const ProgramResult result = folder.run(c.dataFile + "\nn\n10\n\n\n");

        if (!c.refusal.empty()) {
            EXPECT_EQ(result.status, 1);
            EXPECT_EQ(errorLine(result), c.refusal);
            EXPECT_EQ(result.out, "Enter input data file name. ");
            EXPECT_EQ(folderContents(folder.path()), before);
            continue;
        }
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(newConsensusLines(folder.path()).size(), 3u);
        for (const char* made : {".tessaly-consense-1", ".tessaly-consense-2", ".tessaly-consense-3"})
            EXPECT_FALSE(fs::exists(fs::symlink_status(folder / made))) << made;
        if (before.count(".tessaly-consense-9")) {
            EXPECT_EQ(readFile(folder / ".tessaly-consense-9"), "a file of the user's\n");
            EXPECT_NE(result.err.find("tessaly: note: .tessaly-consense-9 in the working folder is left as it is: "
                                      "it is no scratch folder of tessaly (it is not a folder)\n"),
                      std::string::npos)
                << result.err;
        }
    }
}

TEST(FullDisks, TheFileThatCannotBeWrittenIsNamedAndNoPartOfALineIsLeft)
{
    // A file size limit stands in for a full disk; the earlier consensus
    // file is long enough that consense's own files fit below it.
    std::string longEarlier;
    // EARLIER_CONSENSUS is two lines of 22 bytes, so 500 copies make 22,000 bytes.
    for (int copy = 0; copy < 500; ++copy)
        longEarlier += EARLIER_CONSENSUS;
    // With a limit of 500 bytes the trees for consense are cut off first. With 22,000 the
    // consensus file is already at the limit and takes no byte more. With 22,010 it takes 10 bytes
    // of the new line, less than a line needs, since the five names alone fill 10.
    const struct {
        std::string what;
        std::string earlier;
        std::uintmax_t limit;
        std::string message;
    } cases[] = {
        {"the trees of data set 1", EARLIER_CONSENSUS, 500,
         "tessaly: cannot write the trees of data set 1 to intree: File too large"},
        {"a consensus line", longEarlier, longEarlier.size(), "tessaly: cannot append to " + CONSENSUS_FILE + ": File too large"},
        {"part of a consensus line", longEarlier, longEarlier.size() + 10,
         "tessaly: cannot append to " + CONSENSUS_FILE + ": the disk took only part of the line"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FaultFolder folder;
        writeFile(folder / CONSENSUS_FILE, c.earlier);
        const auto before = folderContents(folder.path());

        // 100 orderings instead of the usual 10 make the trees of data set 1 outgrow the limit of
        // 500 bytes while they still fit below 22,000.
        const ProgramResult result = folder.start(DATA_FILE + "\nn\n100\n\n\n", {}, false, c.limit)->wait();

        expectStopped(result, 1, c.message, before, folder.path());
        // newConsensusLines also fails on a line that is not a whole tree, so in the last case the
        // 10 bytes already written have to be taken back.
        EXPECT_EQ(newConsensusLines(folder.path(), c.earlier).size(), 0u);
    }
}

// The fault folder with two data sets of ten taxa, whose exhaustive
// runs write 151200 trees of 73 bytes each, and no earlier trees.
void useTenTaxa(const FaultFolder& folder)
{
    writeFile(folder / DATA_FILE, dataSet(10, 100, 1) + dataSet(10, 100, 2));
    // The reference tree must hold the same ten taxa as the data sets, or the run would be refused
    // for that before it wrote a tree. A tree without groups is enough.
    writeFile(folder / REFERENCE_FILE, "(t0,t1,t2,t3,t4,t5,t6,t7,t8,t9);\n");
    fs::remove(folder / CONSENSUS_FILE);
}

// Ways to ask for the same trees, in the dialogue and with options.
struct TreesAskedFor {
    std::string what;
    std::string answers;                 // the dialogue's
    std::vector<std::string> arguments;  // or the options
    std::string count;                   // trees per data set
};
// The rows with options leave answers empty, and the free space test tells the two kinds apart by
// that. The dialogue rows end after the mode answers because these runs stop before the closing
// pause.
const TreesAskedFor MANY_TREES[] = {
    {"the dialogue's exhaustive mode", DATA_FILE + "\ny\n", {}, "151200"},
    {"the dialogue's random mode", DATA_FILE + "\nn\n100000\n", {}, "100000"},
    {"--exhaustive", "", {"--data", DATA_FILE, "--exhaustive"}, "151200"},
    {"--orderings", "", {"--data", DATA_FILE, "--orderings", "100000"}, "100000"},
};

// Starts the program directly, since FaultFolder::start takes no options and works in its own
// folder, while where may also be a small disk. The seed and the single thread are fixed. The
// program is still running on return, so the caller has to wait for it.
std::unique_ptr<StartedProgram> startAsking(const fs::path& where, const TreesAskedFor& asked,
                                            std::optional<std::uintmax_t> fileSizeLimit = std::nullopt)
{
    return std::make_unique<StartedProgram>(TESSALY_BIN, asked.arguments, asked.answers, where,
                                            Environment{{"TESSALY_SEED", "1"}, {"TESSALY_THREADS", "1"}}, false,
                                            fileSizeLimit);
}

TEST(FullDisks, AFailedWriteOfTheTreesEndsTheRunAtOnceInEveryMode)
{
    for (const TreesAskedFor& asked : MANY_TREES) {
        SCOPED_TRACE(asked.what);
        FaultFolder folder;
        useTenTaxa(folder);
        const auto before = folderContents(folder.path());

        // A file size limit of 1 MB stands in for a full disk: the free
        // space the run sees is the disk's.
        const ProgramResult result = startAsking(folder.path(), asked, 1000000)->wait();

        expectStopped(result, 1, "tessaly: cannot write the trees of data set 1 to intree: File too large", before,
                      folder.path());
        // useTenTaxa removed the consensus file, so its presence here would mean that the run
        // created it although no data set was finished.
        EXPECT_FALSE(fs::exists(folder / CONSENSUS_FILE));
        // Exhaustive mode counts its trees on the screen: the run stopped
        // after some 14000 trees of 1 MB, not after all of them.
        const std::vector<std::string> shown = linesOf(result.out);
        int lastCount = 0;
        for (const std::string& line : shown) {
            // A line of digits alone is taken for a tree count. Prompts and messages contain other
            // characters and are passed over.
            if (!line.empty() && line.find_first_not_of("0123456789") == std::string::npos)
                lastCount = std::stoi(line);
        }
        // 1,000,000 bytes hold 13,698 trees of 73 bytes. The bound of 20,000 leaves room for a
        // count that is shown at intervals or slightly late, yet lies far below 151,200.
        EXPECT_LT(lastCount, 20000) << "the trees were written on after the write failed";
        // Without this lower bound an exhaustive run that showed no count would pass with
        // lastCount still 0. The random rows are not held to it.
        if (asked.count == "151200") {
            EXPECT_GT(lastCount, 0) << result.out;
        }
    }
}

TEST(FullDisks, TreesBeyondTheFreeSpaceAreRefusedBeforeOneIsWritten)
{
    for (const TreesAskedFor& asked : MANY_TREES) {
        SCOPED_TRACE(asked.what);
        FaultFolder folder;
        useTenTaxa(folder);
        // 4 MiB are 4,194,304 bytes, less than the 7.3 MB of the smaller request. The files are
        // copied over because the disk's real free space is what counts here, not a file size
        // limit.
        SmallDisk disk(4 << 20);
        for (const auto& entry : fs::directory_iterator(folder.path()))
            fs::copy(entry.path(), disk / entry.path().filename().string());
        const auto before = folderContents(disk.path());

        const ProgramResult result = startAsking(disk.path(), asked)->wait();

        EXPECT_EQ(result.status, 1);
        const std::string line = errorLine(result);
        // At 73 bytes a tree, 151,200 trees take 11,037,600 bytes and 100,000 take 7,300,000,
        // shown as 11 MB and 7.3 MB.
        const std::string start = "tessaly: data set 1: its " + asked.count + " trees take " +
                                  (asked.count == "151200" ? "11 MB" : "7.3 MB") + " of intree, more than the ";
        // The free space itself depends on the disk's own overhead, so the line is compared up to
        // that figure and again after it.
        EXPECT_EQ(line.rfind(start, 0), 0u) << line;
        EXPECT_EQ(line.substr(line.size() - 17), " free on its disk") << line;
        EXPECT_EQ(folderContents(disk.path()), before);
        // How many trees are needed depends on the mode, so in the dialogue the refusal can only
        // follow the question. With options there is no question to look for.
        if (!asked.answers.empty()) {
            EXPECT_NE(result.out.find("(y or n)"), std::string::npos) << "refused before the question";
        }
    }
    // What fits is run.
    FaultFolder folder;
    useTenTaxa(folder);
    SmallDisk disk(4 << 20);
    for (const auto& entry : fs::directory_iterator(folder.path()))
        fs::copy(entry.path(), disk / entry.path().filename().string());
    // 30,000 trees take 2,190,000 bytes, which fit. Those of both data sets would take 4,380,000
    // and would not, so the run passes only if the two need not fit at the same time.
    const ProgramResult fits =
        startAsking(disk.path(), {"", "", {"--data", DATA_FILE, "--orderings", "30000"}, "30000"})->wait();
    EXPECT_EQ(fits.status, 0) << fits.err;
}

TEST(FullDisks, AConsenseThatTheDiskLeftWithoutItsTreeIsNotBlamed)
{
    FaultFolder folder;
    folder.fakeConsense("cat /dev/zero > fill 2>/dev/null; : > outtree\n");
    SmallDisk disk(4 << 20);
    for (const auto& entry : fs::directory_iterator(folder.path()))
        fs::copy(entry.path(), disk / entry.path().filename().string());

    const ProgramResult result = runProgram(TESSALY_BIN, {}, ANSWERS, disk.path(),
                                            {{"TESSALY_SEED", "1"}, {"TESSALY_THREADS", "1"}});

    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(errorLine(result), "tessaly: data set 2: consense could not write its tree to outtree: the disk is "
                                 "full (consense ended with status 0)");
}

TEST(FullDisks, DataSetsInFlightLeaveRoomForWhatConsenseWritesNext)
{
    // 16 data sets whose trees take about 150 KB each: on a disk of 2 MiB
    // one at a time ends well, and so must many in flight, with the same
    // trees (they filled the disk with their trees before consense wrote).
    std::string data;
    for (unsigned k = 1; k <= 16; ++k)
        data += dataSet(10, 200, k);
    std::optional<std::string> alone;
    for (const char* threads : {"1", "2", "4", "8"}) {
        SCOPED_TRACE(std::string("threads ") + threads);
        SmallDisk disk(2 << 20);
        writeFile(disk / DATA_FILE, data);
        const ProgramResult run =
            runProgram(TESSALY_BIN,
                       {"--data", DATA_FILE, "--no-reference", "--orderings", "4000", "--seed", "1", "--threads",
                        threads, "--quiet", "--phylip", PHYLIP_DIR},
                       "", disk.path());
        ASSERT_EQ(run.status, 0) << run.err;
        const std::string trees = readFile(disk / CONSENSUS_FILE);
        if (!alone)
            alone = trees;
        EXPECT_EQ(trees, *alone);
    }
}

TEST(ConsensusFile, ALastLineWithoutItsLineEndKeepsItsTreeAndTheNewLinesStartOnTheirOwn)
{
    FaultFolder folder;
    // Drops the final line end but keeps the closing ";", so the last tree is complete and only
    // its line is not.
    const std::string unended = EARLIER_CONSENSUS.substr(0, EARLIER_CONSENSUS.size() - 1);
    writeFile(folder / CONSENSUS_FILE, unended);

    const ProgramResult result = folder.run();

    EXPECT_EQ(result.status, 0) << result.err;
    // The earlier text compared by default still has its line end, so this also fails if the run
    // did not supply the missing one before its first new tree.
    EXPECT_EQ(newConsensusLines(folder.path()).size(), 3u);
    // treedist was given the five trees.
    EXPECT_EQ(linesOf(readFile(folder / "intree")).size(), 5u);
}

// A way to spoil the set-up and the outcome it leads to. startsWork selects between two sets of
// expectations: finished data sets that are kept, or a folder left exactly as it was.
struct SetupFault {
    std::string what;
    std::function<void(const FaultFolder&)> prepare;
    std::string message;  // the whole error line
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
             // The raw string keeps its backslashes and quotes as they stand, and the line end is
             // a separate ordinary literal because \n in a raw string would be two characters. The
             // expected message shows the path after reading: the quotes are gone and the doubled
             // backslashes have become single slashes.
             writeFile(f / "consenseLocation.txt", R"(C:\\\"phylip-3.69"\\exe\\consense.exe < yes.txt)" "\n");
         },
         "tessaly: consense cannot be started from the line in consenseLocation.txt: there is no program "
         "C:/phylip-3.69/exe/consense.exe; run tessaly-setup in this folder again",
         false},
        {"no yes.txt", [](const FaultFolder& f) { fs::remove(f / "yes.txt"); },
         "tessaly: consense cannot be started from the line in consenseLocation.txt: its standard input yes.txt "
         "cannot be read; run tessaly-setup in this folder again",
         false},
        {"no treedistLocation.txt", [](const FaultFolder& f) { fs::remove(f / "treedistLocation.txt"); },
         "tessaly: treedistLocation.txt is missing or empty: run tessaly-setup in this folder first", true},
        {"an empty treedistLocation.txt", [](const FaultFolder& f) { writeFile(f / "treedistLocation.txt", ""); },
         "tessaly: treedistLocation.txt is missing or empty: run tessaly-setup in this folder first", true},
        {"a treedist line naming no program",
         [](const FaultFolder& f) {
             writeFile(f / "treedistLocation.txt", "/nonexistent/treedist < treedistanswers.txt\n");
         },
         "tessaly: treedist cannot be started from the line in treedistLocation.txt: there is no program "
         "/nonexistent/treedist; run tessaly-setup in this folder again",
         true},
    };
    for (const SetupFault& c : cases) {
        SCOPED_TRACE(c.what);
        FaultFolder folder;
        c.prepare(folder);
        const auto before = folderContents(folder.path());

        const ProgramResult result = expectRefused(folder, c.message);

        // expectRefused compares the start of the line; here the whole line must match, including
        // the advice at its end.
        EXPECT_EQ(errorLine(result), c.message);
        // A fault of treedist is reported after the data set loop, so the three new consensus
        // lines are kept. A fault of consense makes the whole run pointless and is reported before
        // the first prompt.
        if (c.startsWork) {
            EXPECT_EQ(newConsensusLines(folder.path()).size(), 3u);
            EXPECT_NE(result.out.find("Enter input data file name"), std::string::npos);
        } else {
            // Without consense nothing is asked or written at all.
            EXPECT_EQ(result.out, "");
            EXPECT_EQ(folderContents(folder.path()), before);
        }
    }
}

TEST(ReferenceTree, OneThatIsNotExactlyOneTreeTreedistCanReadIsRefusedBeforeTheFirstDataSet)
{
    const std::string tree = "((t0,t1),t2,(t3,t4));\n";
    const struct {
        std::string what;
        std::optional<std::string> text;  // none: no file
        std::string message;              // after "the reference tree file AA.tree "
    } cases[] = {
        {"no file", std::nullopt, "that " + DATA_FILE + " selects is missing in the working folder"},
        {"an empty file", "", "holds no tree"},
        {"only blanks", " \n\t\r\n", "holds no tree"},
        {"two trees", tree + tree, "holds 2 trees; it must hold exactly one"},
        {"a tree and the start of another", tree + "((t0,t2)", "holds 2 trees; it must hold exactly one"},
        {"a tree without its ';'", "((t0,t1),t2,(t3,t4))\n", "holds a tree without its closing \";\""},
        {"a tree behind a megabyte of blanks", std::string(1100000, ' ') + tree,
         "is longer than 1048576 bytes, more than any tree of the taxa a data file can hold"},
        // What treedist refuses only after all the work.
        {"a taxon twice", "((t0,t1),t2,(t3,t4),t1);\n", "holds taxon t1 more than once; treedist needs each taxon once"},
        {"a comment", "((t0,t1),t2[note],(t3,t4));\n",
         "is no tree that treedist can read: comments in brackets are not accepted (line 1, column 12)"},
        {"extra parentheses", "(((t0,t1)),t2,(t3,t4));\n",
         "is no tree that treedist can read: a clade with only one member (line 1, column 10)"},
        {"a taxon alone in parentheses", "((t0,t1),(t2),(t3,t4));\n",
         "is no tree that treedist can read: a clade with only one member (line 1, column 13)"},
        {"an empty group", "((t0,t1),t2,(t3,t4),());\n",
         "is no tree that treedist can read: a leaf without a taxon name before ')' (line 1, column 22)"},
        {"only an empty group", "();\n",
         "is no tree that treedist can read: a leaf without a taxon name before ')' (line 1, column 2)"},
        {"a name with a blank", "((t0,t1),t2,(t3 t4));\n",
         "is no tree that treedist can read: 't4' follows 't3': a taxon name cannot hold white space (line 1, "
         "column 17)"},
        {"a UTF-8 byte order mark", "\xEF\xBB\xBF" + tree,
         "is no tree that treedist can read: a UTF-8 byte order mark at its start, which is no part of Newick: "
         "save the file without it (line 1, column 1)"},
        {"a quoted name", "((t0,'t1'),t2,(t3,t4));\n",
         "is no tree that treedist can read: quoted names are not accepted: a taxon name cannot hold quotes (line 1, "
         "column 6)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FaultFolder folder;
        if (c.text)
            writeFile(folder / REFERENCE_FILE, *c.text);
        else
            fs::remove(folder / REFERENCE_FILE);

        const std::string message = "tessaly: the reference tree file " + REFERENCE_FILE + " " + c.message;

        const ProgramResult result = expectRefused(folder, message);

        EXPECT_EQ(messageLines(result.err), std::vector<std::string>{message});
        EXPECT_EQ(result.out.find("Working on tree"), std::string::npos) << result.out;
        EXPECT_EQ(newConsensusLines(folder.path()).size(), 0u);
    }
}

TEST(LongDataFileNames, TreedistsResultsAreFoundUnderTheWholeName)
{
    // The prefixes outtree_, RESULTS_ and Average_ have 8 characters each, so 247 is the longest
    // name whose files still fit into the 255 characters of a file name.
    for (const std::size_t length : {191u, 247u}) {
        SCOPED_TRACE(length);
        FaultFolder folder;
        // The start xA_ counts for 3 of the characters and is kept so that AA.tree still serves as
        // the reference tree.
        const std::string name = "xA_" + std::string(length - 3, 'n');
        fs::rename(folder / DATA_FILE, folder / name);

        const ProgramResult result = folder.run(name + "\nn\n10\n\n\n");

        EXPECT_EQ(result.status, 0) << result.err;
        // The earlier trees stay in the file named after xA_1, so this file starts new and holds
        // one line for each of the three data sets.
        EXPECT_EQ(linesOf(readFile(folder / ("outtree_" + name))).size(), 3u);
        EXPECT_FALSE(readFile(folder / ("RESULTS_" + name)).empty());
        EXPECT_EQ(countOf(readFile(folder / ("Average_" + name)), " zeros = "), 1);
        // A results file under a shortened or temporary name would show that the long name was not
        // used whole, or that the run did not clear up after itself.
        for (const auto& [file, content] : folderContents(folder.path()))
            EXPECT_TRUE(file.rfind("RESULTS_", 0) != 0 || file == "RESULTS_" + name) << "left behind: " << file;
    }
}

TEST(LongDataFileNames, ANameTooLongForTheFilesNamedAfterItIsRefusedBeforeTheWork)
{
    FaultFolder folder;
    // 3 and 245 characters make 248, which is itself a valid file name, so the rename works. With
    // a prefix of 8 it comes to 256, one more than the limit.
    const std::string name = "xA_" + std::string(245, 'n');
    fs::rename(folder / DATA_FILE, folder / name);

    const ProgramResult result =
        expectRefused(folder, "tessaly: the data file name has 248 characters, but the files named after it "
                              "(outtree_, RESULTS_ or Average_ and the name) can have at most 255, so the name at "
                              "most 247", name + "\nn\n10\n\n\n");

    // The length has to be checked before the first data set, because otherwise the work would be
    // done before its results turned out to have no possible file name.
    EXPECT_EQ(result.out.find("Working on tree"), std::string::npos) << result.out;
}

} // namespace
} // namespace tessaly::test
