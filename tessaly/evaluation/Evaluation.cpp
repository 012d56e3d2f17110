#include "tessaly/evaluation/Evaluation.h"

#include "common/Errors.h"
#include "common/WorkingFiles.h"
#include "tessaly/evaluation/ConsensusFile.h"
#include "tessaly/evaluation/ReferenceCheck.h"
#include "tessaly/evaluation/Report.h"
#include "tessaly/phylip/Treedist.h"

#include <filesystem>

namespace tessaly {

std::vector<long long> evaluateConsensus(const RunFiles& files, const std::string& treedistCommand,
                                         const ReferenceTree& reference, const std::string& screenLog)
{
    requireRegularOrMissing(files.consensus);
    if (!std::filesystem::exists(files.consensus))
        throw WorkingFolderError("there are no consensus trees to evaluate: " + files.consensus + " is missing");
    TreedistComparison comparison;
    comparison.trees = consensusTreeCount(files.consensus);
    requireOneReferenceTree(reference);
    comparison.command = treedistCommand;
    comparison.commandFile = files.treedistLocation;
    comparison.answersFile = files.treedistAnswers;
    comparison.folder = files.phylipFolder;
    comparison.treesFile = files.consensus;
    comparison.referenceFile = reference.file;
    comparison.resultsName = files.results;
    comparison.screenLog = screenLog;
    std::vector<long long> distances = compareWithTreedist(comparison);
    writeWholeFile(files.report, formatReport(distances));
    return distances;
}

} // namespace tessaly
