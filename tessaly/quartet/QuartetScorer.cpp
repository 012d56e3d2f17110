#include "tessaly/quartet/QuartetScorer.h"

#include "tessaly/quartet/FourPointCondition.h"
#include "tessaly/quartet/TopologyScore.h"

namespace tessaly {

QuartetScorer::QuartetScorer(const std::vector<std::string>& sequence, const ScoringSettings& settings,
                             WorkerPool& pool)
    : settings_(settings)
{
    if (settings.scorer == Scorer::FourPoint)
        distances_ = PairDistances(sequence, settings.model, pool);
}

void QuartetScorer::choose(const int (*quartet)[4], const std::int64_t* counts, const std::int64_t* counted,
                           int count, TopologyChoice* choice) const
{
    switch (settings_.scorer) {
    case Scorer::Invariants:
        chooseTopologies(counts, counted, count, choice);
        return;
    case Scorer::FourPoint:
        for (int q = 0; q < count; ++q) {
            const int* s = quartet[q];
            choice[q] = fourPointTopology({distances_(s[0], s[1]), distances_(s[0], s[2]), distances_(s[0], s[3]),
                                           distances_(s[1], s[2]), distances_(s[1], s[3]), distances_(s[2], s[3])});
        }
        return;
    }
}

unsigned long long QuartetScorer::bytesFor(int n, const ScoringSettings& settings)
{
    return settings.scorer == Scorer::Invariants ? 0 : PairDistances::bytesFor(n);
}

} // namespace tessaly
