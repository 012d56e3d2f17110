#pragma once

#include <cstddef>
#include <vector>

namespace tessaly {

// `bytes` zero bytes for a large table, on huge pages where the system
// gives them: a table is read a taxon's rows at a time, megabytes in a
// stream, and on pages of 2 MiB instead of 4 KiB the address translation
// keeps up.
std::vector<unsigned char> zeroedOnHugePages(std::size_t bytes);

} // namespace tessaly
