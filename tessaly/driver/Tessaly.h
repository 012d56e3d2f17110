#pragma once

#include "tessaly/driver/RunSettings.h"

#include <istream>
#include <ostream>

namespace tessaly {

// The whole run of the analysis program in the working folder: the
// dialogue on `in`/`out`, every data set of the data file from its quartet
// table to its consensus line, then the evaluation against the reference
// tree. Warnings go to `err`. Failures are thrown as UserError.
void runTessaly(std::istream& in, std::ostream& out, std::ostream& err, const RunSettings& settings);

} // namespace tessaly
