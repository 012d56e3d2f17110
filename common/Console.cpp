#include "Console.h"

#include "Errors.h"

namespace tessaly {

std::string readWord(std::istream& in, const std::string& what)
{
    std::string word;
    if (!(in >> word))
        throw InputEnded(what);
    return word;
}

std::string readLine(std::istream& in, const std::string& what)
{
    std::string line;
    if (!std::getline(in, line))
        throw InputEnded(what);
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

void waitForKeys(std::istream& in, int count)
{
    for (int i = 0; i < count && in.get() != std::istream::traits_type::eof(); ++i) {
    }
}

} // namespace tessaly
