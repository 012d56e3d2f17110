#pragma once

#include "tessaly/parallel/Workers.h"
#include "tessaly/quartet/QuartetTable.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tessaly {

// A data set's filled table, and the number of quartets whose best score
// was tied with another topology's or that had no gap-free column.
struct QuartetTableFill {
    QuartetTable table;
    std::uint64_t tied = 0;
};

// Scores every quartet of the sequences (all of one length) once and fills
// their table on the pool's threads (a small table on one); the table is the
// same for every thread count. When SIGINT or SIGTERM arrives the filling
// stops early and the table is not to be used.
QuartetTableFill fillQuartetTable(const std::vector<std::string>& sequence, WorkerPool& pool);

} // namespace tessaly
