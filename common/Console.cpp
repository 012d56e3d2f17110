/*
 * Turns a failed read of a word or line into an exception, so callers get an answer or a throw;
 * the closing pause alone accepts the end of input.
 */
#include "common/Console.h"

#include "common/Errors.h"
#include "common/Interrupt.h"

namespace tessaly {

namespace {

// A signal also ends a read that was waiting for the user.
[[noreturn]] void throwInputEnded(const std::string& what)
{
    // Asked first, so that a stop by signal is reported as Interrupted and not as ended input.
    stopIfInterrupted(("while waiting for " + what).c_str());
    throw InputEnded(what);
}

} // namespace

std::string readWord(std::istream& in, const std::string& what)
{
    std::string word;
    if (!(in >> word))
        throwInputEnded(what);
    return word;
}

std::string readLine(std::istream& in, const std::string& what)
{
    std::string line;
    if (!std::getline(in, line))
        throwInputEnded(what);
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

void waitForKeys(std::istream& in, int count)
{
    // The count is tested before the read, so no character beyond it is consumed.
    for (int i = 0; i < count && in.get() != std::istream::traits_type::eof(); ++i) {
    }
}

} // namespace tessaly
