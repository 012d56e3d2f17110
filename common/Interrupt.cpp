#include "common/Interrupt.h"

#include "common/Errors.h"

#include <atomic>
#include <csignal>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace tessaly {

namespace {
// Read by the worker threads of a long step too.
std::atomic<int> caughtSignal{0};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler must not take a lock");

// An open /dev/null that the handler puts in place of standard input: a
// prompt whose read was about to start when the signal came then reads the
// end of input at once instead of waiting for the user, and the run stops.
int emptyInput = -1;

extern "C" void onSignal(int signal)
{
    caughtSignal = signal;
    if (emptyInput >= 0)
        dup2(emptyInput, STDIN_FILENO);
}
} // namespace

void installInterruptHandlers()
{
    emptyInput = open("/dev/null", O_RDONLY | O_CLOEXEC);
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
    const int signal = caughtSignal;
    if (signal == 0)
        return;
    std::string name = signal == SIGINT ? "SIGINT" : signal == SIGTERM ? "SIGTERM" : std::to_string(signal);
    throw Interrupted(std::string("interrupted by ") + name + " " + where, 128 + signal);
}

} // namespace tessaly
