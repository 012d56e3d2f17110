#pragma once

#include "tessaly/parallel/Workers.h"
#include "tessaly/quartet/PairDistances.h"
#include "tessaly/quartet/QuartetScoring.h"
#include "tessaly/quartet/TopologyChoice.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tessaly {

// The scorer of one data set's quartets, made once per data set with what
// it needs of all of them (the pairwise distances), then asked for the
// topologies of the quartets a batch at a time.
class QuartetScorer {
public:
    QuartetScorer(const std::vector<std::string>& sequence, const ScoringSettings& settings, WorkerPool& pool);

    // Whether choose reads the quartets' class counts; without them the
    // filling need not count any.
    bool needsClasses() const
    {
        return settings_.scorer == Scorer::Invariants ||
               (settings_.scorer == Scorer::Likelihood && settings_.model == Model::JukesCantor);
    }

    // Whether choose gives posterior weights, which the fill then records.
    bool weighs() const { return settings_.scorer == Scorer::Likelihood && settings_.weights; }

    // The topologies of `count` quartets s0 < s1 < s2 < s3 (quartet[q]),
    // with, where needsClasses, their class counts in the order s0, s1, s2,
    // s3 at counts[q * NUM_CLASSES] and their gap-free columns at counted[q]
    // (as ColumnMasks::countClasses gives them). With `posterior`, the
    // likelihood also gives each quartet's three posterior weights there.
    void choose(const int (*quartet)[4], const std::int64_t* counts, const std::int64_t* counted, int count,
                TopologyChoice* choice, double (*posterior)[3] = nullptr) const;


    // Memory the scorer of n taxa and `sites` columns takes beside the
    // table: the pairwise distances, and the sequences as nucleotide codes
    // for Kimura's likelihood.
    static unsigned long long bytesFor(int n, unsigned long long sites, const ScoringSettings& settings);

private:
    ScoringSettings settings_;
    PairDistances distances_;                         // four-point; kappa for Kimura's likelihood
    std::vector<std::vector<unsigned char>> codes_;   // Kimura's likelihood: the nucleotides
};

// The work of one quartet in words of class counting, the masks being
// `words` long: the fill shares the quartets out among threads by it.
std::uint64_t quartetWork(const ScoringSettings& settings, std::size_t words);

// About how long the quartets of a data set of n taxa and `sites` columns
// take on one thread of today's machines (the benchmarks' figures): what
// a run says before it starts when that is long.
double estimatedSeconds(int n, std::size_t sites, const ScoringSettings& settings);

} // namespace tessaly
