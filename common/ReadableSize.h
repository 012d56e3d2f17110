#pragma once

#include <string>

namespace tessaly {

// A number of bytes as people read it, to three digits: "812 bytes",
// "3.1 MB", "55.3 EB", "4.2e+13 EB".
std::string readableSize(long double bytes);

} // namespace tessaly
