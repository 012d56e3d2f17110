#include "WorkingFiles.h"

#include "CommandRunner.h"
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

void requireStartable(const std::string& commandLine, const std::string& program, const std::string& locationFile)
{
    const std::string problem = whyCannotStart(commandLine);
    if (!problem.empty())
        throw WorkingFolderError(program + " cannot be started from the line in " + locationFile + ": " + problem +
                                 "; run tessaly-setup in this folder again");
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
