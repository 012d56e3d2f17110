#pragma once

#include <memory>
#include <ostream>
#include <string>

namespace tessaly {

class DescriptorBuffer;

// A file written under a new name beside `path` and renamed to `path` by
// commit(), so that `path` holds either what it held before or the whole
// new text, never a part of it. A file that is not committed is removed.
// Every failure throws WorkingFolderError "cannot write PATH: reason".
class ReplacingFile {
public:
    // Refuses a `path` that is a folder, a device, a pipe or a socket;
    // otherwise creates the new file (never through a link).
    explicit ReplacingFile(std::string path);
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    std::ostream& stream() { return stream_; }

    // Throws when a write has failed so far: a full disk is noticed after
    // at most one buffer, not at the end.
    void checkWrites();

    // Writes what is buffered, closes the file and renames it to `path`.
    void commit();

private:
    [[noreturn]] void fail(int error);

    std::string path_;
    std::string newPath_;
    std::unique_ptr<DescriptorBuffer> buffer_;
    std::ostream stream_;
    bool committed_ = false;
};

// Removes the new files that replacements of `path` left beside it when
// their process was killed before it renamed them. Only for a caller that
// holds the folder, so that no replacement of `path` is under way.
void removeLeftOverReplacements(const std::string& path);

} // namespace tessaly
