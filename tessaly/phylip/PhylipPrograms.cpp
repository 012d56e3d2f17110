#include "tessaly/phylip/PhylipPrograms.h"

#include "common/CommandRunner.h"
#include "common/Errors.h"
#include "common/PhylipFiles.h"
#include "common/PhylipLines.h"
#include "common/WorkingFiles.h"

#include <cstdlib>
#include <filesystem>

namespace tessaly {

namespace {

// Looks up only the program the line names; its arguments are not checked.
bool startable(const std::string& line)
{
    return !findProgram(parseProgramLine(line).program).empty();
}

// The lines of the first of the folders an entry names whose consense and
// treedist are there.
std::optional<PhylipPrograms> programsIn(const std::string& entry)
{
    for (const std::string& folder : packageFolders(entry)) {
        const std::string quoted = quotePathForShell(folder);
        PhylipPrograms programs{consenseCommandLine(quoted), treedistCommandLine(quoted), folder, {}};
        if (startable(programs.consense) && startable(programs.treedist))
            return programs;
    }
    return std::nullopt;
}

// Which of the two programs none of the folders an entry names can start.
std::string notStartable(const std::string& entry)
{
    bool consense = false;
    bool treedist = false;
    for (const std::string& folder : packageFolders(entry)) {
        const std::string quoted = quotePathForShell(folder);
        consense = consense || startable(consenseCommandLine(quoted));
        treedist = treedist || startable(treedistCommandLine(quoted));
    }
    if (consense != treedist)
        return consense ? "treedist cannot be started from there, though consense can"
                        : "consense cannot be started from there, though treedist can";
    return "consense and treedist cannot be started from there";
}

// A folder of the search path that a program line can name: no quote or
// backslash (the line drops or turns them) and no " < " (which ends its
// program part).
bool nameable(const std::string& folder)
{
    return !folder.empty() && folder.find_first_of("\"\\\n") == std::string::npos &&
           folder.find(" < ") == std::string::npos;
}

// The first folder of the search path that holds `program`, as a program
// line would start it; empty for none.
std::string onSearchPath(const std::string& program, const std::string& searchPath)
{
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = searchPath.find(':', start);
        const std::string folder = searchPath.substr(start, end == std::string::npos ? std::string::npos : end - start);
        const std::string path = folder + "/" + program;
        if (nameable(folder) && !findProgram(path).empty())
            return path;
        if (end == std::string::npos)
            return {};
        start = end + 1;
    }
}

// consense and treedist as the search path finds them, each on its own.
std::optional<PhylipPrograms> programsOnSearchPath(const std::string& searchPath)
{
    const std::string consense = onSearchPath("consense", searchPath);
    const std::string treedist = onSearchPath("treedist", searchPath);
    if (consense.empty() || treedist.empty())
        return std::nullopt;
    PhylipPrograms programs{consense + " < " + CONSENSE_ANSWERS, treedist + " < " + TREEDIST_ANSWERS,
                            consense.substr(0, consense.rfind('/')), {}};
    programs.note = "PHYLIP is not set up in this folder and not in " + std::string(DEBIAN_PHYLIP) + "; " +
                    consense + " and " + treedist + " on the PATH are used";
    return programs;
}

} // namespace

std::string searchPathVariable()
{
    const char* path = std::getenv("PATH");
    return path != nullptr ? path : "";
}

PhylipPrograms findPhylipPrograms(const std::optional<std::string>& folder, bool optionsMode,
                                  const std::string& packageFolder, const std::string& searchPath)
{
    if (folder) {
        if (std::optional<PhylipPrograms> programs = programsIn(*folder))
            return *programs;
        throw WorkingFolderError("--phylip " + *folder + ": " + notStartable(*folder) + "; expected " +
                                 EXPECTED_PHYLIP_FOLDER);
    }
    std::error_code error;
    if (!optionsMode || std::filesystem::exists(std::filesystem::symlink_status(CONSENSE_LOCATION, error))) {
        PhylipPrograms programs;
        programs.consense = readCommandLine(CONSENSE_LOCATION);
        requireStartable(programs.consense, "consense", CONSENSE_LOCATION);
        return programs;
    }
    if (std::optional<PhylipPrograms> programs = programsIn(packageFolder))
        return *programs;
    if (std::optional<PhylipPrograms> programs = programsOnSearchPath(searchPath))
        return *programs;
    throw WorkingFolderError("PHYLIP is not set up in this folder, there is no PHYLIP in " + packageFolder +
                             ", and consense and treedist are not both on the PATH (" + searchPath +
                             "): give --phylip DIR (" + EXPECTED_PHYLIP_FOLDER + "), or run tessaly-setup here first");
}

std::string treedistLine(const PhylipPrograms& programs, const std::string& treedistLocation,
                         const std::string& answers)
{
    return withInput(programs.folder.empty() ? readCommandLine(treedistLocation) : programs.treedist, answers);
}

std::string withInput(const std::string& line, const std::string& input)
{
    const std::size_t split = line.rfind(" < ");
    return split == std::string::npos ? line : line.substr(0, split) + " < " + input;
}

void writeConsenseAnswers(const PhylipPrograms& programs, const std::string& consenseAnswers)
{
    if (!programs.folder.empty())
        writeWholeFile(consenseAnswers, CONSENSE_ANSWERS_TEXT);
}

} // namespace tessaly
