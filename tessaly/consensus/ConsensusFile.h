#pragma once

#include <cstddef>
#include <string>

namespace tessaly {

// The trees of a consensus file: every line that holds text is one.
std::size_t consensusTreeCount(const std::string& fileName);

} // namespace tessaly
