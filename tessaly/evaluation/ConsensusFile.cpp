#include "tessaly/evaluation/ConsensusFile.h"

#include "common/NewickTokens.h"

#include <fstream>

namespace tessaly {

std::size_t consensusTreeCount(const std::string& fileName)
{
    std::ifstream in(fileName);
    TreeCount count;
    for (std::string line; std::getline(in, line);)
        count = countTrees(line, count);
    return count.trees();
}

} // namespace tessaly
