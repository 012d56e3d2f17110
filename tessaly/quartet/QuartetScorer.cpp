#include "tessaly/quartet/QuartetScorer.h"

#include "tessaly/quartet/Counting.h"
#include "tessaly/quartet/FourPointCondition.h"
#include "tessaly/quartet/KimuraLikelihood.h"
#include "tessaly/quartet/Nucleotides.h"
#include "tessaly/quartet/QuartetLikelihood.h"
#include "tessaly/quartet/SitePatterns.h"
#include "tessaly/quartet/TopologyScore.h"

namespace tessaly {

QuartetScorer::QuartetScorer(const std::vector<std::string>& sequence, const ScoringSettings& settings,
                             WorkerPool& pool)
    : settings_(settings)
{
    if (settings.scorer == Scorer::FourPoint || settings.model == Model::Kimura2P)
        distances_ = PairDistances(sequence, settings.model, pool);
    if (settings.scorer == Scorer::Likelihood && settings.model == Model::Kimura2P)
        codes_ = nucleotideCodes(sequence);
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
            if (settings_.model == Model::Kimura2P) {
                const int* s = quartet[q];
                std::int64_t classes[KIMURA_CLASSES];
                countKimuraClasses(codes_[s[0]].data(), codes_[s[1]].data(), codes_[s[2]].data(),
                                   codes_[s[3]].data(), codes_[s[0]].size(), classes);
                kimuraLogLikelihoods(classes, distances_.kappa(), logLikelihood);
            } else {
                quartetLogLikelihoods(&counts[q * NUM_CLASSES], logLikelihood);
            }
            choice[q] = mostLikely(logLikelihood);
            if (posterior != nullptr)
                posteriorWeights(logLikelihood, posterior[q]);
        }
        return;
    }
}

std::uint64_t quartetWork(const ScoringSettings& settings, std::size_t words)
{
    // A quartet's fit takes about as long as counting 2,000 words under
    // Jukes-Cantor, 60,000 under Kimura's model (its patterns summed over
    // the inner nodes' states).
    constexpr std::uint64_t FIT = 2000;
    constexpr std::uint64_t KIMURA_FIT = 60000;
    switch (settings.scorer) {
    case Scorer::Invariants:
        return words;
    case Scorer::FourPoint:
        return 1;
    case Scorer::Likelihood:
        return settings.model == Model::Kimura2P ? 64 * words + KIMURA_FIT : words + FIT;
    }
    return words;
}

double estimatedSeconds(int n, std::size_t sites, const ScoringSettings& settings)
{
    // A word of class counting takes about 5 ns; a Jukes-Cantor fit about
    // 10 us, a Kimura fit about 300 us.
    constexpr double WORD_SECONDS = 5e-9;
    const std::size_t words = (sites + 63) / 64;
    return static_cast<double>(ncr(n, 4)) * WORD_SECONDS * static_cast<double>(quartetWork(settings, words));
}

unsigned long long QuartetScorer::bytesFor(int n, unsigned long long sites, const ScoringSettings& settings)
{
    unsigned long long bytes = 0;
    if (settings.scorer == Scorer::FourPoint || settings.model == Model::Kimura2P)
        bytes += PairDistances::bytesFor(n);
    if (settings.scorer == Scorer::Likelihood && settings.model == Model::Kimura2P)
        bytes += static_cast<unsigned long long>(n) * sites;
    return bytes;
}

} // namespace tessaly
