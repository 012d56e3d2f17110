#include "setup/Setup.h"

#include "common/CommandRunner.h"
#include "common/Console.h"
#include "common/Errors.h"
#include "common/ReplacingFile.h"
#include "common/SetupFiles.h"
#include "common/WorkingFiles.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace tessaly {

namespace {

// The programs are recorded in the package's "exe" folder as Windows names
// them; the command runner finds them there or in the sibling "bin".
const char* const CONSENSE_SUFFIX = "\"\\\\exe\\\\consense.exe";
const char* const TREEDIST_SUFFIX = "\"\\\\exe\\\\treedist.exe";

const char* const PROMPT = "Enter the path to your Phylip package (e.g. C:\\Program Files\\phylip-3.69)\n";
const std::string EXPECTED = "the PHYLIP folder, with consense in its exe/ or bin/ (Debian's phylip package: "
                             "/usr/lib/phylip)";

// The input of one check run, there only while consense runs: a set-up
// that ends early leaves no check.txt.
class CheckInput {
public:
    CheckInput() { writeWholeFile(SETUP_CHECK_ANSWERS, "Q\n\n"); }
    ~CheckInput() { std::remove(SETUP_CHECK_ANSWERS); }
    CheckInput(const CheckInput&) = delete;
    CheckInput& operator=(const CheckInput&) = delete;
};

// The command lines drop every '"' and turn backslashes into "/", so a
// folder with either in its name is never found, however often it is
// entered.
void refuseUnreachableFolder(const std::string& entry)
{
    std::error_code ignored;
    if (entry.find_first_of("\"\\") != std::string::npos && std::filesystem::is_directory(entry, ignored))
        throw UserError("the PHYLIP folder " + entry + " has a '\"' or '\\' in its name, which the recorded "
                        "command lines cannot carry: rename it, or enter a link to it whose path has neither");
}

// The folders an entry may name the package by: the entry itself and,
// for a folder named bin or exe (the package's programs), the one above it.
std::vector<std::string> candidateFolders(const std::string& entry)
{
    std::vector<std::string> folders{entry};
    const std::size_t end = entry.find_last_not_of("/\\");
    if (end == std::string::npos)
        return folders;
    const std::size_t separator = entry.find_last_of("/\\", end);
    if (separator == std::string::npos)
        return folders;
    const std::string name = entry.substr(separator + 1, end - separator);
    if (name == "bin" || name == "exe")
        folders.push_back(entry.substr(0, separator == 0 ? 1 : separator));
    return folders;
}

// The first candidate folder from which a trial run of consense starts, in
// quoted form; nothing when there is none.
std::optional<std::string> checkedFolder(const std::string& entry, const std::string& screenLog)
{
    for (const std::string& folder : candidateFolders(entry)) {
        std::string quotedFolder = quotePathForShell(folder);
        int status = 0;
        {
            CheckInput checkInput;
            status = runCommand(checkCommandLine(quotedFolder), screenLog);
        }
        // Status 1 means consense could not be started; any other status
        // (consense ends with 255 on "Q") means it was found.
        if (status != 1)
            return quotedFolder;
    }
    refuseUnreachableFolder(entry);
    return std::nullopt;
}

// Asks until a trial run of consense from the entered folder starts;
// returns the accepted folder in quoted form.
std::string askForPhylipFolder(std::istream& in, std::ostream& out)
{
    for (;;) {
        out << PROMPT << std::flush;
        const std::string entry = readLine(in, "the path to the PHYLIP package");
        if (std::optional<std::string> quotedFolder = checkedFolder(entry, "")) {
            runCommand("cls");
            return *quotedFolder;
        }
        out << "Bad path. Try again.\nExpected " << EXPECTED << ".\n";
    }
}

// Writes the answer file and the two command lines. All three are written
// before any replaces its old version, so a file that cannot be written
// leaves the folder as it was.
void recordPhylipFolder(const std::string& quotedFolder)
{
    const std::pair<const char*, std::string> texts[] = {
        {CONSENSE_ANSWERS, "y\n"},
        {CONSENSE_LOCATION, consenseCommandLine(quotedFolder) + "\n"},
        {TREEDIST_LOCATION, treedistCommandLine(quotedFolder) + "\n"},
    };
    std::vector<std::unique_ptr<ReplacingFile>> files;
    for (const auto& [name, text] : texts) {
        files.push_back(std::make_unique<ReplacingFile>(name));
        files.back()->stream() << text << std::flush;
        files.back()->checkWrites();
    }
    for (const auto& file : files)
        file->commit();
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
    return quotedFolder + CONSENSE_SUFFIX + " < " + SETUP_CHECK_ANSWERS;
}

std::string consenseCommandLine(const std::string& quotedFolder)
{
    return quotedFolder + CONSENSE_SUFFIX + " < " + CONSENSE_ANSWERS;
}

std::string treedistCommandLine(const std::string& quotedFolder)
{
    return quotedFolder + TREEDIST_SUFFIX + " < " + TREEDIST_ANSWERS;
}

void runSetup(std::istream& in, std::ostream& out)
{
    recordPhylipFolder(askForPhylipFolder(in, out));
    out << "\nSetup complete.\nPress any key to continue.\n" << std::flush;
    waitForKeys(in, 1);
}

void setUpFromFolder(const std::string& folder)
{
    // Nobody watches the trial run: its menu would only litter the output.
    const std::optional<std::string> quotedFolder = checkedFolder(folder, "/dev/null");
    if (!quotedFolder)
        throw UserError("cannot start consense from " + folder + ": expected " + EXPECTED);
    recordPhylipFolder(*quotedFolder);
}

} // namespace tessaly
