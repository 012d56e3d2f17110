#pragma once

#include <cstddef>

namespace tessaly {

// Zero bytes for a table, on huge pages where the system gives them (a
// table is read a taxon's rows at a time, megabytes in a stream, and on
// pages of 2 MiB instead of 4 KiB the address translation keeps up). A
// large table's pages are not written beforehand: each comes in, zeroed by
// the system, where a thread first writes it, so that threads filling a
// table share that work instead of one thread clearing gigabytes before
// they start.
class ZeroedPages {
public:
    ZeroedPages() = default;
    explicit ZeroedPages(std::size_t bytes);
    ZeroedPages(const ZeroedPages& other);
    ZeroedPages(ZeroedPages&& other) noexcept;
    ZeroedPages& operator=(ZeroedPages other) noexcept;
    ~ZeroedPages();

    unsigned char* data() { return bytes_; }
    const unsigned char* data() const { return bytes_; }
    unsigned char& operator[](std::size_t at) { return bytes_[at]; }
    const unsigned char& operator[](std::size_t at) const { return bytes_[at]; }
    std::size_t size() const { return size_; }

private:
    unsigned char* bytes_ = nullptr;
    std::size_t size_ = 0;
};

} // namespace tessaly
