#include "tessaly/driver/Tessaly.h"

#include "common/Errors.h"
#include "common/Interrupt.h"
#include "common/WorkingFiles.h"
#include "format/DataFile.h"
#include "tessaly/consensus/Consensus.h"
#include "tessaly/consensus/Evaluation.h"
#include "tessaly/driver/Dialogue.h"
#include "tessaly/driver/FolderLock.h"
#include "tessaly/driver/MemoryBudget.h"
#include "tessaly/driver/Progress.h"
#include "tessaly/driver/RunSummary.h"
#include "tessaly/puzzle/PuzzlingRuns.h"
#include "tessaly/quartet/Counting.h"
#include "tessaly/quartet/QuartetTable.h"
#include "tessaly/random/GlibcRandom.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace tessaly {

namespace {

namespace fs = std::filesystem;

// Most trees per data set that exhaustive mode writes without --force.
constexpr long double EXHAUSTIVE_LIMIT = 1e7L;

// Tree counts from which the dialogue says what exhaustive mode would take.
constexpr long double ESTIMATE_FROM = 1e5L;

// What stays the same from data set to data set.
struct Run {
    std::string inputName;     // the data file as typed
    std::string outtreeName;   // the consensus file
    std::string consenseCommand;
    std::string screenLog;     // empty: PHYLIP's screen output is shown
    PuzzlingSettings puzzling;  // its threads are the run's
    GlibcRandom random;
};

// One data set from its quartet table to its line in the consensus file.
std::uint64_t analyseDataSet(const DataSet& set, int dataSets, Run& run, Progress& progress, std::ostream& out,
                             std::ostream& err)
{
    const int n = static_cast<int>(set.names.size());
    std::ofstream intree("intree", std::ios::trunc);
    out << "Working on tree " << set.number << " for " << run.inputName << std::endl;

    const std::string where = "during data set " + std::to_string(set.number);
    const QuartetTableFill fill = fillQuartetTable(set.sequences, run.puzzling.threads);
    stopIfInterrupted(where.c_str());
    // Ties are settled by the taxa's order in the file, which a study
    // should know of.
    if (fill.tied > 0)
        err << "tessaly: warning: data set " << set.number << ": " << fill.tied << " of " << ncr(n, 4)
            << " quartets had tied best scores or no gap-free column; the first topology was kept\n";
    progress.startDataSet(set.number, dataSets,
                          run.puzzling.exhaustive ? std::stold(exhaustiveTreeCount(n))
                                                  : static_cast<long double>(run.puzzling.orderingCount));
    run.puzzling.progress = [&progress](std::uint64_t done) { progress.treesDone(done); };
    runPuzzling(fill.table, run.puzzling, run.random, intree, out, where);
    progress.endDataSet();
    intree << "\n";
    intree.close();
    if (!intree)
        throw WorkingFolderError("cannot write the trees of data set " + std::to_string(set.number) + " to intree");
    if (!run.puzzling.exhaustive && run.puzzling.orderingCount == 0)
        throw UserError("data set " + std::to_string(set.number) +
                        ": 0 tree orderings give consense no trees to summarise");

    appendConsensus(run.consenseCommand, run.outtreeName, set.names, set.number, run.screenLog);
    stopIfInterrupted(("after data set " + std::to_string(set.number)).c_str());
    return fill.tied;
}

// Refuses, before any work, a reference tree whose taxa are not those of
// every data set: treedist would compare nothing.
void requireReferenceTaxa(const std::vector<std::string>& referenceTaxa, const ReferenceTree& reference,
                          const DataFile& file)
{
    const std::set<std::string> inTree(referenceTaxa.begin(), referenceTaxa.end());
    for (const DataSet& set : file.dataSets) {
        const std::set<std::string> inSet(set.names.begin(), set.names.end());
        if (inSet == inTree)
            continue;
        std::vector<std::string> missing;
        std::set_symmetric_difference(inSet.begin(), inSet.end(), inTree.begin(), inTree.end(),
                                      std::back_inserter(missing));
        std::string listed;
        for (std::size_t k = 0; k < missing.size() && k < 3; ++k)
            listed += (k > 0 ? ", " : "") + missing[k];
        if (missing.size() > 3)
            listed += " and " + std::to_string(missing.size() - 3) + " more";
        throw WorkingFolderError("the reference tree " + reference.file + " and data set " +
                                 std::to_string(set.number) + " do not hold the same taxa (" + listed +
                                 " only in one of them), so treedist could not compare them");
    }
}

// The files that --fresh moves aside, each to NAME.k with the smallest k
// that none of them has yet, so that the files of one run stay together.
void moveAside(const std::vector<std::string>& files, std::ostream& err)
{
    std::error_code error;
    int k = 1;
    auto taken = [&](int suffix) {
        return std::any_of(files.begin(), files.end(), [&](const std::string& file) {
            return fs::exists(fs::symlink_status(file + "." + std::to_string(suffix), error));
        });
    };
    while (taken(k))
        ++k;
    for (const std::string& file : files) {
        if (!fs::exists(fs::symlink_status(file, error)))
            continue;
        const std::string aside = file + "." + std::to_string(k);
        fs::rename(file, aside, error);
        if (error)
            throw WorkingFolderError("cannot move " + file + " aside to " + aside + ": " + error.message());
        err << "tessaly: note: " << file << " of an earlier run moved to " << aside << "\n";
    }
}

// Says how many consensus trees of earlier runs the report will count too.
void noteEarlierTrees(const std::string& outtreeName, std::ostream& err)
{
    const std::size_t trees = consensusTreeCount(outtreeName);
    if (trees > 0)
        err << "tessaly: note: " << outtreeName << " holds " << trees
            << " consensus trees of earlier runs; the report counts them together with this run's\n";
}

// The data file named by --data, or asked for; returns its name as given.
std::string openDataFile(const Options& options, std::istream& in, std::ostream& out, std::ifstream& data)
{
    if (!options.hasData())
        return askForDataFile(in, out, data);
    const std::string& name = *options.data;
    const std::string kind = irregularKind(name);
    if (!kind.empty())
        throw UserError("the data file " + name + " is " + kind + ", not a regular file");
    data.open(name);
    if (!data)
        throw UserError("the data file " + name + " cannot be opened");
    return name;
}

// Exhaustive runs beyond EXHAUSTIVE_LIMIT trees per data set need --force.
void refuseLargeExhaustiveRuns(const DataFile& file, const std::string& inputName)
{
    for (const DataSet& set : file.dataSets) {
        const int n = static_cast<int>(set.names.size());
        const long double trees = std::stold(exhaustiveTreeCount(n));
        if (trees > EXHAUSTIVE_LIMIT)
            throw UserError("data set " + std::to_string(set.number) + " of " + inputName +
                            ": exhaustive mode would write " + exhaustiveTreeCount(n) + " trees (" +
                            readableSize(trees * treeLineBytes(n)) +
                            " of intree), more than 10^7; give --force to run it all the same");
    }
}

// Before the mode question: what exhaustive mode would take, from the
// speed of this machine on the first data set's trees, when that is more
// than a moment.
void estimateExhaustive(const DataSet& first, int threads, std::ostream& err)
{
    const int n = static_cast<int>(first.names.size());
    const long double trees = std::stold(exhaustiveTreeCount(n));
    if (trees < ESTIMATE_FROM)
        return;
    std::string time;
    if (n <= 40) {
        const QuartetTable table = fillQuartetTable(first.sequences, threads).table;
        stopIfInterrupted("while the speed of exhaustive mode was measured");
        PuzzlingSettings sample;
        sample.orderingCount = 32;
        GlibcRandom random(1);  // its own generator: the run's draws stay as they are
        std::ostringstream text;
        std::ostringstream console;
        const auto start = std::chrono::steady_clock::now();
        runPuzzling(table, sample, random, text, console, "while the speed was measured");
        const long double seconds = std::chrono::duration<long double>(std::chrono::steady_clock::now() - start).count();
        time = ", about " + readableTime(seconds / sample.orderingCount * trees / threads) + " on " +
               std::to_string(threads) + " thread" + (threads == 1 ? "" : "s");
    }
    err << "tessaly: note: exhaustive mode writes " << exhaustiveTreeCount(n) << " trees for a data set of " << n
        << " taxa: " << readableSize(trees * treeLineBytes(n)) << " of intree" << time << "\n";
}

} // namespace

void runTessaly(std::istream& in, std::ostream& out, std::ostream& err, RunSettings settings, const Options& options)
{
    if (options.seed)
        settings.seed = options.seed;
    if (options.threads)
        settings.threads = *options.threads;
    const FolderLock lock(".");

    RunSummary summary;
    summary.optionsMode = options.hasData();
    summary.seedFromClock = !settings.seed;
    summary.seed = settings.seed ? *settings.seed : static_cast<unsigned>(std::time(nullptr));
    summary.threads = settings.threads;

    Run run;
    run.random = GlibcRandom(summary.seed);
    run.consenseCommand = readCommandLine("consenseLocation.txt");
    requireStartable(run.consenseCommand, "consense", "consenseLocation.txt");
    if (options.hasData() || options.quiet)
        run.screenLog = PHYLIP_LOG;

    std::ifstream data;
    run.inputName = openDataFile(options, in, out, data);
    summary.dataFile = run.inputName;
    // Names made from the data file's name stay in the working folder.
    const std::string dataFileName = fs::path(run.inputName).filename().string();
    run.outtreeName = "outtree_" + dataFileName;
    const std::string reportName = "Average_" + dataFileName;
    const std::string summaryName = "Summary_" + dataFileName;

    // The whole file is read and checked, once, before anything is asked
    // or written; what is worked on is what was checked.
    MemoryBudget budget(run.inputName, settings.memoryBytes, settings.threads);
    const DataFile file = readDataFile(data, run.inputName, [&budget](const DataSet& set) { budget.admit(set); });
    data.close();
    for (const std::string& warning : file.warnings)
        err << "tessaly: warning: " << warning << "\n";
    if (file.dataSets.empty())
        err << "tessaly: warning: " << run.inputName << " holds no data set; only earlier consensus trees in "
            << run.outtreeName << " can be evaluated\n";
    if (options.hasData()) {
        run.puzzling.exhaustive = options.exhaustive;
        run.puzzling.orderingCount = options.orderings.value_or(0);
        if (options.exhaustive && !options.force)
            refuseLargeExhaustiveRuns(file, run.inputName);
    }
    const ReferenceTree reference = referenceTreeFor(dataFileName, options.reference);
    summary.reference = reference.file;
    requireReferenceTaxa(prepareWorkingFolder(run.inputName, dataFileName, reference), reference, file);

    if (!options.hasData() && !file.dataSets.empty()) {
        estimateExhaustive(file.dataSets[0], settings.threads, err);
        run.puzzling = askForMode(in, out, static_cast<int>(file.dataSets[0].names.size()));
    }
    run.puzzling.threads = settings.threads;
    summary.exhaustive = run.puzzling.exhaustive;
    summary.orderings = run.puzzling.orderingCount;

    if (options.fresh)
        moveAside({run.outtreeName, reportName, summaryName}, err);
    else
        noteEarlierTrees(run.outtreeName, err);
    if (!run.screenLog.empty())
        writeWholeFile(run.screenLog, "");
    // A seed from the clock is shown, so that any run can be repeated.
    if (summary.seedFromClock)
        err << "tessaly: note: seed " << summary.seed << " (from the clock; --seed " << summary.seed
            << " repeats this run)\n";

    Progress progress(err, !options.quiet && isatty(STDERR_FILENO));
    for (const DataSet& set : file.dataSets) {
        try {
            const std::uint64_t tied =
                analyseDataSet(set, static_cast<int>(file.dataSets.size()), run, progress, out, err);
            summary.dataSets.push_back(
                {set.number, static_cast<int>(set.names.size()), set.sequences[0].size(), tied});
        } catch (const std::bad_alloc&) {
            const int n = static_cast<int>(set.names.size());
            throw UserError("data set " + std::to_string(set.number) + ": not enough memory for " +
                            std::to_string(n) + " taxa of " + std::to_string(set.sequences[0].size()) +
                            " sites, which need about " +
                            std::to_string(workingBytes(n, set.sequences[0].size(), settings.threads) >> 20) +
                            " MiB");
        }
    }

    summary.distances = evaluateConsensus(dataFileName, run.outtreeName, reference, run.screenLog);
    writeRunSummary(summaryName, summary);
    if (!options.hasData())
        closingPrompt(reportName, in, out);
}

} // namespace tessaly
