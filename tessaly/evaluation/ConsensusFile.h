#pragma once

#include <cstddef>
#include <string>

namespace tessaly {

// The trees of a consensus file, one a line, as treedist counts them: each
// ended by ";", and a last one cut short.
std::size_t consensusTreeCount(const std::string& fileName);

} // namespace tessaly
