#pragma once

namespace tessaly {

// SIGINT and SIGTERM only raise a flag; the run checks it at safe points so
// that no output file is left half written. The handlers are installed
// without SA_RESTART, so a wait for an outside program returns early and
// the signal can be handed on to it; standard input is switched to an
// empty one, so that no prompt waits on after the signal.
void installInterruptHandlers();

// The signal that asked the run to stop, or 0.
int pendingSignal();

// Throws Interrupted (status 128 + signal) when a signal is pending;
// `where` says what the run was doing, for the message.
void stopIfInterrupted(const char* where);

} // namespace tessaly
