#include "tessaly/quartet/HugePages.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include <sys/mman.h>

namespace tessaly {

namespace {

// Asked for before the memory is first written, where the system lets a
// program ask.
void askForHugePages(void* start, std::size_t bytes)
{
#ifdef MADV_HUGEPAGE
    const std::uintptr_t huge = std::uintptr_t(1) << 21;
    const std::uintptr_t from = (reinterpret_cast<std::uintptr_t>(start) + huge - 1) & ~(huge - 1);
    const std::uintptr_t to = (reinterpret_cast<std::uintptr_t>(start) + bytes) & ~(huge - 1);
    if (to > from)
        madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#else
    (void)start;
    (void)bytes;
#endif
}

} // namespace

ZeroedPages::ZeroedPages(std::size_t bytes)
{
    if (bytes == 0)
        return;
    // A large block comes straight from the system, whose pages read as zero
    // until written, and calloc leaves them untouched; a small one may be
    // memory used before, which calloc clears.
    void* start = std::calloc(bytes, 1);
    if (start == nullptr)
        throw std::bad_alloc();
    askForHugePages(start, bytes);
    bytes_ = static_cast<unsigned char*>(start);
    size_ = bytes;
}

ZeroedPages::ZeroedPages(const ZeroedPages& other) : ZeroedPages(other.size_)
{
    if (size_ > 0)
        std::memcpy(bytes_, other.bytes_, size_);
}

ZeroedPages::ZeroedPages(ZeroedPages&& other) noexcept
    : bytes_(std::exchange(other.bytes_, nullptr)), size_(std::exchange(other.size_, 0))
{
}

ZeroedPages& ZeroedPages::operator=(ZeroedPages other) noexcept
{
    std::swap(bytes_, other.bytes_);
    std::swap(size_, other.size_);
    return *this;
}

ZeroedPages::~ZeroedPages()
{
    if (bytes_ != nullptr)
        std::free(bytes_);
}

} // namespace tessaly
