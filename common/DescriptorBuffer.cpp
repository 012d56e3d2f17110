/*
 * Collects output in a 64 KiB array and passes it to write() when the array is full, on a flush
 * and in close(). The first errno stays in error_, and from then on buffered output is dropped
 * unwritten.
 */
#include "common/DescriptorBuffer.h"

#include "common/Errors.h"

#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace tessaly {

DescriptorBuffer::DescriptorBuffer(int descriptor, std::string failure)
    : descriptor_(descriptor), failure_(std::move(failure))
{
    setp(data_.data(), data_.data() + data_.size());
}

DescriptorBuffer::~DescriptorBuffer()
{
    if (descriptor_ >= 0)
        ::close(descriptor_);
}

bool DescriptorBuffer::close()
{
    // With a failure text this can throw while descriptor_ is still set; the destructor then
    // closes it.
    const bool drained = drain();
    const int descriptor = descriptor_;
    // Cleared first, so that the destructor does not close the same number again if the code below
    // throws.
    descriptor_ = -1;
    if (::close(descriptor) != 0 && error_ == 0) {
        error_ = errno;
        if (!failure_.empty())
            throw WorkingFolderError(failure_ + ": " + std::strerror(error_));
    }
    return drained && error_ == 0;
}

int DescriptorBuffer::overflow(int c)
{
    if (!drain())
        return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

int DescriptorBuffer::sync()
{
    return drain() ? 0 : -1;
}

bool DescriptorBuffer::drain()
{
    for (const char* at = pbase(); error_ == 0 && at < pptr();) {
        // A write may take only part, say 1000 of 4096 bytes; the loop continues from there.
        const ssize_t written = ::write(descriptor_, at, static_cast<std::size_t>(pptr() - at));
        if (written >= 0)
            at += written;
        else if (errno != EINTR)
            error_ = errno;
    }
    setp(data_.data(), data_.data() + data_.size());
    if (error_ != 0 && !failure_.empty())
        throw WorkingFolderError(failure_ + ": " + std::strerror(error_));
    return error_ == 0;
}

} // namespace tessaly
