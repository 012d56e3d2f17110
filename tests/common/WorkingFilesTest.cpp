/*
 * Copies, writes and removes files in temporary folders and on a small full disk, and checks what
 * stands there afterwards as well as what is thrown. A failed write must leave the earlier file
 * whole, and the hidden files that a ReplacingFile fills before commit() must be the ones that
 * removeLeftOverReplacements() clears away.
 */
#include "common/WorkingFiles.h"

#include "common/Errors.h"
#include "common/ReplacingFile.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace tessaly {
namespace {

using namespace test;

TEST(WorkingFiles, CopyReplacesTheTargetAndALinkInItsPlace)
{
    TempFolder folder;
    writeFile(folder / "from name", "new text\n");
    writeFile(folder / "to", "old text that is longer\n");
    copyFile((folder / "from name").string(), (folder / "to").string());
    EXPECT_EQ(readFile(folder / "to"), "new text\n");
    EXPECT_EQ(readFile(folder / "from name"), "new text\n");

    writeFile(folder / "outside", "kept\n");
    fs::create_symlink(folder / "outside", folder / "link");
    copyFile((folder / "from name").string(), (folder / "link").string());
    // The link itself gives way to a file; writing through it would have changed outside.
    EXPECT_FALSE(fs::is_symlink(folder / "link"));
    EXPECT_EQ(readFile(folder / "link"), "new text\n");
    EXPECT_EQ(readFile(folder / "outside"), "kept\n");

    try {
        copyFile((folder / "missing").string(), (folder / "to").string());
        ADD_FAILURE() << "a missing file was copied";
    } catch (const WorkingFolderError& error) {
        // rfind() from position 0 can match at the start alone, so this compares the beginning of
        // the message and leaves the rest open.
        EXPECT_EQ(std::string(error.what()).rfind("cannot copy " + (folder / "missing").string() + " to ", 0), 0u);
    }
}

TEST(WorkingFiles, AWholeFileThatTheDiskCannotTakeLeavesTheEarlierFileWhole)
{
    SmallDisk disk(64 * 1024);
    const std::string earlier = "{\n  \"report\": \"an earlier run's\"\n}\n";
    writeFile(disk / "Summary_x", earlier);
    // With the disk full, the 20000 bytes below find no room, and the failure must come before the
    // earlier file is touched.
    disk.fill();
    const std::string file = (disk / "Summary_x").string();
    try {
        writeWholeFile(file, std::string(20000, 'y'));
        ADD_FAILURE() << "the disk took the file";
    } catch (const WorkingFolderError& error) {
        EXPECT_EQ(error.what(), "cannot write " + file + ": No space left on device");
    }
    EXPECT_EQ(readFile(disk / "Summary_x"), earlier);
    // Takes away what fill() left, both to compare the folder and to make room for the write
    // below.
    fs::remove(disk / "filler");
    // Nothing of the failed write is left beside it.
    EXPECT_EQ(folderContents(disk.path()), (std::map<std::string, std::string>{{"Summary_x", earlier}}));

    writeWholeFile(file, "new\n");
    EXPECT_EQ(readFile(disk / "Summary_x"), "new\n");
}

TEST(WorkingFiles, RemoveTakesAFileAndLeavesWhatIsNoFile)
{
    TempFolder folder;
    writeFile(folder / "victim", "x");
    removeFile((folder / "victim").string());
    EXPECT_FALSE(fs::exists(folder / "victim"));
    removeFile((folder / "victim").string());  // a missing file is no error
    fs::create_directory(folder / "folder");
    removeFile((folder / "folder").string());
    EXPECT_TRUE(fs::is_directory(folder / "folder"));
}

TEST(WorkingFiles, WhatAKilledReplacementLeftBesideAFileIsRemovedAndNothingElse)
{
    TempFolder folder;
    const std::string report = (folder / "Average_x").string();
    writeFile(report, "kept\n");
    // A left-over is a dot, the file's name, a dot, two numbers joined by a hyphen, and .new. The
    // others break this form, as .Average_x.12-.new without a second number, or belong to another
    // file, as .Average_xy.1-0.new.
    const char* leftOver[] = {".Average_x.4242-0.new", ".Average_x.17-3.new"};
    const char* others[] = {".Average_x.new", ".Average_x.12-.new", ".Average_x.-1.new", ".Average_x.a-1.new",
                            ".Average_x.1-2-3.new", ".Average_xy.1-0.new", ".Summary_x.1-0.new", "Average_x.1-0.new"};
    for (const char* name : leftOver)
        writeFile(folder / name, "cut");
    for (const char* name : others)
        writeFile(folder / name, "someone else's");
    removeLeftOverReplacements(report);
    for (const char* name : leftOver)
        EXPECT_FALSE(fs::exists(folder / name)) << name;
    for (const char* name : others)
        EXPECT_TRUE(fs::exists(folder / name)) << name;
    EXPECT_EQ(readFile(report), "kept\n");

    // The names it removes are those a replacement writes under.
    ReplacingFile replacing(report);
    // The text goes to a file beside the report. Once the removal has taken that file, commit()
    // has nothing to put in place and must throw.
    replacing.stream() << "new\n";
    removeLeftOverReplacements(report);
    EXPECT_THROW(replacing.commit(), WorkingFolderError);
    EXPECT_EQ(readFile(report), "kept\n");
}

} // namespace
} // namespace tessaly
