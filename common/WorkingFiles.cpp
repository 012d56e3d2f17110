#include "WorkingFiles.h"

#include "Errors.h"

#include <cerrno>
#include <cstring>
#include <fstream>

namespace tessaly {

std::string readCommandLine(const std::string& fileName)
{
    std::ifstream in(fileName);
    std::string line;
    std::getline(in, line);
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    if (line.empty())
        throw WorkingFolderError(fileName + " is missing or empty: run tessaly-setup in this folder first");
    return line;
}

void writeWholeFile(const std::string& fileName, const std::string& text)
{
    std::ofstream out(fileName, std::ios::trunc);
    out << text;
    out.close();
    if (!out)
        throw WorkingFolderError("cannot write " + fileName + ": " + std::strerror(errno));
}

} // namespace tessaly
