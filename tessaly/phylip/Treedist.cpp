#include "tessaly/phylip/Treedist.h"

#include "common/CommandRunner.h"
#include "common/Errors.h"
#include "common/Interrupt.h"
#include "common/SetupFiles.h"
#include "common/WorkingFiles.h"
#include "tessaly/phylip/PhylipFiles.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <utility>

namespace tessaly {

namespace fs = std::filesystem;

std::vector<long long> readTreedistResults(std::istream& in)
{
    std::vector<long long> distances;
    std::set<std::pair<long long, long long>> pairs;
    long long first = 0;
    long long second = 0;
    long long distance = 0;
    while (in >> first >> second >> distance) {
        if (pairs.emplace(std::min(first, second), std::max(first, second)).second)
            distances.push_back(distance);
    }
    return distances;
}

std::string treedistAnswers(const std::string& resultsName)
{
    return "f\n" + resultsName + "\nd\n2\nl\ns\ny\n";
}

namespace {

// Runs treedist with its answers and leaves its distances in the
// comparison's results file; returns its status.
int runTreedist(const TreedistComparison& comparison)
{
    const std::string& resultsName = comparison.resultsName;
    const std::string shortResults = inFolder(comparison.folder, TREEDIST_RESULTS);
    // treedist asks before it replaces a file, which would put the answers
    // out of step, and it cuts long file names: it writes under a short
    // name of our own, moved to resultsName afterwards. The results must
    // come from this run alone. Its first answer is the one to the
    // question about an existing "outfile".
    for (const std::string& results : {resultsName, shortResults}) {
        removeFile(results);
        if (fs::exists(results))
            throw WorkingFolderError("the earlier results file " + results + " cannot be removed (it is a folder), "
                                     "so treedist could not write this run's distances");
    }
    const std::string outfile = inFolder(comparison.folder, PHYLIP_OUTFILE);
    if (!fs::exists(outfile))
        writeWholeFile(outfile, "");
    removeFile(TREEDIST_ANSWERS);
    writeWholeFile(TREEDIST_ANSWERS, treedistAnswers(TREEDIST_RESULTS));
    requireStartable(comparison.command, "treedist", TREEDIST_LOCATION);
    const int status = runCommand(comparison.command, comparison.screenLog, comparison.folder);
    removeFile(TREEDIST_ANSWERS);
    stopIfInterrupted("while treedist ran");

    std::error_code error;
    if (fs::exists(fs::symlink_status(shortResults, error))) {
        fs::rename(shortResults, resultsName, error);
        if (error)
            throw WorkingFolderError("cannot move treedist's results from " + shortResults + " to " + resultsName +
                                     ": " + error.message());
    }
    return status;
}

// The distances of treedist's results, one per tree, or an
// OutsideProgramError that says what is missing.
std::vector<long long> distancesOfEveryTree(const TreedistComparison& comparison, int status)
{
    const std::string& resultsName = comparison.resultsName;
    std::vector<long long> distances;
    if (irregularKind(resultsName).empty()) {
        std::ifstream results(resultsName);
        distances = readTreedistResults(results);
    }
    const std::string statusNote = " (it ended with status " + std::to_string(status) + "), so no report was written";
    if (distances.empty())
        throw OutsideProgramError("treedist wrote no distances to " + resultsName + statusNote +
                                  "; the consensus trees and " + comparison.referenceFile +
                                  " must hold the same taxon names, each shorter than 20 characters");
    if (distances.size() != comparison.trees)
        throw OutsideProgramError("treedist wrote distances for " + std::to_string(distances.size()) + " of the " +
                                  std::to_string(comparison.trees) + " consensus trees of " + comparison.treesFile +
                                  " to " + resultsName + statusNote);
    return distances;
}

} // namespace

std::vector<long long> compareWithTreedist(const TreedistComparison& comparison)
{
    copyFile(comparison.treesFile, inFolder(comparison.folder, PHYLIP_INTREE));
    copyFile(comparison.referenceFile, inFolder(comparison.folder, PHYLIP_INTREE2));
    const int status = runTreedist(comparison);
    return distancesOfEveryTree(comparison, status);
}

} // namespace tessaly
