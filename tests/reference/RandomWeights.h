#pragma once

// Quartet weights of every kind a run can meet, for the tests.

#include "tessaly/parallel/Workers.h"
#include "tessaly/quartet/QuartetTable.h"
#include "tessaly/quartet/QuartetWeights.h"

#include <array>

namespace tessaly::reference {

// Posterior weights of the quartet s0 < s1 < s2 < s3, the same for the same
// quartet and seed: some quartets certain of a topology, some with two or
// three equal weights, the rest at random.
std::array<double, 3> randomPosterior(const int* s, unsigned seed);

// The weights of every quartet of n taxa, randomPosterior's, recorded by
// the pool's threads at the same time.
QuartetWeights randomWeights(int n, unsigned seed, WorkerPool& pool);

// Weight 1 on each quartet's best topology in the table, 0 on the others.
QuartetWeights certainWeights(const QuartetTable& table);

} // namespace tessaly::reference
