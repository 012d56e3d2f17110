#include "tessaly/files/RunFiles.h"

#include "common/Errors.h"
#include "common/PhylipFiles.h"

#include <filesystem>

#include <unistd.h>

namespace tessaly {

RunFiles runFilesFor(const std::string& dataFile, const std::string& outFolder)
{
    RunFiles files;
    files.data = dataFile;
    files.dataName = std::filesystem::path(dataFile).filename().string();
    const auto made = [&outFolder](const std::string& name) { return inFolder(outFolder, name); };
    files.consensus = made("outtree_" + files.dataName);
    files.support = made("Support_" + files.dataName);
    // No longer a prefix than outtree_: every name the file system takes
    // for a data file keeps working.
    files.checkpoint = made("Resume_" + files.dataName);
    files.results = made("RESULTS_" + files.dataName);
    files.report = made("Average_" + files.dataName);
    files.summary = made("Summary_" + files.dataName);
    files.log = made("Log_" + files.dataName);
    files.phylipLog = made("phylip.log");
    // Set-up's, read where the run stands.
    files.treedistLocation = TREEDIST_LOCATION;
    files.consenseAnswers = made(CONSENSE_ANSWERS);
    files.treedistAnswers = made(TREEDIST_ANSWERS);
    files.phylipFolder = outFolder;
    files.consenseFolders = made(".tessaly-consense-");
    return files;
}

std::string RunFiles::puzzlingTrees() const
{
    return inFolder(phylipFolder, PHYLIP_INTREE);
}

std::string RunFiles::consenseFolder(int dataSetNumber) const
{
    return consenseFolders + std::to_string(dataSetNumber);
}

std::string RunFiles::consenseScreenLog(int dataSetNumber) const
{
    return inFolder(consenseFolder(dataSetNumber), "screen.log");
}

std::vector<std::string> RunFiles::ownFiles() const
{
    return {inFolder(phylipFolder, PHYLIP_INTREE),
            inFolder(phylipFolder, PHYLIP_INTREE2),
            inFolder(phylipFolder, PHYLIP_OUTFILE),
            inFolder(phylipFolder, PHYLIP_OUTTREE),
            treedistAnswers,
            inFolder(phylipFolder, TREEDIST_RESULTS),
            phylipLog,
            results,
            report,
            summary,
            checkpoint};
}

std::vector<std::string> RunFiles::earlierResults() const
{
    return {consensus, support, results, report, summary, checkpoint};
}

void refuseTooLongNames(const RunFiles& files)
{
    // pathconf gives -1 when there is no limit or it cannot tell; the check is then skipped.
    const long maxName = pathconf(".", _PC_NAME_MAX);
    if (maxName > 0 && files.consensus.size() > static_cast<std::size_t>(maxName))
        throw WorkingFolderError("the data file name has " + std::to_string(files.dataName.size()) +
                                 " characters, but the files named after it (outtree_, RESULTS_ or Average_ and the "
                                 "name) can have at most " + std::to_string(maxName) + ", so the name at most " +
                                 std::to_string(maxName - 8));
}

} // namespace tessaly
