#pragma once

#include "tessaly/parallel/Workers.h"
#include "tessaly/quartet/QuartetScoring.h"
#include "tessaly/quartet/QuartetTable.h"
#include "tessaly/quartet/QuartetWeights.h"
#include "tessaly/quartet/ReferenceQuartets.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tessaly {

// A data set's filled table, and the number of quartets whose best score
// was tied with another topology's or that had no gap-free column; with a
// reference tree, the quartets whose topology differs from the one the tree
// resolves, and how many of those were tied.
struct QuartetTableFill {
    QuartetTable table;
    std::optional<QuartetWeights> weights;  // with the likelihood's weights
    std::uint64_t tied = 0;
    struct Errors {
        std::uint64_t quartets = 0;
        std::uint64_t tied = 0;
    };
    std::optional<Errors> errors;
};

// Scores every quartet of the sequences (all of one length) once, by the
// scorer of `scoring`, and fills their table on the pool's threads (a small table on one); the table is the
// same for every thread count. With `reference`, each quartet's topology is
// also compared with the tree's (one comparison of path sums). When SIGINT
// or SIGTERM arrives the filling stops early and the table is not to be
// used.
QuartetTableFill fillQuartetTable(const std::vector<std::string>& sequence, WorkerPool& pool,
                                  const ReferenceQuartets* reference = nullptr,
                                  const ScoringSettings& scoring = {});

} // namespace tessaly
