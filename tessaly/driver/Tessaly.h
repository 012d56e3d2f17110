#pragma once

#include "tessaly/driver/Options.h"
#include "tessaly/driver/RunSettings.h"

#include <istream>
#include <ostream>

namespace tessaly {

// The whole run of the analysis program in the working folder: what to do
// from the options, or from the dialogue on `in`/`out` when they name no
// data file; every data set of the data file from its quartet table to its
// consensus line; then the evaluation against the reference tree, the
// report and the run summary. Warnings and progress go to `err`. Failures
// are thrown as UserError.
void runTessaly(std::istream& in, std::ostream& out, std::ostream& err, RunSettings settings,
                const Options& options);

} // namespace tessaly
