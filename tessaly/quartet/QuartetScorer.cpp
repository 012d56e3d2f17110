#include "tessaly/quartet/QuartetScorer.h"

#include "tessaly/quartet/Counting.h"
#include "tessaly/quartet/FourPointCondition.h"
#include "tessaly/quartet/QuartetLikelihood.h"
#include "tessaly/quartet/SitePatterns.h"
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
                           int count, TopologyChoice* choice, double (*posterior)[3]) const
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
    case Scorer::Likelihood:
        for (int q = 0; q < count; ++q) {
            double logLikelihood[3];
            quartetLogLikelihoods(&counts[q * NUM_CLASSES], logLikelihood);
            choice[q] = mostLikely(logLikelihood);
            if (posterior != nullptr)
                posteriorWeights(logLikelihood, posterior[q]);
        }
        return;
    }
}

std::uint64_t quartetWork(const ScoringSettings& settings, std::size_t words)
{
    // A quartet's fit takes about as long as counting 2,000 words.
    constexpr std::uint64_t FIT = 2000;
    switch (settings.scorer) {
    case Scorer::Invariants:
        return words;
    case Scorer::FourPoint:
        return 1;
    case Scorer::Likelihood:
        return words + FIT;
    }
    return words;
}

double estimatedSeconds(int n, std::size_t sites, const ScoringSettings& settings)
{
    // A word of class counting takes about 5 ns; a fit, about 10 us.
    constexpr double WORD_SECONDS = 5e-9;
    const std::size_t words = (sites + 63) / 64;
    return static_cast<double>(ncr(n, 4)) * WORD_SECONDS * static_cast<double>(quartetWork(settings, words));
}

unsigned long long QuartetScorer::bytesFor(int n, const ScoringSettings& settings)
{
    return settings.scorer == Scorer::Invariants ? 0 : PairDistances::bytesFor(n);
}

} // namespace tessaly
