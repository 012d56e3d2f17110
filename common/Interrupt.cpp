#include "Interrupt.h"

#include "Errors.h"

#include <csignal>
#include <cstring>
#include <string>

namespace tessaly {

namespace {
volatile std::sig_atomic_t caughtSignal = 0;

extern "C" void onSignal(int signal) { caughtSignal = signal; }
} // namespace

void installInterruptHandlers()
{
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

int pendingSignal() { return caughtSignal; }

void stopIfInterrupted(const char* where)
{
    int signal = caughtSignal;
    if (signal == 0)
        return;
    std::string name = signal == SIGINT ? "SIGINT" : signal == SIGTERM ? "SIGTERM" : std::to_string(signal);
    throw Interrupted(std::string("interrupted by ") + name + " " + where, 128 + signal);
}

} // namespace tessaly
