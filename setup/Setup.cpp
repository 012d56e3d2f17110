#include "Setup.h"

#include "CommandRunner.h"
#include "Console.h"
#include "Errors.h"
#include "WorkingFiles.h"

#include <cerrno>
#include <cstring>
#include <fstream>

namespace tessaly {

namespace {

// The programs are recorded in the package's "exe" folder as Windows names
// them; the command runner finds them there or in the sibling "bin".
const char* const CONSENSE_SUFFIX = "\"\\\\exe\\\\consense.exe";
const char* const TREEDIST_SUFFIX = "\"\\\\exe\\\\treedist.exe < treedistanswers.txt";

const char* const PROMPT = "Enter the path to your Phylip package (e.g. C:\\Program Files\\phylip-3.69)\n";

WorkingFolderError cannotWrite(const std::string& name, int error)
{
    std::string message = "cannot write " + name + " in the working folder";
    if (error != 0)
        message += std::string(" (") + std::strerror(error) + ")";
    return WorkingFolderError(message);
}

// Creates (or empties) a file of the working folder for writing.
std::ofstream createFile(const std::string& name)
{
    errno = 0;
    std::ofstream file(name, std::ios::trunc);
    if (!file.is_open())
        throw cannotWrite(name, errno);
    return file;
}

void finishFile(std::ofstream& file, const std::string& name, const std::string& text)
{
    errno = 0;
    file << text;
    file.close();
    if (!file)
        throw cannotWrite(name, errno);
}

// Asks until a trial run of consense from the entered folder starts;
// returns the entered folder in quoted form.
std::string askForPhylipFolder(std::istream& in, std::ostream& out)
{
    for (;;) {
        out << PROMPT << std::flush;
        std::string quotedFolder = quotePathForShell(readLine(in, "the path to the PHYLIP package"));
        // Status 1 means consense could not be started; any other status
        // (consense ends with 255 on "Q") means it was found.
        if (runCommand(checkCommandLine(quotedFolder)) != 1) {
            runCommand("cls");
            return quotedFolder;
        }
        out << "Bad path. Try again.\n";
    }
}

} // namespace

std::string quotePathForShell(const std::string& entry)
{
    std::string line = entry;
    if (!line.empty() && line.back() == '\\')
        line.pop_back();
    std::string quoted;
    bool firstBackslash = true;
    for (char c : line) {
        if (c != '\\') {
            quoted += c;
        } else if (firstBackslash) {
            quoted += "\\\\\\\"";
            firstBackslash = false;
        } else {
            quoted += "\\\"\\\\\\\"";
        }
    }
    return quoted;
}

std::string checkCommandLine(const std::string& quotedFolder)
{
    return quotedFolder + CONSENSE_SUFFIX + " < check.txt";
}

std::string consenseCommandLine(const std::string& quotedFolder)
{
    return quotedFolder + CONSENSE_SUFFIX + " < yes.txt";
}

std::string treedistCommandLine(const std::string& quotedFolder)
{
    return quotedFolder + TREEDIST_SUFFIX;
}

void runSetup(std::istream& in, std::ostream& out)
{
    writeWholeFile("yes.txt", "y\n");
    writeWholeFile("check.txt", "Q\n\n");
    // Created empty now and held open through the dialogue.
    std::ofstream consenseLocation = createFile("consenseLocation.txt");

    std::string quotedFolder = askForPhylipFolder(in, out);

    runCommand("del check.txt");
    finishFile(consenseLocation, "consenseLocation.txt", consenseCommandLine(quotedFolder) + "\n");
    writeWholeFile("treedistLocation.txt", treedistCommandLine(quotedFolder) + "\n");

    out << "\nSetup complete.\nPress any key to continue.\n" << std::flush;
    waitForKeys(in, 1);
}

} // namespace tessaly
