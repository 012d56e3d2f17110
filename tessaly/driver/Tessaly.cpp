#include "Tessaly.h"

#include "Consensus.h"
#include "Console.h"
#include "DataFileCheck.h"
#include "Errors.h"
#include "Evaluation.h"
#include "Interrupt.h"
#include "SequenceReader.h"
#include "WorkingFiles.h"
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
// a plain file is taken: the file is read twice, and a device or a pipe
// would not end or not give the same text again.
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

} // namespace

void runTessaly(std::istream& in, std::ostream& out, std::ostream& err, const RunSettings& settings)
{
    GlibcRandom random(settings.seed ? *settings.seed : static_cast<unsigned>(std::time(nullptr)));
    const std::string consenseCommand = readCommandLine("consenseLocation.txt");
    requireStartable(consenseCommand, "consense", "consenseLocation.txt");

    std::ifstream data;
    const std::string inputName = askForDataFile(in, out, data);
    // Names made from the data file's name stay in the working folder.
    const std::string dataFileName = fs::path(inputName).filename().string();
    const std::string outtreeName = "outtree_" + dataFileName;

    // The whole file is checked before anything is asked or written.
    const DataFileSummary summary = checkDataFile(data, inputName, settings.memoryBytes);
    for (const std::string& warning : summary.warnings)
        err << "tessaly: warning: " << warning << "\n";
    if (summary.dataSets == 0)
        err << "tessaly: warning: " << inputName << " holds no data set; only earlier consensus trees in "
            << outtreeName << " can be evaluated\n";
    prepareWorkingFolder(dataFileName);
    data.close();
    data.open(inputName);

    std::vector<std::string> sequenceName;
    std::vector<std::string> sequence;
    int allocated = 0;
    int dataSetNumber = 0;
    bool asked = false;
    PuzzlingSettings puzzling;

    int n = sequenceCounter(data);
    while (data) {
        if (n != allocated) {
            allocated = n;
            sequenceName.assign(static_cast<std::size_t>(n), std::string());
            sequence.assign(static_cast<std::size_t>(n), std::string());
        }
        getSequences(data, sequenceName, sequence, n);

        // Asked before "intree" is opened, so that an answer that never
        // comes leaves no file behind.
        if (!asked) {
            puzzling = askForMode(in, out, n, settings.threads);
            asked = true;
        }
        std::ofstream intree("intree", std::ios::trunc);
        ++dataSetNumber;
        out << "Working on tree " << dataSetNumber << " for " << inputName << std::endl;

        const std::string where = "during data set " + std::to_string(dataSetNumber);
        const QuartetTableFill fill = fillQuartetTable(sequence, settings.threads);
        stopIfInterrupted(where.c_str());
        // Ties are settled by the taxa's order in the file, which a study
        // should know of.
        if (fill.tied > 0)
            err << "tessaly: warning: data set " << dataSetNumber << ": " << fill.tied << " of " << ncr(n, 4)
                << " quartets had tied best scores or no gap-free column; the first topology was kept\n";
        runPuzzling(fill.table, puzzling, random, intree, out, where);
        intree << "\n";
        intree.close();
        if (!intree)
            throw WorkingFolderError("cannot write the trees of data set " + std::to_string(dataSetNumber) +
                                     " to intree");
        if (!puzzling.exhaustive && puzzling.orderingCount == 0)
            throw UserError("data set " + std::to_string(dataSetNumber) +
                            ": 0 tree orderings give consense no trees to summarise");

        appendConsensus(consenseCommand, outtreeName, sequenceName, dataSetNumber);
        stopIfInterrupted(("after data set " + std::to_string(dataSetNumber)).c_str());
        n = sequenceCounter(data);
    }
    data.close();

    evaluateConsensus(dataFileName, outtreeName, in, out);
}

} // namespace tessaly
