#pragma once

#include <memory>
#include <ostream>
#include <string>

namespace tessaly {

class DescriptorBuffer;

// A file written from its start, a file there before emptied, whose
// stream throws WorkingFolderError "failure: reason" at the first write
// that fails, from where it is written: a full disk ends a long writer at
// once instead of after it has worked on in vain.
class OutputFile {
public:
    // Throws the failure when the file cannot be opened.
    OutputFile(const std::string& path, std::string failure);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    std::ostream& stream() { return stream_; }

    // Writes what is buffered and closes; throws as a write does.
    void close();

private:
    std::unique_ptr<DescriptorBuffer> buffer_;
    std::ostream stream_;
};

} // namespace tessaly
