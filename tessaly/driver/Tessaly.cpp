#include "tessaly/driver/Tessaly.h"

#include "tessaly/consensus/Consensus.h"
#include "common/Console.h"
#include "common/Errors.h"
#include "tessaly/consensus/Evaluation.h"
#include "common/Interrupt.h"
#include "common/WorkingFiles.h"
#include "tessaly/input/DataFile.h"
#include "tessaly/puzzle/PuzzlingRuns.h"
#include "tessaly/quartet/Counting.h"
#include "tessaly/quartet/QuartetTable.h"
#include "tessaly/random/GlibcRandom.h"

#include <climits>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace tessaly {

namespace {

namespace fs = std::filesystem;

// Asks for the data file until one opens; returns its name as typed. Only
// a plain file is taken: a device or a pipe might never end.
std::string askForDataFile(std::istream& in, std::ostream& out, std::ifstream& data)
{
    for (;;) {
        out << "Enter input data file name. " << std::flush;
        std::string name = readWord(in, "the data file name");
        std::error_code error;
        if (!fs::is_regular_file(name, error))
            continue;
        data.open(name);
        if (data)
            return name;
        data.clear();
    }
}

// The mode question, once per run: exhaustive for exactly "y" or "Y";
// every other answer selects random mode and needs a count.
PuzzlingSettings askForMode(std::istream& in, std::ostream& out, int n, int threads)
{
    PuzzlingSettings settings;
    settings.threads = threads;
    out << "Compute all " << exhaustiveTreeCount(n) << " trees for each data set? (y or n) " << std::flush;
    const std::string modeAnswer = readWord(in, "the answer to the mode question");
    settings.exhaustive = modeAnswer == "y" || modeAnswer == "Y";
    while (!settings.exhaustive) {
        out << "How many tree orderings (50, 100, 500, 1000, etc) would you like to use? " << std::flush;
        const std::string answer = readWord(in, "the number of tree orderings");
        if (auto count = parseWholeNumber(answer.c_str(), INT_MAX)) {
            settings.orderingCount = static_cast<int>(*count);
            break;
        }
    }
    return settings;
}

// What stays the same from data set to data set.
struct Run {
    std::string inputName;     // the data file as typed
    std::string outtreeName;   // the consensus file
    std::string consenseCommand;
    PuzzlingSettings puzzling;
    int threads = 1;
    GlibcRandom random;
};

// One data set from its quartet table to its line in the consensus file.
void analyseDataSet(const DataSet& set, Run& run, std::ostream& out, std::ostream& err)
{
    const int n = static_cast<int>(set.names.size());
    std::ofstream intree("intree", std::ios::trunc);
    out << "Working on tree " << set.number << " for " << run.inputName << std::endl;

    const std::string where = "during data set " + std::to_string(set.number);
    const QuartetTableFill fill = fillQuartetTable(set.sequences, run.threads);
    stopIfInterrupted(where.c_str());
    // Ties are settled by the taxa's order in the file, which a study
    // should know of.
    if (fill.tied > 0)
        err << "tessaly: warning: data set " << set.number << ": " << fill.tied << " of " << ncr(n, 4)
            << " quartets had tied best scores or no gap-free column; the first topology was kept\n";
    runPuzzling(fill.table, run.puzzling, run.random, intree, out, where);
    intree << "\n";
    intree.close();
    if (!intree)
        throw WorkingFolderError("cannot write the trees of data set " + std::to_string(set.number) + " to intree");
    if (!run.puzzling.exhaustive && run.puzzling.orderingCount == 0)
        throw UserError("data set " + std::to_string(set.number) +
                        ": 0 tree orderings give consense no trees to summarise");

    appendConsensus(run.consenseCommand, run.outtreeName, set.names, set.number);
    stopIfInterrupted(("after data set " + std::to_string(set.number)).c_str());
}

} // namespace

void runTessaly(std::istream& in, std::ostream& out, std::ostream& err, const RunSettings& settings)
{
    Run run;
    run.random = GlibcRandom(settings.seed ? *settings.seed : static_cast<unsigned>(std::time(nullptr)));
    run.threads = settings.threads;
    run.consenseCommand = readCommandLine("consenseLocation.txt");
    requireStartable(run.consenseCommand, "consense", "consenseLocation.txt");

    std::ifstream data;
    run.inputName = askForDataFile(in, out, data);
    // Names made from the data file's name stay in the working folder.
    const std::string dataFileName = fs::path(run.inputName).filename().string();
    run.outtreeName = "outtree_" + dataFileName;

    // The whole file is read and checked, once, before anything is asked
    // or written; what is worked on is what was checked.
    const DataFile file = readDataFile(data, run.inputName, settings.memoryBytes, settings.threads);
    data.close();
    for (const std::string& warning : file.warnings)
        err << "tessaly: warning: " << warning << "\n";
    if (file.dataSets.empty())
        err << "tessaly: warning: " << run.inputName << " holds no data set; only earlier consensus trees in "
            << run.outtreeName << " can be evaluated\n";
    prepareWorkingFolder(run.inputName, dataFileName);

    for (const DataSet& set : file.dataSets) {
        // Asked before "intree" is opened, so that an answer that never
        // comes leaves no file behind.
        if (set.number == 1)
            run.puzzling = askForMode(in, out, static_cast<int>(set.names.size()), settings.threads);
        try {
            analyseDataSet(set, run, out, err);
        } catch (const std::bad_alloc&) {
            const int n = static_cast<int>(set.names.size());
            throw UserError("data set " + std::to_string(set.number) + ": not enough memory for " +
                            std::to_string(n) + " taxa of " + std::to_string(set.sequences[0].size()) +
                            " sites, which need about " +
                            std::to_string(workingBytes(n, set.sequences[0].size(), settings.threads) >> 20) +
                            " MiB");
        }
    }

    evaluateConsensus(dataFileName, run.outtreeName, in, out);
}

} // namespace tessaly
