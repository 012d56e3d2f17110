#include "tessaly/phylip/PhylipPrograms.h"

#include "common/CommandRunner.h"
#include "common/Errors.h"
#include "common/PhylipFiles.h"
#include "common/PhylipLines.h"
#include "common/WorkingFiles.h"

#include <filesystem>

namespace tessaly {

namespace {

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
        PhylipPrograms programs{consenseCommandLine(quoted), treedistCommandLine(quoted), folder};
        if (startable(programs.consense) && startable(programs.treedist))
            return programs;
    }
    return std::nullopt;
}

} // namespace

PhylipPrograms findPhylipPrograms(const std::optional<std::string>& folder, bool optionsMode,
                                  const std::string& packageFolder)
{
    if (folder) {
        if (std::optional<PhylipPrograms> programs = programsIn(*folder))
            return *programs;
        throw WorkingFolderError("--phylip " + *folder + ": consense and treedist cannot be started from there; "
                                 "expected " + EXPECTED_PHYLIP_FOLDER);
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
    throw WorkingFolderError("PHYLIP is not set up in this folder, and there is no PHYLIP in " + packageFolder +
                             ": give --phylip DIR (" + EXPECTED_PHYLIP_FOLDER + "), or run tessaly-setup here first");
}

std::string treedistLine(const PhylipPrograms& programs)
{
    return programs.folder.empty() ? readCommandLine(TREEDIST_LOCATION) : programs.treedist;
}

void writeConsenseAnswers(const PhylipPrograms& programs)
{
    if (!programs.folder.empty())
        writeWholeFile(CONSENSE_ANSWERS, CONSENSE_ANSWERS_TEXT);
}

} // namespace tessaly
