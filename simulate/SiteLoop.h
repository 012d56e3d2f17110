#pragma once

#include "common/Interrupt.h"

#include <cstddef>

namespace tessaly::simulate {

// A data set's loops over its sites can run for minutes: every 65536
// sites they stop (Interrupted) once SIGINT or SIGTERM has come. The run
// names the data set.
inline void stopIfInterruptedAtSite(std::size_t site)
{
    if (site % 65536 == 0)
        stopIfInterrupted("during a data set");
}

} // namespace tessaly::simulate
