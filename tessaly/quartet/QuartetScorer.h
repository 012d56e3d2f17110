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
    bool needsClasses() const { return settings_.scorer != Scorer::FourPoint; }

    // The topologies of `count` quartets s0 < s1 < s2 < s3 (quartet[q]),
    // with, where needsClasses, their class counts in the order s0, s1, s2,
    // s3 at counts[q * NUM_CLASSES] and their gap-free columns at counted[q]
    // (as ColumnMasks::countClasses gives them).
    void choose(const int (*quartet)[4], const std::int64_t* counts, const std::int64_t* counted, int count,
                TopologyChoice* choice) const;

    // Memory the scorer of n taxa takes beside the table.
    static unsigned long long bytesFor(int n, const ScoringSettings& settings);

private:
    ScoringSettings settings_;
    PairDistances distances_;
};

} // namespace tessaly
