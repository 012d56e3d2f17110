#pragma once

#include "simulate/SimulateOptions.h"

#include <ostream>

namespace tessaly::simulate {

// Does what the options ask: reads and checks the model tree (and with a
// diameter sets the model's scale from it), warns on
// `warnings` about taxon names that PHYLIP treedist cannot compare and about
// more taxa than tessaly accepts, writes the reference topology when asked,
// then the data sets, one after another from one generator seeded once, to
// the output file or `standardOutput`. The files replace earlier ones only
// when they are complete: a refusal or a failure leaves them as they were.
// Throws the errors of common/Errors.h.
void runSimulation(const SimulateOptions& options, std::ostream& standardOutput, std::ostream& warnings);

} // namespace tessaly::simulate
