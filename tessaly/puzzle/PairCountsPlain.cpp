#include "tessaly/puzzle/PairCountsWords.h"

namespace tessaly {

void countInTreeOrderPlain(int words, bool mirrored, const std::vector<int>& taxa, const unsigned char* rows,
                           PuzzleScratch& s)
{
    pairs::countInTreeOrderInWords<InstructionSet::plain>(words, mirrored, taxa, rows, s);
}

void countInMemoryOrderPlain(const QuartetTable& table, int x, PuzzleScratch& s)
{
    pairs::countInMemoryOrderInWords<InstructionSet::plain>(table, x, s);
}

std::size_t leastEdgePlain(const std::int64_t* penalty, std::size_t edges, std::int64_t least, unsigned draw)
{
    return pairs::leastEdgeIn<InstructionSet::plain>(penalty, edges, least, draw);
}

} // namespace tessaly
