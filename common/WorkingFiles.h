#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace tessaly {

// The first line of a command file that set-up wrote (without its line
// end). Throws WorkingFolderError, which says to run tessaly-setup, when
// the file is missing or its first line is empty, and when it is no
// regular file.
std::string readCommandLine(const std::string& fileName);

// Throws WorkingFolderError, which says to run tessaly-setup again, when
// the command line that `locationFile` holds for `program` cannot be started.
void requireStartable(const std::string& commandLine, const std::string& program, const std::string& locationFile);

// What stands under `name`, links followed, when it is there but is no
// regular file: "a folder", "a pipe", "a socket" or "a device". Empty for a
// regular file and for nothing at all. Opening a pipe or a device would
// block or never end, so only regular files are opened.
std::string irregularKind(const std::string& name);

// Throws WorkingFolderError when `name` is there but is no regular file.
void requireRegularOrMissing(const std::string& name);

// Removes `name` when it is a symbolic link, so that the file made under
// that name next is a regular file of the working folder and nothing is
// written through the link.
void removeLink(const std::string& name);

// Up to `limit` + 1 bytes of a regular file (so that a longer file shows
// as longer than `limit`), read without ever blocking. Empty when there is
// no regular file of that name.
std::optional<std::string> readRegularFile(const std::string& name, std::size_t limit);

// Copies `from` to `to`, replacing it (a link there is replaced, not
// written through); throws WorkingFolderError naming both when that fails.
void copyFile(const std::string& from, const std::string& to);

// Removes the file `name`: a missing file is no error, a folder is left
// alone; throws WorkingFolderError when a file there cannot be removed, so
// that no stale file is taken for a new one.
void removeFile(const std::string& name);

// Replaces the file, or a link by that name, by one that holds `text`,
// written under a new name and renamed, so that the file holds the earlier
// text or the whole new one; throws WorkingFolderError naming the file when
// that fails.
void writeWholeFile(const std::string& fileName, const std::string& text);

// Appends `text` to the file with a single write, creating the file when
// absent, so that an interrupted run leaves only whole lines behind. A file
// whose last line has no line end gets one before the text. Anything but a
// regular file is refused, without blocking on it.
void appendWhole(const std::string& fileName, const std::string& text);

} // namespace tessaly
