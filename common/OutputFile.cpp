/*
 * Opens a file for writing and puts a stream over its descriptor, so that a failed write surfaces
 * as an exception where it happens.
 */
#include "common/OutputFile.h"

#include "common/DescriptorBuffer.h"
#include "common/Errors.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>

namespace tessaly {

OutputFile::OutputFile(const std::string& path, std::string failure) : stream_(nullptr)
{
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (descriptor < 0)
        throw WorkingFolderError(failure + ": " + std::strerror(errno));
    buffer_ = std::make_unique<DescriptorBuffer>(descriptor, std::move(failure));
    // rdbuf also clears the bad state of a stream built without a buffer; with exceptions turned
    // on before this, that state would throw at once.
    stream_.rdbuf(buffer_.get());
    // The buffer's exception reaches the writer instead of only a bad state.
    stream_.exceptions(std::ios::badbit);
}

OutputFile::~OutputFile() = default;

void OutputFile::close()
{
    buffer_->close();
}

} // namespace tessaly
