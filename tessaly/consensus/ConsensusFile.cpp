/*
 * Counts the lines that hold more than spaces, tabs and carriage returns; a file that cannot be
 * opened gives 0.
 */
#include "tessaly/consensus/ConsensusFile.h"

#include <fstream>

namespace tessaly {

std::size_t consensusTreeCount(const std::string& fileName)
{
    std::ifstream in(fileName);
    std::size_t lines = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.find_first_not_of(" \t\r") != std::string::npos)
            ++lines;
    }
    return lines;
}

} // namespace tessaly
