#include "tessaly/quartet/HugePages.h"

#include <cstdint>

#include <sys/mman.h>

namespace tessaly {

namespace {

// Asked for before the memory is first written, where the system lets a
// program ask.
void askForHugePages(const void* start, std::size_t bytes)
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

std::vector<unsigned char> zeroedOnHugePages(std::size_t bytes)
{
    std::vector<unsigned char> zeroed;
    zeroed.reserve(bytes);
    askForHugePages(zeroed.data(), bytes);
    zeroed.assign(bytes, 0);
    return zeroed;
}

} // namespace tessaly
