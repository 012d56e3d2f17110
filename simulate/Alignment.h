#pragma once

#include <string>
#include <vector>

namespace tessaly::simulate {

// One simulated data set: the taxa in model-tree leaf order, each with its
// aligned sequence.
struct Alignment {
    std::vector<std::string> names;
    std::vector<std::string> sequences;
};

} // namespace tessaly::simulate
