#include "tessaly/puzzle/PairCountsWords.h"

namespace tessaly {

TESSALY_POPCNT_KERNEL void countInTreeOrderPopcnt(int words, bool mirrored, const std::vector<int>& taxa,
                                                  const unsigned char* rows, PuzzleScratch& s)
{
    pairs::countInTreeOrderInWords<InstructionSet::popcnt>(words, mirrored, taxa, rows, s);
}

TESSALY_POPCNT_KERNEL void countInMemoryOrderPopcnt(const QuartetTable& table, int x, PuzzleScratch& s)
{
    pairs::countInMemoryOrderInWords<InstructionSet::popcnt>(table, x, s);
}

} // namespace tessaly
